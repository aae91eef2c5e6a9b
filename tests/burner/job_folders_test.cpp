/*
 * Tests how CD and DVD jobs are prepared: label checks, refusal of paths too long for their
 * records, making the output and work folders, moving an earlier DVD-Video output to the trash,
 * the free-space checks and the temporary drive list. A FakeHost stands in for the job's host: it
 * records messages, logs and trash moves, answers free space and drive roots from maps the test
 * fills, and renames trashed folders into a folder of the test. Most tests work under a fresh
 * mkdtemp folder removed on destruction, fill a JobFolderValues, call PrepareCdJob or
 * PrepareDvdJob, then check the messages, logs and files left.
 */
#include "burner/app/job_folders.h"

#include "platform/drives.h"
#include "platform/message_boxes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bytes in a megabyte: file sizes given to the host are multiples of it, and statvfs byte counts
// are divided by it.
constexpr std::int64_t MB = 1048576;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "jobfolders-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer in place and makes the folder, so each
        // TempDir is a new folder.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions are added back first so that folders a test made unreadable or
        // unwritable can still be removed; the error_code forms keep the destructor from throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    // With a trailing '/' when `name` has one.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void Touch(const std::string& path, const std::string& text = "x") {
    // ofstream does not make folders, so every level above the file is made first.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Records what the preparation shows and logs; the trash is a folder of the test, so what goes
// there can be checked; drives are the roots the test names.
class FakeHost : public CJobFolderHost {
  public:
    explicit FakeHost(std::string trash) : trash_(std::move(trash)) {
        // The trash folder exists from construction, so renames into it can succeed.
        fs::create_directory(trash_);
    }

    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Log(const std::string& text) override { logs.push_back(text); }
    bool MoveToTrash(const std::string& path, std::string& why) override {
        trashed.push_back(path);
        if (!trashWorks) {
            why = "The trash folder /home/me/.local/share/Trash cannot be made.";
            return false;
        }
        std::error_code ec;
        // Trashed paths go to trash/1, trash/2 and so on, by count of calls, so the first one can
        // be found at trash/1; a failed rename returns false without setting `why`.
        fs::rename(path, trash_ + "/" + std::to_string(trashed.size()), ec);
        return !ec;
    }
    int FreeMegabytes(const std::string& root) override {
        auto it = free.find(root);
        // -1 for a root the test did not list, the value FreeMegabytes gives for a folder it
        // cannot measure.
        return it == free.end() ? -1 : it->second;
    }
    std::string DriveRootOf(const std::string& path) override {
        std::string best;
        for (const auto& [root, mb] : free)
            if (path.compare(0, root.size(), root) == 0 && root.size() > best.size()) best = root;
        return best.empty() ? "/" : best;
    }
    std::int64_t FileSize(const std::string& path) override {
        auto it = sizes.find(path);
        // Files the test did not size count as zero bytes.
        return it == sizes.end() ? 0 : it->second;
    }

    std::vector<std::string> messages, logs, trashed;
    std::map<std::string, int> free; // drive root -> free megabytes
    std::map<std::string, std::int64_t> sizes;
    bool trashWorks = true;

  private:
    std::string trash_;
};

TEST(JobFolders, LabelsWithAForbiddenCharacterOrNoFolderOfTheirOwnAreRefused) {
    // Each forbidden character is refused alone, inside a word and with other text around it, as
    // are the labels that name no folder of their own.
    for (const char* label : {"a\"b", "a*b", "a/b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b", "|",
                              "My/DVD", "Tom & Jerry?", "", ".", ".."})
        EXPECT_FALSE(IsValidLabel(label)) << label;
    // Multi-byte UTF-8, dots other than "." and "..", a lone space and other punctuation are
    // accepted.
    for (const char* label : {"My DVD", "Tom & Jerry", "it's", "caf\xC3\xA9 \xE6\x97\xA5", "a.b",
                              "...", ".hidden", " ", "(1) [2] {3} #4 %5 !6"})
        EXPECT_TRUE(IsValidLabel(label)) << label;
}

