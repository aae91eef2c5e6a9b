/*
 * Tests MoveToTrash and HomeTrashFolder against a trash made of a files folder, holding the moved
 * item, and an info folder, holding a .trashinfo with the percent-encoded Path and a DeletionDate.
 * FreshHome points HOME at a new folder and sets or unsets XDG_DATA_HOME. It also makes that home
 * the current folder, so anything created through a relative path shows up in it. The cases cover
 * the default and absolute data folders, name clashes, a trash on another file system, and
 * failures reported through the why string.
 */
#include "platform/temp_folder.h"
#include "platform/trash.h"

#include "scoped_home.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh home of the test's own (no ~/.local/share yet), entered as the current folder, with
// XDG_DATA_HOME as the case sets it.
struct FreshHome {
    platform::PrivateTempFolder tmp;
    // Members are initialised in declaration order, so tmp exists before home is derived from its
    // path. ScopedHome then creates the folder and sets HOME.
    std::string home = tmp.Path() + "home";
    testenv::ScopedHome scopedHome{home};
    testenv::ScopedEnv xdg;
    // The old folder is captured during member initialisation, before the constructor body moves
    // into the home.
    fs::path oldCwd = fs::current_path();

    // Passing nullptr unsets XDG_DATA_HOME for the life of the object.
    explicit FreshHome(const char* xdgDataHome = nullptr) : xdg("XDG_DATA_HOME", xdgDataHome) {
        fs::current_path(home);
    }
    ~FreshHome() { fs::current_path(oldCwd); }

    // A previous DVD output under the home.
    std::string MakeDvd(const std::string& name) const {
        // The returned path ends in '/'. The trash entry must still be named after the last
        // component, "My DVD".
        const std::string dvd = home + "/Pellam/" + name + "/";
        fs::create_directories(dvd + "VIDEO_TS");
        fs::create_directories(dvd + "AUDIO_TS");
        testfiles::WriteAll(dvd + "VIDEO_TS/VIDEO_TS.IFO", name);
        return dvd;
    }
};

// Keeps the permission bits together with the setuid, setgid and sticky bits. It returns 0 when
// stat fails, so a missing folder fails the 0700 checks.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Trash, AFreshHomeGetsItsTrashMadeAndNothingLandsInTheCurrentFolder) {
    // Unset and relative XDG_DATA_HOME both mean ~/.local/share.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/data"}) {
        FreshHome h(xdg);
        const std::string trash = h.home + "/.local/share/Trash";
        // The relative "relative/data" is ignored, just as an unset value is, and the trash stays
        // under the home.
        ASSERT_EQ(platform::HomeTrashFolder(), trash);

        const std::string dvd = h.MakeDvd("My DVD");
        std::string why;
        ASSERT_TRUE(platform::MoveToTrash(dvd, &why)) << why;
        EXPECT_FALSE(fs::exists(dvd));
        EXPECT_EQ(testfiles::ReadAll(trash + "/files/My DVD/VIDEO_TS/VIDEO_TS.IFO"), "My DVD");
        // Every level the move had to create must be private, including .local and share, which
        // did not exist before.
        for (const char* level : {"/.local", "/.local/share", "/.local/share/Trash",
                                  "/.local/share/Trash/files", "/.local/share/Trash/info"})
            EXPECT_EQ(ModeOf(h.home + level), 0700u) << level;
        const std::string info = testfiles::ReadAll(trash + "/info/My DVD.trashinfo");
        // Path is the absolute source without its trailing slash, with the space written as %20.
        // The date has the form YYYY-MM-DDThh:mm:ss, and the text ends with a newline.
        EXPECT_TRUE(std::regex_match(
            info, std::regex("\\[Trash Info\\]\nPath=" + h.home +
                             "/Pellam/My%20DVD\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
                             "\\d\\d\n")))
            << info;

        // A second folder of the same name keeps the first one restorable.
        h.MakeDvd("My DVD");
        // MakeDvd rebuilt the same path, so this second move clashes with the first entry. It
        // lands as "My DVD.2", and the first entry stays in place.
        ASSERT_TRUE(platform::MoveToTrash(dvd, &why)) << why;
        EXPECT_EQ(testfiles::ReadAll(trash + "/files/My DVD.2/VIDEO_TS/VIDEO_TS.IFO"), "My DVD");
        EXPECT_TRUE(fs::exists(trash + "/info/My DVD.2.trashinfo"));
        EXPECT_TRUE(fs::exists(trash + "/files/My DVD/VIDEO_TS"));

        // An entry whose info is missing keeps its name, and the info made for it goes again.
        fs::create_directories(trash + "/files/My DVD.3");
        h.MakeDvd("My DVD");
        ASSERT_TRUE(platform::MoveToTrash(dvd, &why)) << why;
        EXPECT_TRUE(fs::exists(trash + "/files/My DVD.4/VIDEO_TS"));
        EXPECT_TRUE(fs::exists(trash + "/info/My DVD.4.trashinfo"));
        EXPECT_FALSE(fs::exists(trash + "/info/My DVD.3.trashinfo"));

        // Only the home and the output folder are in the current folder.
        std::vector<std::string> names;
        // The listing proves that the relative XDG_DATA_HOME created nothing, such as a "relative"
        // folder, under the current folder.
        for (const auto& e : fs::directory_iterator(h.home))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{".local", "Pellam"}));
    }
}

