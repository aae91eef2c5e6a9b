/*
 * Tests how helper programs are found and how the desktop shell's Open and Start calls report
 * their outcome, using fake shell scripts in place of real programs. The Tools fixture points
 * PELLAM_TOOLS at a private temporary folder and PATH at an empty subfolder of it, so only scripts
 * a test writes can be found. TearDown puts PATH back and unsets PELLAM_TOOLS. Each test writes
 * scripts with Script and then calls FindMediaPlayer, FindProgram, Open or Start. For Open and
 * Start, a result above 32 counts as success and 32 or below as failure.
 */
#include "platform/shell_open.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A folder of fake programs named by PELLAM_TOOLS, with PATH pointed away from the real ones.
class Tools : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.Ok());
        // The old value is saved before setenv overwrites it. If PATH was unset, the saved value
        // is empty, so TearDown sets PATH to an empty string rather than unsetting it.
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        m_empty = m_tmp.Path() + "empty";
        ::mkdir(m_empty.c_str(), 0700);
        ::setenv("PATH", m_empty.c_str(), 1);
        ::setenv("PELLAM_TOOLS", m_tmp.Path().c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        ::unsetenv("PELLAM_TOOLS");
    }
    // Writes a /bin/sh script into the tools folder and sets its mode. The ofstream truncates, so
    // writing a name again replaces the old script. The default 0755 makes it runnable, while 0644
    // gives a file that is present but does not count as installed.
    std::string Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        std::string path = m_tmp.Path() + name;
        // The temporary stream is flushed and closed at the end of this statement, so chmod and
        // later runs see the whole script.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), mode);
        return path;
    }
    platform::PrivateTempFolder m_tmp;
    std::string m_oldPath, m_empty;
};

// Traces the priority: with no script the result is empty, and ffplay alone is found. A
// non-executable mplayer leaves ffplay chosen, a runnable mplayer beats ffplay, and mpv beats
// both.
TEST_F(Tools, MediaPlayerIsTheFirstInstalledOfMpvMplayerFfplay) {
    EXPECT_EQ(platform::FindMediaPlayer(), "");
    std::string ffplay = Script("ffplay", "exit 0");
    EXPECT_EQ(platform::FindMediaPlayer(), ffplay);
    Script("mplayer", "exit 0", 0644); // not executable: not installed
    EXPECT_EQ(platform::FindMediaPlayer(), ffplay);
    // Rewriting the same file with the default mode turns the 0644 mplayer into an installed one.
    std::string mplayer = Script("mplayer", "exit 0");
    EXPECT_EQ(platform::FindMediaPlayer(), mplayer);
    std::string mpv = Script("mpv", "exit 0");
    EXPECT_EQ(platform::FindMediaPlayer(), mpv);
}

// With mpv only in the PATH folder, that copy is returned. Once a script of the same name exists
// in the PELLAM_TOOLS folder, that one wins.
TEST_F(Tools, PellamToolsComesBeforePath) {
    std::string other = m_tmp.Path() + "other";
    ::mkdir(other.c_str(), 0700);
    std::ofstream(other + "/mpv") << "#!/bin/sh\n";
    ::chmod((other + "/mpv").c_str(), 0755);
    ::setenv("PATH", other.c_str(), 1);
    EXPECT_EQ(platform::FindProgram("mpv"), other + "/mpv");
    std::string mine = Script("mpv", "exit 0");
    EXPECT_EQ(platform::FindProgram("mpv"), mine);
}

// The fake opener logs each target and then exits 2 for names containing "missing", 4 for "broken"
// and 0 otherwise. A nonzero exit must give 32 or below. With no opener at all, the result must
// also be 32 or below.
TEST_F(Tools, OpenReportsTheOpenersOutcomeAboveOrBelow32) {
    platform::DesktopShell shell;
    EXPECT_LE(shell.Open("/x.mpg"), 32) << "no xdg-open at all";
    std::string log = m_tmp.Path() + "opened";
    Script("xdg-open", "echo \"$1\" >> '" + log +
                           "'\n"
                           "case \"$1\" in *missing*) exit 2;; *broken*) exit 4;; esac\nexit 0");
    struct Case {
        const char* target;
        bool ok;
    } cases[] = {
        {"/media/my film.mpg", true},
        {"mailto:support@example.com", true},
        {"/media/missing.mpg", false},
        {"/media/broken.mpg", false},
    };
    for (const Case& c : cases) {
        std::intptr_t r = shell.Open(c.target);
        EXPECT_EQ(r > 32, c.ok) << c.target << " gave " << r;
    }
    // An opener that stays in the foreground with the program it started counts as success.
    Script("xdg-open", "exec /bin/sleep 5");
    // This opener never exits while Open runs, yet Open must still report success.
    EXPECT_GT(shell.Open("/media/film.mpg"), 32);

    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    // The first logged line must be the whole path with its space, proving it reached the script
    // as a single $1.
    EXPECT_EQ(first, "/media/my film.mpg") << "the target is one argument";
}

TEST_F(Tools, StartRunsTheProgramWithItsArguments) {
    platform::DesktopShell shell;
    std::string out = m_tmp.Path() + "args";
    // Arguments are written joined by '|' into a .part file that is then renamed, so the poll
    // below never reads a half-written file.
    Script("mplayer",
           "printf '%s|' \"$@\" > '" + out + ".part' && /bin/mv '" + out + ".part' '" + out + "'");
    EXPECT_GT(shell.Start("mplayer", {"/a b.mpg", "-fs"}), 32);
    // A name with no script in either folder must fail.
    EXPECT_LE(shell.Start("nosuchplayer", {}), 32);
    // Polls up to 500 × 10 ms, or 5 s, because Start returns before the started script has written
    // its output.
    for (int i = 0; i < 500 && ::access(out.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string args;
    std::getline(in, args);
    EXPECT_EQ(args, "/a b.mpg|-fs|");
}

TEST_F(Tools, StartedProgramsAreNoChildrenToReap) {
    // Programs left running (a player, an opener in the foreground) are not ours to wait for.
    platform::DesktopShell shell;
    Script("mplayer", "exec /bin/sleep 5");
    Script("xdg-open", "exec /bin/sleep 5");
    EXPECT_GT(shell.Start("mplayer", {}), 32);
    EXPECT_GT(shell.Open("/media/film.mpg"), 32);
    // errno is cleared first, so the ECHILD checked below can only come from this waitpid.
    errno = 0;
    // waitpid(-1, WNOHANG) returning -1 with ECHILD means this process has no child processes at
    // all. So neither sleeping script is a child of the test.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