// Empty, "." and ".." would put the job's files into the output folder itself or above it.
TEST(JobFolders, ALabelThatNamesNoFolderOfItsOwnStopsBothJobsBeforeAnythingIsTouched) {
    struct Case {
        const char* label;
        const char* message;
    } cases[] = {{"", kEmptyLabelMessage}, {".", kDotLabelMessage}, {"..", kDotLabelMessage}};
    for (const auto& c : cases) {
        for (bool dvd : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (dvd ? " DVD" : " CD"));
            TempDir dir;
            FakeHost host(dir / "trash");
            // Ample space on the test's drive, so only the label can stop the job.
            host.free[dir / ""] = 100000;
            // Earlier jobs in the output folder, and a DVD-Video beside it.
            Touch(dir / "out/Holiday/VideoCD.bin", "holiday");
            Touch(dir / "out/VIDEO_TS/VIDEO_TS.IFO", "ifo");
            Touch(dir / "VIDEO_TS/VIDEO_TS.IFO", "ifo");
            JobFolderValues v;
            v.dvd = dvd;
            v.label = c.label;
            v.outputFolder = v.settingsOutputFolder = dir / "out/";
            v.tempDriveRoot = dir / "";
            // Every check below shows nothing happened: no log, no trash move, no image path, no
            // work folder, and both VIDEO_TS files still in place.
            EXPECT_FALSE(dvd ? PrepareDvdJob(v, host) : PrepareCdJob(v, host));
            EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
            EXPECT_TRUE(host.logs.empty());
            EXPECT_TRUE(host.trashed.empty());
            EXPECT_TRUE(v.binPath.empty());
            EXPECT_TRUE(v.dvdFolder.empty());
            EXPECT_FALSE(fs::exists(dir / "tmpPellam"));
            EXPECT_TRUE(fs::exists(dir / "out/VIDEO_TS/VIDEO_TS.IFO"));
            EXPECT_TRUE(fs::exists(dir / "VIDEO_TS/VIDEO_TS.IFO"));
        }
    }
}

// Each letter is two bytes, so the byte length is twice the letter count: 128 letters give 256
// bytes, one past 255.
std::string Cyrillic(int letters) {
    std::string text;
    for (int i = 0; i < letters; ++i)
        text += "\xD0\x96"; // Ж, two bytes
    return text;
}

// Every path of a job goes into a record of fixed size (the builder's options, the engines'
// records, the settings); one that does not fit is refused, never cut, before anything is made.
TEST(JobFolders, PathsThatDoNotFitTheirRecordsAreRefusedBeforeAnythingIsMade) {
    TempDir dir;
    // Output and work folders of a chosen length (longer than the test's folder), on its drive.
    auto folder = [&](const std::string& name, std::size_t length) {
        std::string path = dir / name;
        // Pads with 'x' so the path with its trailing '/' is exactly `length` bytes: a 30-byte
        // dir/"out" and length 900 give 869 x's and a '/'; `length` must exceed the base path's
        // size plus one.
        path += std::string(length - path.size() - 1, 'x') + "/";
        return path;
    };
    struct Case {
        const char* name;
        bool dvd;
        std::string output, label, tempRoot;
        std::vector<std::string> list;
        std::string message; // the start of the one message
    } cases[] = {
        // 115 Cyrillic letters are 230 bytes: with "/VideoCD.bin" past the 259 an image path
        // holds.
        {"image path",
         false,
         dir / "out/",
         Cyrillic(115),
         "",
         {},
         "The path \"" + dir / "out/" + Cyrillic(115) + "/VideoCD.cue\" is too long"},
        {"label longer than a folder name",
         false,
         dir / "out/",
         Cyrillic(128),
         "",
         {},
         "The Disc Label is too long for a folder name: it has 256 bytes, and at most 255 fit."},
        {"DVD output folder",
         true,
         folder("out", 900),
         Cyrillic(100),
         dir / "",
         {},
         "The path \"" + folder("out", 900) + Cyrillic(100) +
             "/\" is too long: it has 1101 "
             "bytes, and at most 1023 fit."},
        {"work folder",
         true,
         dir / "out/",
         "My DVD",
         folder("drive", 245),
         {},
         "The path \"" + folder("drive", 245) + "tmpPellam/\" is too long"},
        {"MPEG file",
         true,
         dir / "out/",
         "My DVD",
         dir / "",
         {"/" + std::string(1030, 'm')},
         "The path \"/mmm"},
    };
    // Every case gets its own host but shares the test folder, so each case must leave it as it
    // was for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host(dir / "trash");
        host.free[dir / ""] = 100000;
        JobFolderValues v;
        v.dvd = c.dvd;
        v.label = c.label;
        v.outputFolder = v.settingsOutputFolder = c.output;
        v.tempDriveRoot = c.tempRoot;
        v.listPaths = c.list;
        EXPECT_FALSE(c.dvd ? PrepareDvdJob(v, host) : PrepareCdJob(v, host));
        ASSERT_EQ(host.messages.size(), 1u);
        // rfind at position 0 is a starts-with test: only the start of the message is checked,
        // since the rest depends on each record's limit.
        EXPECT_EQ(host.messages[0].rfind(c.message, 0), 0u) << host.messages[0];
        EXPECT_TRUE(host.logs.empty());
        EXPECT_TRUE(v.binPath.empty());
        EXPECT_TRUE(v.tempFolder.empty());
        std::vector<std::string> made;
        // Everything under the test folder but the trash counts as made; made[0] is streamed only
        // when the check fails, when the list has an entry.
        for (const auto& e : fs::directory_iterator(dir / ""))
            if (e.path().filename() != "trash") made.push_back(e.path().string());
        EXPECT_TRUE(made.empty()) << made[0];
    }
}