TEST(Trash, TheTrashOfXdgDataHomeIsUsedWhenItIsAbsolute) {
    FreshHome h;
    const std::string data = h.tmp.Path() + "data";
    // Declared after h, this object is destroyed first, so the unset value that h set is back
    // before h itself is torn down.
    testenv::ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    const std::string dvd = h.MakeDvd("Disc");
    std::string why;
    ASSERT_TRUE(platform::MoveToTrash(dvd, &why)) << why;
    EXPECT_TRUE(fs::exists(data + "/Trash/files/Disc/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_FALSE(fs::exists(h.home + "/.local"));
}

// Renaming into the home trash cannot cross file systems: another one gets a trash of its own in
// its top folder, with paths relative to that folder.
TEST(Trash, AFolderOnAnotherFileSystemGoesToThatFileSystemsTrash) {
    FreshHome h;
    struct stat homeSt {
    }, shmSt{};
    // The test runs only if /dev/shm exists, lies on a different device than the home, and is
    // writable.
    if (::stat(h.home.c_str(), &homeSt) != 0 || ::stat("/dev/shm", &shmSt) != 0 ||
        homeSt.st_dev == shmSt.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no other writable file system at /dev/shm";
    const std::string trash = "/dev/shm/.Trash-" + std::to_string(::getuid());
    // An existing trash folder is left alone, because this test deletes the trash it uses.
    if (fs::exists(trash)) GTEST_SKIP() << trash << " belongs to someone else's run";
    char pattern[] = "/dev/shm/pellam-trash-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the name of the folder it
    // created.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // This is the last path component, for example "pellam-trash-" plus six characters. The info
    // Path is expected relative to /dev/shm.
    const std::string name = folder.substr(folder.rfind('/') + 1);
    fs::create_directories(folder + "/My DVD/VIDEO_TS");

    std::string why;
    // Results are captured before the clean-up below, so the trash and the folder are removed even
    // when the ASSERT ends the test.
    const bool moved = platform::MoveToTrash(folder + "/My DVD/", &why);
    const std::string info = testfiles::ReadAll(trash + "/info/My DVD.trashinfo");
    const bool inTrash = fs::exists(trash + "/files/My DVD/VIDEO_TS");
    const auto mode = ModeOf(trash);
    fs::remove_all(trash);
    fs::remove_all(folder);
    ASSERT_TRUE(moved) << why;
    EXPECT_TRUE(inTrash);
    EXPECT_EQ(mode, 0700u);
    // rfind with position 0 works as a prefix check; the date is not checked here.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + name + "/My%20DVD\nDeletionDate=", 0), 0u) << info;
    EXPECT_FALSE(fs::exists(h.home + "/.local")) << "the home trash is not made for it";
}

TEST(Trash, ATrashThatCannotBeMadeLeavesTheFolderAndSaysWhy) {
    FreshHome h;
    // A regular file at .local blocks creating .local/share/Trash. The move must fail, name that
    // folder in why, and leave the DVD untouched.
    testfiles::WriteAll(h.home + "/.local", "a file where the data folder would go");
    const std::string dvd = h.MakeDvd("Disc");
    std::string why;
    EXPECT_FALSE(platform::MoveToTrash(dvd, &why));
    EXPECT_NE(why.find(h.home + "/.local/share/Trash"), std::string::npos) << why;
    EXPECT_EQ(testfiles::ReadAll(dvd + "VIDEO_TS/VIDEO_TS.IFO"), "Disc");

    why.clear();
    // A source that does not exist must fail with a non-empty reason.
    EXPECT_FALSE(platform::MoveToTrash(h.home + "/absent", &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
