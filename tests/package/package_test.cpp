// What a desktop and a Debian system get from the build: the installed tree read by the desktop's
// own validators, and the Debian package made from it, read with dpkg-deb and lintian and
// installed into an empty root.
#include "platform/desktop_ids.h"
#include "platform/temp_folder.h"

#include "command_output.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSvgRenderer>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kAppId[] = "io.github.pellam.Pellam";
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

testcmd::CommandOutput Shell(const std::string& command) {
    return testcmd::RunCommand(command, testcmd::Stderr::Captured);
}

// Every regular file and link below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
    return files;
}

// The value of `key` in the main group of a desktop entry; empty when absent.
std::string DesktopKey(const std::string& path, const std::string& key) {
    std::istringstream in(testfiles::ReadAll(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[' && line != "[Desktop Entry]") break;
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

// The build installed as a package would install it: under /usr in a root of its own.
class InstalledTree : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<platform::PrivateTempFolder>("pellam-tree");
        ASSERT_TRUE(s_folder->Ok());
        const testcmd::CommandOutput install =
            Shell("DESTDIR=" + Quoted(s_folder->Path()) + " cmake --install " +
                  Quoted(PELLAM_BINARY_DIR) + " --prefix /usr");
        ASSERT_EQ(install.status, 0) << install.output;
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static fs::path Root() { return s_folder->Path(); }
    static fs::path Usr() { return Root() / "usr"; }
    static fs::path Applications() { return Usr() / "share/applications"; }

    static std::unique_ptr<platform::PrivateTempFolder> s_folder;
};

std::unique_ptr<platform::PrivateTempFolder> InstalledTree::s_folder;

// The programs name their menu entries through these IDs; the desktop finds an entry, its icon and
// its taskbar button only when a file of that name is installed.
TEST_F(InstalledTree, MenuEntriesAreNamedAsTheProgramsNameThemselves) {
    for (const char* id : {platform::kLauncherDesktopId, platform::kBurnerDesktopId}) {
        SCOPED_TRACE(id);
        const fs::path entry = Applications() / (std::string(id) + ".desktop");
        ASSERT_TRUE(fs::is_regular_file(entry));
        std::string exec = DesktopKey(entry, "Exec");
        exec = exec.substr(0, exec.find(' '));
        EXPECT_TRUE(fs::is_regular_file(Usr() / "bin" / exec)) << exec;
        EXPECT_EQ(DesktopKey(entry, "Icon"), kAppId);
        EXPECT_EQ(DesktopKey(entry, "Categories"), "AudioVideo;DiscBurning;");
    }
    // Entries under other names would show twice in the menu.
    EXPECT_EQ(FilesBelow(Applications()).size(), 2u);
}

TEST_F(InstalledTree, MenuEntriesPassTheDesktopValidator) {
    if (!testcmd::HasProgram("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    for (const std::string& name : FilesBelow(Applications())) {
        const testcmd::CommandOutput check =
            Shell("desktop-file-validate " + Quoted(Applications() / name));
        EXPECT_EQ(check.status, 0) << name << "\n" << check.output;
        // Hints come with a zero exit status.
        EXPECT_EQ(check.output, "") << name;
    }
}

// validate-tree reads the metainfo with the desktop entries and icons it names.
TEST_F(InstalledTree, MetainfoPassesAppStreamValidation) {
    if (!testcmd::HasProgram("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    const testcmd::CommandOutput check =
        Shell("appstreamcli validate-tree --pedantic --strict --no-net " + Quoted(Usr()));
    EXPECT_EQ(check.status, 0) << check.output;
}

// A new version needs its entry in both release histories, which software centres and Debian
// show; and the software centre starts the launcher through the entry the metainfo names.
TEST_F(InstalledTree, ReleaseHistoriesNameTheProjectVersion) {
    const std::string metainfo =
        testfiles::ReadAll(Usr() / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(metainfo, m, std::regex("<release version=\"([^\"]+)\"")));
    EXPECT_EQ(m[1].str(), PELLAM_VERSION);
    ASSERT_TRUE(std::regex_search(metainfo, m, std::regex("<launchable[^>]*>([^<]+)<")));
    EXPECT_EQ(m[1].str(), std::string(platform::kLauncherDesktopId) + ".desktop");

    const testcmd::CommandOutput changelog =
        Shell("gzip -dc " + Quoted(Usr() / "share/doc/pellam/changelog.gz"));
    ASSERT_EQ(changelog.status, 0) << changelog.output;
    EXPECT_EQ(changelog.output.substr(0, changelog.output.find('\n')),
              "pellam (" PELLAM_VERSION ") unstable; urgency=medium");
}

TEST_F(InstalledTree, IconsAtEveryThemeSize) {
    const fs::path hicolor = Usr() / "share/icons/hicolor";
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::string dim = std::to_string(size);
        const QImage icon(QString::fromStdString(hicolor / (dim + "x" + dim) / "apps" /
                                                 (std::string(kAppId) + ".png")));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        // The rounded tile leaves the corners clear and covers the middle.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
    for (const char* svg : {"scalable/apps/io.github.pellam.Pellam.svg",
                            "symbolic/apps/io.github.pellam.Pellam-symbolic.svg"}) {
        SCOPED_TRACE(svg);
        EXPECT_TRUE(QSvgRenderer(QString::fromStdString(hicolor / svg)).isValid());
    }
}

// Makes the Debian package into `folder` and returns its path; empty (with a test failure) when
// cpack fails or makes anything else.
std::string BuildPackage(const std::string& folder) {
    const testcmd::CommandOutput cpack = Shell(
        "cpack -G DEB --config " + Quoted(std::string(PELLAM_BINARY_DIR) + "/CPackConfig.cmake") +
        " -B " + Quoted(folder));
    EXPECT_EQ(cpack.status, 0) << cpack.output;
    const std::vector<fs::path> debs = testfiles::FilesIn(folder, ".deb");
    EXPECT_EQ(debs.size(), 1u) << cpack.output;
    return debs.size() == 1 ? debs[0].string() : std::string();
}

std::string Field(const std::string& deb, const char* field) {
    return Shell("dpkg-deb --field " + Quoted(deb) + " " + field).output;
}

TEST_F(InstalledTree, DebianPackageHoldsTheTreeAndInstallsIntoAnEmptyRoot) {
    if (!testcmd::HasProgram("dpkg-deb")) GTEST_SKIP() << "dpkg is not installed";
    platform::PrivateTempFolder work("pellam-deb");
    ASSERT_TRUE(work.Ok());
    const std::string deb = BuildPackage(work.Path() + "out");
    ASSERT_FALSE(deb.empty());

    EXPECT_EQ(Field(deb, "Package"), "pellam\n");
    EXPECT_EQ(Field(deb, "Version"), PELLAM_VERSION "\n");
    EXPECT_EQ(Field(deb, "Section"), "video\n");
    const std::string depends = Field(deb, "Depends");
    for (const char* library : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libxml2"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    const std::string recommends = Field(deb, "Recommends");
    for (const char* tool : {"cdrdao", "growisofs", "dvd+rw-tools", "genisoimage", "mjpegtools",
                             "dvdauthor", "eject", "udisks2", "qt6-translations-l10n"})
        EXPECT_NE(recommends.find(tool), std::string::npos) << tool << " in " << recommends;

    // Whatever `cmake --install` puts under the prefix (man pages and completions included) is in
    // the package, which holds nothing else.
    const testcmd::CommandOutput contents =
        Shell("dpkg-deb --fsys-tarfile " + Quoted(deb) + " | tar -t | grep -v '/$'");
    ASSERT_EQ(contents.status, 0) << contents.output;
    std::set<std::string> packaged;
    std::istringstream lines(contents.output);
    for (std::string line; std::getline(lines, line);)
        packaged.insert(line.substr(line.rfind("./", 0) == 0 ? 2 : 0));
    EXPECT_EQ(packaged, FilesBelow(Root()));

    // An empty dpkg database: nothing of the host is there, so its dependencies are not either.
    const std::string root = work.Path() + "root";
    for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root + "/" + dir);
    testfiles::WriteAll(root + "/var/lib/dpkg/status", "");
    testfiles::WriteAll(root + "/var/lib/dpkg/available", "");
    const std::string dpkg = "dpkg --root=" + Quoted(root) + " --log=/dev/null --force-not-root ";
    const testcmd::CommandOutput install = Shell(dpkg + "--force-depends -i " + Quoted(deb));
    ASSERT_EQ(install.status, 0) << install.output;
    EXPECT_NE(Shell(dpkg + "--status pellam").output.find("Status: install ok installed"),
              std::string::npos);
    for (const std::string& file : packaged)
        EXPECT_TRUE(fs::exists(root + "/" + file)) << file;
    // The installed burner finds its multiplexer library in the package's private folder.
    const platform::PrivateTempFolder home("pellam-home");
    const testcmd::CommandOutput list =
        Shell("env -u LD_LIBRARY_PATH HOME=" + Quoted(home.Path()) +
              " XDG_CONFIG_HOME= " + Quoted(root + "/usr/bin/pellam-burn") + " --mode dvd --list");
    EXPECT_EQ(list.status, 0) << list.output;

    const testcmd::CommandOutput remove = Shell(dpkg + "--remove pellam");
    ASSERT_EQ(remove.status, 0) << remove.output;
    for (const std::string& file : packaged)
        EXPECT_FALSE(fs::exists(root + "/" + file)) << file;
}

// Faults Debian's own checker finds in the package. Manual pages are left out of the check while
// not every program has one.
TEST(DebianPackage, LintianFindsNoFault) {
    if (!testcmd::HasProgram("lintian")) GTEST_SKIP() << "lintian is not installed";
    platform::PrivateTempFolder work("pellam-lintian");
    ASSERT_TRUE(work.Ok());
    const std::string deb = BuildPackage(work.Path());
    ASSERT_FALSE(deb.empty());
    const testcmd::CommandOutput check =
        Shell("lintian --fail-on error,warning --suppress-tags no-manual-page " + Quoted(deb));
    EXPECT_EQ(check.status, 0) << check.output;
}

} // namespace