TEST(JobFolders, AnInvalidLabelStopsBothJobsWithItsMessageOnly) {
    TempDir dir;
    platform::RecordingMessageBoxes boxes;
    platform::SetMessageBoxes(&boxes);
    // ShowMessage is not overridden, so messages take the base class's way, into the recording
    // message boxes set just above.
    struct LogOnly : CJobFolderHost { // message boxes through the platform's, as in the program
        std::vector<std::string> logs;
        void Log(const std::string& t) override { logs.push_back(t); }
        bool MoveToTrash(const std::string&, std::string&) override { return false; }
    } host;
    for (bool dvd : {false, true}) {
        JobFolderValues v;
        v.dvd = dvd;
        v.label = "A:B";
        v.outputFolder = v.settingsOutputFolder = dir / "out/";
        v.tempDriveRoot = dir / "";
        EXPECT_FALSE(dvd ? PrepareDvdJob(v, host) : PrepareCdJob(v, host));
        // An invalid label stops either job before its output folder is made.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    // The global message boxes are reset before the checks, so a failing ASSERT cannot leave later
    // tests recording into this local.
    platform::SetMessageBoxes(nullptr);
    EXPECT_TRUE(host.logs.empty());
    // One box per job; the first's text and the second's button set are checked.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], "The Disc Label included following invalid character:\n / , \\ , "
                                ": , * , ? , \" , < , > , |  \n\nPlease edit it again.");
    EXPECT_EQ(boxes.Boxes()[1].type & platform::MB_BUTTONS_MASK, platform::MB_OK);
}

TEST(JobFolders, CdJobMakesEveryLevelOfItsFolderAndNamesTheImage) {
    TempDir dir;
    FakeHost host(dir / "trash");
    // DriveRootOf picks out/ as the longest listed root, so the new levels count on its 100 MB;
    // with no files listed, nothing is needed.
    host.free[dir / "out/"] = 100;
    JobFolderValues v;
    v.outputFolder = dir / "out/new/level/";
    v.label = "Tom & Jerry";
    ASSERT_TRUE(PrepareCdJob(v, host));
    EXPECT_TRUE(fs::is_directory(dir / "out/new/level/Tom & Jerry"));
    EXPECT_EQ(v.cuePath, dir / "out/new/level/Tom & Jerry/VideoCD.cue");
    EXPECT_EQ(v.binPath, dir / "out/new/level/Tom & Jerry/VideoCD.bin");
    EXPECT_TRUE(host.messages.empty());

    // A folder that cannot be made is not reported here; writing the image fails later.
    Touch(dir / "file");
    // The folder cannot be made because "file" is a regular file, yet preparation still succeeds.
    v.outputFolder = dir / "file/";
    v.label = "L";
    host.free[dir / "file/"] = 100;
    EXPECT_TRUE(PrepareCdJob(v, host));
}

TEST(JobFolders, CdJobRefusesImageNamesThatLinkOutOfTheJobFolder) {
    struct Case {
        const char* name;
        const char* target; // relative to the test folder; empty for a link inside the job
        bool refused;
    } cases[] = {
        {"VideoCD.bin", "outside.bin", true},
        {"VideoCD.cue", "outside.cue", true},
        {"VideoCD.bin", "missing/nothing.bin", true},
        {"VideoCD.bin", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.target);
        TempDir dir;
        FakeHost host(dir / "trash");
        host.free[dir / "out/"] = 100;
        Touch(dir / "outside.bin", "keep");
        Touch(dir / "outside.cue", "keep");
        Touch(dir / "out/L/other.bin", "job's own");
        const std::string link = dir / ("out/L/" + std::string(c.name));
        // An empty target links VideoCD.bin to other.bin inside the job folder, which is accepted;
        // a dangling link outside is refused like one to an existing file.
        fs::create_symlink(*c.target ? dir / c.target : dir / "out/L/other.bin", link);
        JobFolderValues v;
        v.outputFolder = dir / "out/";
        v.label = "L";
        EXPECT_EQ(PrepareCdJob(v, host), !c.refused);
        if (c.refused) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(
                host.messages[0].rfind(link + " is a link to a file outside the job folder", 0), 0u)
                << host.messages[0];
            // A refused job leaves no image path set.
            EXPECT_TRUE(v.cuePath.empty());
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
    }
}

TEST(JobFolders, FreeMegabytesOfARealFolderAndOfNone) {
    TempDir dir;
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs((dir / "").c_str(), &vfs), 0);
    // Available blocks times fragment size, in megabytes; the function returns an int, so the
    // expected value is capped at INT_MAX below.
    const long long expected = static_cast<long long>(vfs.f_bavail) * vfs.f_frsize / MB;
    const int got = FreeMegabytes(dir / "");
    EXPECT_GE(got, 0);
    EXPECT_NEAR(got, expected > INT_MAX ? INT_MAX : expected, 64); // others write meanwhile
    EXPECT_EQ(FreeMegabytes(dir / "missing/"), -1);
    // A missing folder and an empty path both give -1.
    EXPECT_EQ(FreeMegabytes(""), -1);
}

// A DVD job with a valid label, its output under the test folder and the test folder itself as
// temporary drive root, with 100000 MB free there.
struct DvdJob {
    TempDir dir;
    FakeHost host{dir / "trash"};
    JobFolderValues v;
    DvdJob() {
        v.dvd = true;
        v.label = "My DVD";
        v.outputFolder = v.settingsOutputFolder = dir / "out/";
        v.tempDriveRoot = dir / "";
        host.free[dir / ""] = 100000;
    }
};

TEST(JobFolders, DvdJobMovesOnlyAPreviousDvdVideoOutputToTheTrash) {
    DvdJob job;
    auto& dir = job.dir;
    Touch(dir / "out/My DVD/VIDEO_TS/VTS_01_1.VOB");
    Touch(dir / "out/My DVD/AUDIO_TS/.keep");
    // On failure the first log line is shown, to tell why.
    ASSERT_TRUE(PrepareDvdJob(job.v, job.host)) << (job.host.logs.empty() ? "" : job.host.logs[0]);
    EXPECT_EQ(job.v.dvdFolder, dir / "out/My DVD/");
    // The folder is trashed by its path without the trailing '/'.
    ASSERT_EQ(job.host.trashed, std::vector<std::string>{dir / "out/My DVD"});
    EXPECT_TRUE(fs::exists(dir / "trash/1/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_FALSE(fs::exists(dir / "out/My DVD"));

    // VIDEO_TS alone counts as well; a folder the job made itself and left empty is removed.
    Touch(dir / "out/My DVD/VIDEO_TS/VIDEO_TS.IFO");
    // The second run trashes the VIDEO_TS-only folder; the third finds only the empty folder the
    // second left and removes it without the trash, so the count stays at two.
    EXPECT_TRUE(PrepareDvdJob(job.v, job.host));
    EXPECT_EQ(job.host.trashed.size(), 2u);
    EXPECT_TRUE(PrepareDvdJob(job.v, job.host));
    EXPECT_EQ(job.host.trashed.size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "out/My DVD"));
    EXPECT_TRUE(job.host.messages.empty());
    EXPECT_TRUE(job.host.logs.empty());
}

TEST(JobFolders, DvdJobNeverTouchesAFolderWithAnythingElse) {
    struct Case {
        const char* label;
        // Each file holds its own relative path, so reading it back shows it was not changed.
        std::vector<std::string> files; // under out/
        const char* link;               // a link placed under out/<label>/ to the outside
    } cases[] = {
        {"My DVD", {"My DVD/VIDEO_TS/VTS_01_1.VOB", "My DVD/notes.txt"}, nullptr},
        {"My DVD", {"My DVD/Holiday/VideoCD.bin"}, nullptr},
        {"My DVD", {"My DVD/AUDIO_TS/.keep"}, "VIDEO_TS"},
    };
    for (const auto& c : cases) {
        DvdJob job;
        auto& dir = job.dir;
        job.v.label = c.label;
        for (const auto& f : c.files)
            Touch(dir / ("out/" + f), f);
        if (c.link) {
            fs::create_directory(dir / "elsewhere");
            // A link named VIDEO_TS to a folder outside counts as other content, not as an earlier
            // DVD-Video.
            fs::create_directory_symlink(dir / "elsewhere",
                                         dir / ("out/" + std::string(c.label) + "/" + c.link));
        }
        EXPECT_FALSE(PrepareDvdJob(job.v, job.host)) << c.label;
        EXPECT_TRUE(job.host.trashed.empty());
        for (const auto& f : c.files) {
            std::ifstream in(dir / ("out/" + f));
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, f);
        }
        ASSERT_EQ(job.host.messages.size(), 1u);
        const std::string folder = dir / ("out/" + std::string(c.label));
        EXPECT_EQ(job.host.messages[0],
                  "The DVD output folder \"" + folder +
                      "\" holds other files than an earlier DVD-Video (VIDEO_TS and AUDIO_TS), "
                      "so it is left as it is.\n\nPlease change the Disc Label or the output "
                      "directory.");
        // A single "Failed." line is logged, with its full stop.
        EXPECT_EQ(job.host.logs, std::vector<std::string>{"Failed."});
    }
}

TEST(JobFolders, DvdJobStopsWhenTheTrashRefusesAndSaysWhy) {
    DvdJob job;
    Touch(job.dir / "out/My DVD/VIDEO_TS/VIDEO_TS.IFO");
    job.host.trashWorks = false;
    EXPECT_FALSE(PrepareDvdJob(job.v, job.host));
    EXPECT_EQ(job.host.messages,
              std::vector<std::string>{
                  "The earlier DVD output folder \"" + job.dir / "out/My DVD" +
                  "\" cannot be moved to the trash, so it is left as it is.\n\nThe trash folder "
                  "/home/me/.local/share/Trash cannot be made.\n\nPlease remove it yourself, or "
                  "change the Disc Label or the output directory."});
    EXPECT_EQ(job.host.logs, std::vector<std::string>{"Failed."});
    // The earlier output stays when the trash refuses.
    EXPECT_TRUE(fs::exists(job.dir / "out/My DVD/VIDEO_TS/VIDEO_TS.IFO"));
}

TEST(JobFolders, ARefusedDvdJobLeavesNoWorkFolderBehind) {
    struct Case {
        const char* name;
        std::function<void(DvdJob&)> arrange;
    } cases[] = {
        {"not enough space", [](DvdJob& j) { j.host.free[j.dir / ""] = 0; }},
        {"the trash refuses",
         [](DvdJob& j) {
             Touch(j.dir / "out/My DVD/VIDEO_TS/VIDEO_TS.IFO");
             j.host.trashWorks = false;
         }},
        {"other files in the DVD folder", [](DvdJob& j) { Touch(j.dir / "out/My DVD/notes.txt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DvdJob job;
        job.v.listPaths = {job.dir / "a.mpg"};
        // One listed 1 MB file gives the free-space check something to need.
        job.host.sizes[job.dir / "a.mpg"] = MB;
        c.arrange(job);
        EXPECT_FALSE(PrepareDvdJob(job.v, job.host));
        // Each refusal comes before the work folder is made, and the settings are not given a
        // temporary folder.
        EXPECT_FALSE(fs::exists(job.dir / "tmpPellam"));
        EXPECT_TRUE(job.v.settingsTempFolder.empty());
    }
}

// Two jobs at once (two windows, two pellam-burn) on the same temporary drive.
TEST(JobFolders, EachDvdJobWorksInAFolderOfItsOwnAndRemovesOnlyWhatItMade) {
    DvdJob first, second;
    // The second job uses the first job's drive root; its own host must list that root's free
    // space too.
    second.v.tempDriveRoot = first.v.tempDriveRoot;
    second.host.free[first.dir / ""] = 100000;
    const std::string place = first.dir / "tmpPellam/";
    ASSERT_TRUE(PrepareDvdJob(first.v, first.host));
    ASSERT_TRUE(PrepareDvdJob(second.v, second.host));
    for (const JobFolderValues* v : {&first.v, &second.v}) {
        EXPECT_EQ(v->tempFolder.rfind(place, 0), 0u) << v->tempFolder;
        EXPECT_EQ(v->settingsTempFolder, place);
        // Each job's folder is owner-only, and the place is what the settings record, not the
        // job's own folder.
        EXPECT_EQ(fs::status(v->tempFolder).permissions(), fs::perms::owner_all);
        // Each file holds its own folder's path, so a file written into the other job's folder
        // would show.
        Touch(v->tempFolder + "000_1.mpg", v->tempFolder);
    }
    EXPECT_NE(first.v.tempFolder, second.v.tempFolder);

    // The first job made the place; it stays while the second job's folder is in it.
    first.v.workFolder.Remove();
    EXPECT_FALSE(fs::exists(first.v.tempFolder));
    std::ifstream in(second.v.tempFolder + "000_1.mpg");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, second.v.tempFolder);
    // A new job of the first values replaces only its own folder.
    const std::string before = first.v.tempFolder;
    // Preparing again gives the first values a new folder; the second job's file is untouched.
    ASSERT_TRUE(PrepareDvdJob(first.v, first.host));
    EXPECT_NE(first.v.tempFolder, before);
    EXPECT_TRUE(fs::exists(second.v.tempFolder + "000_1.mpg"));
    second.v.workFolder.Remove();
    first.v.workFolder.Remove();
    // With both folders removed, the place is empty but still there.
    EXPECT_TRUE(fs::is_empty(place));
}

// Whatever folder the settings name, or the user keeps in the place, is not the job's.
TEST(JobFolders, DvdJobLeavesTheUsersFoldersAndFilesAlone) {
    DvdJob job;
    auto& dir = job.dir;
    Touch(dir / "tmpPellam/thesis.odt");
    Touch(dir / "old/tmpPellam/movie.m2v");
    // An older temporary folder in the settings is replaced by the place on the chosen drive, and
    // nothing in either is removed.
    job.v.settingsTempFolder = dir / "old/tmpPellam/";
    ASSERT_TRUE(PrepareDvdJob(job.v, job.host));
    Touch(job.v.tempFolder + "000.m2v");
    EXPECT_EQ(job.v.settingsTempFolder, dir / "tmpPellam/");
    job.v.workFolder.Remove();
    EXPECT_TRUE(job.v.workFolder.Path().empty());
    EXPECT_TRUE(fs::exists(dir / "tmpPellam/thesis.odt"));
    EXPECT_TRUE(fs::exists(dir / "old/tmpPellam/movie.m2v"));
    std::vector<std::string> left;
    // Only the user's file is left in the place after the job's folder goes.
    for (const auto& e : fs::directory_iterator(dir / "tmpPellam"))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"thesis.odt"});

    // Every level it made for the place goes with its folder; none it did not make.
    job.v.tempDriveRoot = dir / "new/deeper/";
    ASSERT_TRUE(PrepareDvdJob(job.v, job.host));
    EXPECT_TRUE(fs::is_directory(job.v.tempFolder));
    job.v.workFolder.Remove();
    EXPECT_FALSE(fs::exists(dir / "new"));
    EXPECT_TRUE(fs::exists(dir / "tmpPellam/thesis.odt"));
}

// A job that was killed could not remove its folder: the next job does, and only that one.
TEST(JobFolders, AWorkFolderNoJobHoldsIsRemovedByTheNextJob) {
    TempDir dir;
    const std::string place = dir / "tmpPellam/";
    CWorkFolder running;
    std::string why;
    // A running job's folder, made the same way, must survive the next job's clean-up.
    ASSERT_TRUE(running.Make(place, why)) << why;
    Touch(running.Path() + "000_1.mpg");
    const std::string killed = place + "job-k1LLed/";
    // The killed job's folder holds the mark file and has a job- name, as a job's folder would.
    Touch(killed + kWorkFolderMark, "");
    Touch(killed + "000_1.mpg");
    // The user's: no mark, or not named as a job's folder.
    const std::vector<std::string> users = {place + "job-mine01/thesis.odt",
                                            place + "jobs-2024/" + kWorkFolderMark,
                                            place + "job-toolong/" + kWorkFolderMark};
    for (const std::string& file : users)
        Touch(file);

    CWorkFolder next;
    // Making a folder in the place is what clears the killed job's folder.
    ASSERT_TRUE(next.Make(place, why)) << why;
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running.Path() + "000_1.mpg"));
    for (const std::string& file : users)
        EXPECT_TRUE(fs::exists(file)) << file;
}

TEST(JobFolders, DvdJobReportsAWorkFolderThatCannotBeMade) {
    DvdJob job;
    Touch(job.dir / "file");
    // A regular file stands where the drive's folder should be, so making tmpPellam under it fails
    // and the system's "Not a directory" text is in the message.
    job.v.tempDriveRoot = job.dir / "file/";
    EXPECT_FALSE(PrepareDvdJob(job.v, job.host));
    EXPECT_EQ(
        job.host.messages,
        std::vector<std::string>{"The work folder cannot be made in \"" +
                                 job.dir / "file/tmpPellam/\": Not a directory\n\nPlease choose "
                                           "another Temp Folder."});
    EXPECT_EQ(job.host.logs, std::vector<std::string>{"Failed."});
    EXPECT_TRUE(job.v.tempFolder.empty());
}

TEST(JobFolders, DvdJobReportsAnOutputFolderThatCannotBeMade) {
    DvdJob job;
    Touch(job.dir / "file");
    // The output folder's parent is a regular file, so the output folder cannot be made.
    job.v.outputFolder = job.v.settingsOutputFolder = job.dir / "file/out/";
    EXPECT_FALSE(PrepareDvdJob(job.v, job.host));
    EXPECT_EQ(job.host.messages, std::vector<std::string>{"Create output directory failed!\nPlease "
                                                          "change the output directory with "
                                                          "clicking Select button! "});
}

// Rebuilds the three free-space messages: 1 for the output folder, 2 for both on one drive, which
// names the drive twice, and 3 for the temporary folder; the need is printed with one decimal.
std::string Message(int no, const std::string& a, double need, const std::string& b, int free) {
    char text[512];
    if (no == 1)
        std::snprintf(text, sizeof text,
                      "There is not enough free space for Output Folder.\n\nRequired space on "
                      "dirive %s is %.1f MB.\nFree space on drive %s is %d MB.\n\nPlease change "
                      "Output Folder.",
                      a.c_str(), need, b.c_str(), free);
    else if (no == 2)
        std::snprintf(text, sizeof text,
                      "There is not enough free space on driver %s.\n\nRequired space on dirive "
                      "%s is %.1f MB.\nFree space on drive %s is %d MB.\n\nPlease change Output "
                      "Folder or Temp Folder.",
                      a.c_str(), a.c_str(), need, b.c_str(), free);
    else
        std::snprintf(text, sizeof text,
                      "There is not enough free space for Temp Folder.\n\nRequired space on "
                      "dirive %s is %.1f MB.\nFree space on drive %s is %d MB.\n\nPlease change "
                      "Temp Folder.",
                      a.c_str(), need, b.c_str(), free);
    return text;
}

TEST(JobFolders, FreeSpaceMessagesOfEveryCase) {
    // Three files of 1000, 1500 and 500 MB: the output needs 3000 MB, the work folder 4500.
    const std::string out = "/drive/out/", outRoot = "/drive/", tempRoot = "/other/";
    struct Case {
        bool dvd;
        bool sameDrive;
        int freeOutput, freeTemp;
        int message; // 0: passes
        double need;
        int free;
    } cases[] = {
        {false, false, 3000, 0, 0, 0, 0},         {false, false, 2999, 0, 1, 3000, 2999},
        {false, false, -1, 0, 1, 3000, -1},       {true, true, 4500, 4500, 0, 0, 0},
        {true, true, 4499, 4499, 2, 4500, 4499},  {true, false, 3000, 4500, 0, 0, 0},
        {true, false, 9999, 4499, 3, 4500, 4499}, {true, false, 2999, 4500, 1, 3000, 2999},
        {true, false, 2999, -1, 3, 4500, -1},
    };
    for (const auto& c : cases) {
        // The host's constructor makes this trash folder; it is removed at the end since no test
        // case trashes anything.
        FakeHost host(fs::temp_directory_path() / "jobfolders-unused-trash");
        JobFolderValues v;
        v.dvd = c.dvd;
        v.outputFolder = out;
        v.tempDriveRoot = c.sameDrive ? outRoot : tempRoot;
        v.listPaths = {"/a.mpg", "/b.mpg", "/c.mpg"};
        host.sizes = {{"/a.mpg", 1000 * MB}, {"/b.mpg", 1500 * MB}, {"/c.mpg", 500 * MB}};
        host.free[outRoot] = c.freeOutput;
        // With the work folder on another drive, that drive's free space is listed apart from the
        // output drive's.
        if (!c.sameDrive) host.free[tempRoot] = c.freeTemp;
        const bool pass = CheckFreeSpace(v, host);
        EXPECT_EQ(pass, c.message == 0) << c.dvd << c.sameDrive << c.freeOutput << c.freeTemp;
        if (c.message == 0) {
            EXPECT_TRUE(host.messages.empty());
            continue;
        }
        // Message 1 and a shared drive name the output root; message 3 names the temporary root.
        const std::string& drive = c.message == 1 || c.sameDrive ? outRoot : tempRoot;
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{Message(c.message, drive, c.need, drive, c.free)});
    }
    fs::remove(fs::temp_directory_path() / "jobfolders-unused-trash");
}

TEST(JobFolders, NotEnoughSpaceStopsTheJobWithItsLogLines) {
    for (bool dvd : {false, true}) {
        // The CD run also uses the DVD fixture; CheckFreeSpace for it needs only the output
        // folder's space.
        DvdJob job;
        job.v.dvd = dvd;
        job.v.listPaths = {job.dir / "a.mpg"};
        job.host.sizes[job.dir / "a.mpg"] = 200 * MB;
        // 150 MB free against a 200 MB file: the CD job gets message 1 and the DVD job message 2,
        // since its temporary root starts the output path and so shares the drive.
        job.host.free[job.dir / ""] = 150;
        EXPECT_FALSE(dvd ? PrepareDvdJob(job.v, job.host) : PrepareCdJob(job.v, job.host));
        ASSERT_EQ(job.host.messages.size(), 1u);
        EXPECT_EQ(job.host.messages[0].rfind(dvd ? "There is not enough free space on driver "
                                                 : "There is not enough free space for Output",
                                             0),
                  0u)
            << job.host.messages[0];
        // Both jobs log the same two lines.
        EXPECT_EQ(job.host.logs, (std::vector<std::string>{"Disk space is not enough!", "Failed"}));
    }
}

TEST(JobFolders, TheRealDriveOfAFolderIsOnItsFileSystem) {
    TempDir dir;
    // Only Log and MoveToTrash are overridden, so DriveRootOf and FreeMegabytes are the real ones.
    struct : CJobFolderHost {
        void Log(const std::string&) override {}
        bool MoveToTrash(const std::string&, std::string&) override { return false; }
    } host;
    // A folder still to be made counts on the drive of the folder above it.
    const std::string root = host.DriveRootOf(dir / "sub/none/");
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), '/');
    struct stat a {
    }, b{};
    // Same device number as the test folder means the root found is on its file system.
    ASSERT_EQ(::stat(root.c_str(), &a), 0) << root;
    ASSERT_EQ(::stat((dir / "").c_str(), &b), 0);
    EXPECT_EQ(a.st_dev, b.st_dev) << root;
    // A root maps to itself.
    EXPECT_EQ(host.DriveRootOf(root), root);
    EXPECT_GE(host.FreeMegabytes(root), 0);
}

TEST(JobFolders, TempDriveListSelectsTheDriveWithTheMostFreeSpace) {
    TempDir dir;
    FakeHost host(dir / "trash");
    auto drive = [](const char* root) {
        platform::Drive d;
        d.root = root;
        return d;
    };
    host.free = {{"/", 10}, {"/home/me/", 50}, {"/data/", 50}};
    auto list = MakeTempDriveList({drive("/"), drive("/home/me/"), drive("/data/")}, host);
    // Index 1 is chosen: "/home/me/" and "/data/" tie at 50 MB and the earlier one wins.
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(list.entries, (std::vector<std::string>{"/tmpPellam/      Free Space 10 MB",
                                                      "/home/me/tmpPellam/      Free Space 50 MB",
                                                      "/data/tmpPellam/      Free Space 50 MB"}));
    EXPECT_EQ(list.roots[2], "/data/");
    host.free = {{"/", 0}};
    // "/none/" is unknown to the fake, so its -1 loses to "/" with 0 MB.
    EXPECT_EQ(MakeTempDriveList({drive("/"), drive("/none/")}, host).selected, 0);
    // An empty drive list selects nothing, -1.
    EXPECT_EQ(MakeTempDriveList({}, host).selected, -1);
}

} // namespace
