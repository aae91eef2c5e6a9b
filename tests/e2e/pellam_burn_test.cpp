// pellam-burn as a script runs it: what it refuses, it refuses at once and says why.
#include "command_output.h"
#include "scoped_home.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <pty.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef PELLAM_BURN

namespace {

namespace fs = std::filesystem;

struct PellamBurn : ::testing::Test {
    std::string root = ::testing::TempDir() + "pellam-burn-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::unique_ptr<testenv::ScopedUser> user;

    void SetUp() override { user = std::make_unique<testenv::ScopedUser>(root); }
    void TearDown() override { user.reset(); }
    static testcmd::CommandOutput Run(const std::string& args) {
        return testcmd::RunCommand(std::string("'") + PELLAM_BURN + "' " + args + " </dev/null",
                                   testcmd::Stderr::Captured);
    }
    // Runs it from `folder`.
    static testcmd::CommandOutput RunIn(const std::string& folder, const std::string& args) {
        return testcmd::RunCommand("cd '" + folder + "' && '" + PELLAM_BURN + "' " + args +
                                       " </dev/null",
                                   testcmd::Stderr::Captured);
    }
    std::string Settings() const { return Read(root + "/home/.config/Pellam/param.ini"); }
    // The place DVD jobs make their work folders in, as the settings keep it.
    std::string WorkPlace() const {
        const std::string settings = Settings();
        const std::size_t at = settings.find("TempFolder=");
        if (at == std::string::npos) return "";
        const std::size_t from = at + std::strlen("TempFolder=");
        return settings.substr(from, settings.find_first_of("\r\n", from) - from);
    }
    // Work folders in the place that no job holds any more. Other tests' jobs may be working
    // there meanwhile: a job locks its folder before it marks it, so marked and free means
    // left behind.
    static std::vector<std::string> AbandonedWorkFolders(const std::string& place) {
        std::vector<std::string> left;
        std::error_code ec;
        for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string folder = it->path().string();
            if (!fs::exists(folder + "/.pellam-job")) continue;
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && fs::exists(folder + "/.pellam-job"))
                left.push_back(folder);
            ::close(fd);
        }
        return left;
    }
    std::string Discs() const { return root + "/home/Pellam/discs"; }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string Fixture(const char* name) {
        return std::string(PELLAM_FIXTURES) + "/" + name;
    }
    // Waits for `done`, looking again every few milliseconds; false after `seconds`.
    static bool PollFor(const std::function<bool()>& done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // pellam-burn in the background, its output going to the files `out` and `err`.
    static pid_t Spawn(const std::vector<std::string>& args, const std::string& out,
                       const std::string& err) {
        // Gone before the start, so that nothing of an earlier run is read as this one's.
        fs::remove(out);
        fs::remove(err);
        std::vector<char*> argv{const_cast<char*>(PELLAM_BURN)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execv(PELLAM_BURN, argv.data());
            ::_exit(127);
        }
        return child;
    }
    // The exit status, or -1 when it did not exit by itself in time (it is killed then).
    static int WaitFor(pid_t child, int seconds) {
        int status = 0;
        const bool ended =
            PollFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, seconds);
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A folder for $PELLAM_TOOLS whose `tool` waits, once started, until the test writes a line
    // to `<folder>/<tool>.gate`; it has made `<folder>/<tool>.gate.reached` by then.
    static void GateTool(const std::string& folder, const char* tool) {
        fs::create_directories(folder);
        const std::string real =
            testcmd::RunCommand(std::string("command -v ") + tool).output; // ends in a newline
        const std::string gate = folder + "/" + tool + ".gate";
        ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
        const std::string script = folder + "/" + tool;
        std::ofstream(script) << "#!/bin/sh\n: > '" << gate << ".reached'\nread go < '" << gate
                              << "'\nexec " << real.substr(0, real.size() - 1) << " \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
    }

    pid_t pid = -1;
    std::string out, err;
    void Start(const std::vector<std::string>& args) {
        out = root + "/stdout.txt";
        err = root + "/stderr.txt";
        pid = Spawn(args, out, err);
        ASSERT_GE(pid, 0);
    }
    bool Said(const std::string& text) const {
        return Read(out).find(text) != std::string::npos ||
               Read(err).find(text) != std::string::npos;
    }
    // Whether the process has ended; it stays there for WaitFor.
    static bool Exited(pid_t child) {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == child;
    }
    int Wait(int seconds) {
        const int status = WaitFor(pid, seconds);
        pid = -1;
        return status;
    }
    // Whether `result` is one line naming the cue file of a disc labelled `label` that the Image
    // Recorder made.
    bool RecordedDisc(const std::string& result, const std::string& label) const {
        const std::string path = result.substr(0, result.find('\n'));
        return result == path + "\n" && path.rfind(Discs() + "/" + label, 0) == 0 &&
               path.ends_with(".cue") && fs::exists(path);
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + what.size()))
            ++n;
        return n;
    }
};

// A named pipe nobody writes to used to keep the check waiting for ever.
TEST_F(PellamBurn, APipeOrADeviceIsRefusedInEveryMode) {
    const std::string fifo = root + "/movie.mpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const char* mode : {"vcd", "svcd", "dvd"}) {
        SCOPED_TRACE(mode);
        for (const auto& [file, reason] :
             {std::pair<std::string, std::string>{fifo, "a named pipe (FIFO)"},
              {"/dev/zero", "a character device"}}) {
            const auto r = Run(std::string("--mode ") + mode + " '" + file + "'");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.output, "pellam-burn: " + file + ": The file is " + reason +
                                    ", not a regular file.\n");
        }
    }
    EXPECT_FALSE(fs::exists(root + "/home/Pellam"));
}

// A CD has tracks for 98 MPEG files: the 99th is refused before anything is built.
TEST_F(PellamBurn, MoreFilesThanACdHasTracksForAreRefused) {
    for (const char* mode : {"vcd", "svcd"}) {
        const std::string movie = Fixture(mode[0] == 'v' ? "vcd_pal.mpg" : "svcd_pal.mpg");
        std::string args;
        for (int i = 0; i < 99; ++i)
            args += " '" + movie + "'";
        const auto r = Run(std::string("--mode ") + mode + " --" + args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(movie + ": The list already holds 98 files"), std::string::npos)
            << r.output;
        EXPECT_FALSE(fs::exists(root + "/home/Pellam"));
    }
}

TEST_F(PellamBurn, ADvdListMixingPalAndNtscIsRefusedWhenTheSecondFileIsAdded) {
    const std::string pal = Fixture("dvd_pal_mpa.mpg"), ntsc = Fixture("dvd_ntsc_ac3.mpg");
    const auto r = Run("--mode dvd '" + pal + "' '" + ntsc + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "pellam-burn: " + ntsc +
                            ": The file is NTSC video, but the list holds PAL files; one DVD "
                            "takes one TV system.\n");
    EXPECT_FALSE(fs::exists(root + "/home/Pellam"));
}

TEST_F(PellamBurn, ADvdTvTypeOrAspectAgainstTheFilesIsRefused) {
    // The fixture is PAL 16:9.
    const std::string pal = "'" + Fixture("dvd_pal_mpa.mpg") + "'";
    const auto r = Run("--mode dvd --ntsc " + pal);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("The files in the list are PAL video; the disc cannot be NTSC."),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(root + "/home/Pellam"));
}

TEST_F(PellamBurn, AnOutputFolderTheSettingsCannotKeepIsRefused) {
    const auto r = Run("--mode vcd --output '" + root + "/line\nbreak' /dev/null");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("holds a line break, which the settings file cannot keep."),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(root + "/home/.config/Pellam/param.ini"));
}

// ---- arguments and settings ----

TEST_F(PellamBurn, BadArgumentsAreUsageErrorsAndDashDashEndsTheOptions) {
    const std::string movie = "'" + Fixture("vcd_pal.mpg") + "'";
    std::ofstream(root + "/-dash.mpg").close(); // an empty file whose name looks like an option
    struct Case {
        const char* name;
        std::string args;
        int status;
        std::string said;
    } cases[] = {
        {"not a number", "--mode vcd --writer first " + movie, 2,
         "--writer needs a writer's number (see --list): first"},
        {"negative", "--mode vcd --writer -1 " + movie, 2,
         "--writer needs a writer's number (see --list): -1"},
        {"trailing letters", "--mode vcd --writer 0x " + movie, 2,
         "--writer needs a writer's number (see --list): 0x"},
        {"out of range", "--mode vcd --writer 7 " + movie, 2, "there is no writer 7 (see --list)"},
        // After "--" a name starting with '-' is a file, checked as any other.
        {"dash dash", "--mode vcd -- -dash.mpg", 1, root + "/-dash.mpg: The file is empty."},
        {"unknown option", "--mode vcd --fast " + movie, 2, "unrecognized option '--fast'"},
        {"no mode", movie, 2, "no disc type given"},
        {"bad speed", "--mode vcd --speed max " + movie, 2, "--speed needs a whole x-factor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunIn(root, c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        // A usage error points to the help, on standard error only.
        if (c.status == 2) {
            EXPECT_NE(r.output.find("\nTry 'pellam-burn --help' for more information.\n"),
                      std::string::npos)
                << r.output;
            EXPECT_EQ(testcmd::RunCommand("cd '" + root + "' && '" + PELLAM_BURN + "' " + c.args +
                                              " </dev/null",
                                          testcmd::Stderr::Dropped)
                          .output,
                      "");
        }
    }
    EXPECT_FALSE(fs::exists(root + "/home/Pellam/discs"));
    EXPECT_FALSE(fs::exists(root + "/home/.config/Pellam/param.ini"));
}

TEST_F(PellamBurn, ARelativeOutputFolderIsMadeAbsoluteAndKeptOnlyForADisc) {
    fs::create_directories(root + "/here");
    const std::string movie = "'" + Fixture("vcd_pal.mpg") + "'";
    // A run that fails (a label no folder can have) keeps nothing of --output.
    auto r = RunIn(root + "/here", "--mode vcd --output rel --label 'a/b' " + movie);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("pellam-burn: output folder: " + root + "/here/rel\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(Settings().find("/rel"), std::string::npos) << Settings();

    r = RunIn(root + "/here", "--mode vcd --output rel --label Disc " + movie);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(root + "/here/rel/Disc/VideoCD.cue"));
    EXPECT_NE(Settings().find("OutputFolder=" + root + "/here/rel/"), std::string::npos)
        << Settings();
}

TEST_F(PellamBurn, AnOutputFolderKeptWithoutItsSlashIsStillTheFolder) {
    fs::create_directories(root + "/home/.config/Pellam");
    std::ofstream(root + "/home/.config/Pellam/param.ini")
        << "[Vandrel]\nOutputFolder=" << root << "/out\n";
    const auto r = Run("--mode vcd --label Disc '" + Fixture("vcd_pal.mpg") + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(root + "/out/Disc/VideoCD.cue"));
    EXPECT_FALSE(fs::exists(root + "/outDisc"));
}

// ---- help, version, progress and results ----

TEST_F(PellamBurn, HelpAndVersionGoToStandardOutput) {
    const auto help =
        testcmd::RunCommand(std::string("'") + PELLAM_BURN + "' --help", testcmd::Stderr::Dropped);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: pellam-burn --mode MODE [OPTION]... [--] FILE...\n", 0), 0u)
        << help.output;
    for (const char* option : {"--speed N", "--simulate", "--no-eject", "--verify",
                               "--cd-driver DRIVER", "Exit status:", " 3  the job was stopped"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;

    const auto version = testcmd::RunCommand(std::string("'") + PELLAM_BURN + "' --version",
                                             testcmd::Stderr::Captured);
    EXPECT_EQ(version.status, 0);
    // The version the About boxes show, from the same source.
    const std::string about =
        Read(fs::path(PELLAM_BURN).parent_path().string() + "/app.ini"); // [main]\r\nAppVer=...
    const std::size_t at = about.find("AppVer=");
    ASSERT_NE(at, std::string::npos) << about;
    const std::string appVer = about.substr(at + 7, about.find('\r', at) - at - 7);
    EXPECT_EQ(version.output, "pellam-burn (Pellam) " + appVer + "\n");
}

// Not on a terminal: the log lines as the window shows them and a parseable line for each change
// of the progress go to standard error; standard output holds only the recorded disc's file.
TEST_F(PellamBurn, PipedTheProgressIsALinePerChangeAndTheResultIsOnStandardOutput) {
    Start({"--mode", "vcd", "--label", "Piped", Fixture("vcd_pal.mpg"), Fixture("vcd_pal.mpg")});
    ASSERT_EQ(Wait(120), 0) << Read(err);
    const std::string result = Read(out), messages = Read(err);
    EXPECT_TRUE(RecordedDisc(result, "Piped")) << result;

    static const std::regex logLine("\\d\\d:\\d\\d:\\d\\d  .+");
    static const std::regex progressLine(
        "progress: stage=(\\w+) percent=(\\d+) elapsed=(\\d+)( left=\\d+)?");
    std::istringstream lines(messages);
    std::string previous, stages;
    int progressLines = 0;
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(line.find('\033'), std::string::npos);
        std::smatch m;
        if (!std::regex_match(line, m, progressLine)) {
            EXPECT_TRUE(std::regex_match(line, logLine));
            continue;
        }
        ++progressLines;
        EXPECT_NE(line.substr(0, line.find(" elapsed=")), previous) << "a line without a change";
        previous = line.substr(0, line.find(" elapsed="));
        if (stages.empty() || stages.substr(stages.rfind(' ') + 1) != m[1].str())
            stages += " " + m[1].str();
    }
    EXPECT_GE(progressLines, 3) << messages;
    // Progress is sampled between the loop's rounds: a short finalizing can fall between two.
    EXPECT_TRUE(std::regex_match(stages, std::regex(" Building Burning( Finalizing)?")))
        << messages;
    EXPECT_NE(messages.find("  Starting...\n"), std::string::npos) << messages;
    EXPECT_NE(messages.find("  Done!\n"), std::string::npos) << messages;
}

// On a terminal: the progress is one line redrawn in place, taken away for each log line and at
// the end; no parseable lines there.
TEST_F(PellamBurn, OnATerminalTheProgressIsOneLineRedrawnInPlace) {
    const std::string result = root + "/stdout.txt";
    int terminal = -1;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Standard error stays on the terminal; the result goes to a file.
        const int o = ::open(result.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        const std::string vcd = Fixture("vcd_pal.mpg");
        ::execl(PELLAM_BURN, PELLAM_BURN, "--mode", "vcd", "--label", "Tty", vcd.c_str(),
                vcd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string screen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break; // EIO once the program has ended
        screen.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    EXPECT_EQ(WaitFor(child, 120), 0) << screen;
    EXPECT_TRUE(RecordedDisc(Read(result), "Tty")) << Read(result);

    EXPECT_EQ(screen.find("progress:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\rBuilding "), std::string::npos) << screen;
    EXPECT_NE(screen.find("\rBurning "), std::string::npos) << screen;
    EXPECT_NE(screen.find(" elapsed\033[K"), std::string::npos) << screen;
    // Each log line starts on a cleared line; the last thing written clears the progress away.
    const std::string clear = "\r\033[K";
    ASSERT_GE(screen.size(), clear.size());
    EXPECT_EQ(screen.substr(screen.size() - clear.size()), clear) << screen;
    const std::size_t done = screen.find("  Done!");
    ASSERT_NE(done, std::string::npos) << screen;
    EXPECT_EQ(screen.rfind(clear, done) + clear.size(), done - std::strlen("hh:mm:ss"))
        << "the log line follows a clear";
    // No line longer than the terminal.
    std::size_t from = 0;
    for (std::size_t at; (at = screen.find_first_of("\r\n", from)) != std::string::npos;
         from = at + 1) {
        std::string piece = screen.substr(from, at - from);
        if (const std::size_t esc = piece.find('\033'); esc != std::string::npos) piece.resize(esc);
        EXPECT_LT(piece.size(), 100u) << piece;
    }
}

// A simulation records nothing, so it names no disc's file.
TEST_F(PellamBurn, ASimulationPrintsNoRecordedFile) {
    Start({"--mode", "vcd", "--simulate", "--speed", "4", "--no-eject", Fixture("vcd_pal.mpg")});
    EXPECT_EQ(Wait(120), 0) << Read(err);
    EXPECT_EQ(Read(out), "");
}

// ---- Ctrl-C and SIGTERM ----

TEST_F(PellamBurn, SigintOrSigtermWhileTheImageIsBuiltStopsTheVcdJob) {
    // Enough tracks that the build is still running when the signal comes.
    std::vector<std::string> args = {"--mode", "vcd"};
    for (int i = 0; i < 60; ++i)
        args.push_back(Fixture("vcd_pal.mpg"));
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove_all(Discs());
        Start(args);
        ASSERT_TRUE(PollFor([&] { return Said("Creating the cue image..."); }, 60)) << Read(err);
        ::kill(pid, signal);
        const int status = Wait(120);
        // The log and the messages both go to standard error.
        const std::string log = Read(err), said = log;
        EXPECT_EQ(status, 3) << log << said;
        // Stopped as the Stop button stops: the build, or the recording if the build had just
        // ended.
        EXPECT_TRUE(said.find("It is creating the cue image.") != std::string::npos ||
                    said.find("Would you really like to abort the burn") != std::string::npos)
            << said;
        EXPECT_EQ(Count(log, "Starting..."), 1) << log;
        EXPECT_EQ(log.find("Done!"), std::string::npos) << log;
        EXPECT_TRUE(testfiles::FilesIn(Discs(), ".cue").empty());
        EXPECT_TRUE(testfiles::FilesIn(Discs(), ".bin").empty());
        // No disc, no result.
        EXPECT_EQ(Read(out), "");
    }
}

// dvdauthor waits at a gate of the test that is never opened: only a stop ends it. Authoring a
// full disc takes minutes, so the stop ends it at once and the job leaves no work files.
TEST_F(PellamBurn, SigintWhileAuthoringStopsTheDvdJobAtOnceAndLeavesNoWorkFiles) {
    if (!testcmd::HasProgram("dvdauthor")) GTEST_SKIP() << "dvdauthor not installed";
    const std::string tools = root + "/tools";
    fs::create_directories(tools);
    const std::string gate = tools + "/dvdauthor.gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    const std::string script = tools + "/dvdauthor";
    std::ofstream(script) << "#!/bin/sh\n: > '" << gate << ".reached'\nread go < '" << gate
                          << "'\nexit 1\n";
    fs::permissions(script, fs::perms::owner_all);
    testenv::ScopedEnv path("PELLAM_TOOLS", tools.c_str());
    Start({"--mode", "dvd", "--pal", "--wide", Fixture("dvd_pal_mpa.mpg")});
    ASSERT_TRUE(PollFor([&] { return fs::exists(gate + ".reached"); }, 120))
        << Read(out) << Read(err);
    ::kill(pid, SIGINT);
    const int status = Wait(60);
    const std::string log = Read(err), said = log;
    EXPECT_EQ(status, 3) << log << said;
    EXPECT_NE(said.find("It is creating the DVD image."), std::string::npos) << said;
    EXPECT_EQ(Count(log, "Starting..."), 1) << log;
    EXPECT_EQ(Count(log, "Demultiplexing mpeg file:"), 1) << log;
    EXPECT_EQ(log.find("Done!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed to create DVD image"), std::string::npos) << log;
    EXPECT_TRUE(testfiles::FilesIn(Discs(), ".iso").empty());
    // No work folder of this job left in the place the settings name, no half VIDEO_TS in the
    // output folder.
    const std::string place = WorkPlace();
    ASSERT_FALSE(place.empty()) << Settings();
    EXPECT_TRUE(AbandonedWorkFolders(place).empty());
    if (fs::exists(root + "/home/Pellam")) {
        for (const auto& entry : fs::recursive_directory_iterator(root + "/home/Pellam")) {
            EXPECT_NE(entry.path().filename(), "VIDEO_TS") << entry.path();
        }
    }
}

// A settings file whose TempFolder names a folder called tmpPellam, with the user's file in it:
// no job deletes it, and a DVD job leaves nothing of its own in the place it worked in.
TEST_F(PellamBurn, AJobDeletesNoFolderItDidNotMake) {
    if (!testcmd::HasProgram("dvdauthor")) GTEST_SKIP() << "dvdauthor not installed";
    const std::string docs = root + "/docs/tmpPellam/";
    struct Case {
        const char* mode;
        const char* file;
    } cases[] = {{"vcd", "vcd_pal.mpg"}, {"dvd", "dvd_pal_mpa.mpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::create_directories(docs);
        std::ofstream(docs + "thesis.odt") << "mine";
        fs::create_directories(root + "/home/.config/Pellam");
        std::ofstream(root + "/home/.config/Pellam/param.ini")
            << "[Vandrel]\r\nTempFolder=" << docs << "\r\n";
        const auto r = Run(std::string("--mode ") + c.mode + " '" + Fixture(c.file) + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(Read(docs + "thesis.odt"), "mine");
        if (std::string(c.mode) != "dvd") continue;
        // The place the job's folder was made in is kept in the settings.
        const std::string place = WorkPlace();
        EXPECT_EQ(place.size() > 10 ? place.substr(place.size() - 10) : place, "tmpPellam/");
        EXPECT_TRUE(AbandonedWorkFolders(place).empty());
    }
}

// The MD5 of the first pictures of a file's (or a VOB's) video, decoded.
std::string FirstPictures(const std::string& path) {
    return testcmd::RunCommand("ffmpeg -v error -i '" + path +
                               "' -map 0:v:0 -frames:v 8 -f md5 - 2>&1")
        .output;
}

// Two jobs on the same temporary drive at the same time: both have multiplexed their file into
// their work folder before either authors (dvdauthor waits at a gate), and each recorded disc
// holds its own file's pictures.
TEST_F(PellamBurn, TwoDvdJobsAtOnceEachRecordTheirOwnVideo) {
    for (const char* tool : {"dvdauthor", "genisoimage", "isoinfo", "ffmpeg"})
        if (!testcmd::HasProgram(tool)) GTEST_SKIP() << tool << " not installed";
    struct Job {
        const char* label;
        const char* file;
        const char* tv;
        std::string tools;
        pid_t pid = -1;
    } jobs[] = {{"First", "dvd_pal_mpa.mpg", "--pal", root + "/tools-first"},
                {"Second", "dvd_ntsc_ac3.mpg", "--ntsc", root + "/tools-second"}};
    // Whatever ends the test early: no job is left running, no tool waiting at its gate.
    struct Ending {
        Job (&jobs)[2];
        ~Ending() {
            for (Job& job : jobs) {
                const int gate = ::open((job.tools + "/dvdauthor.gate").c_str(),
                                        O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (gate >= 0 && ::write(gate, "go\n", 3) != 3) ADD_FAILURE();
                if (gate >= 0) ::close(gate);
                if (job.pid > 0) WaitFor(job.pid, 0);
            }
        }
    } ending{jobs};
    for (Job& job : jobs) {
        GateTool(job.tools, "dvdauthor");
        testenv::ScopedEnv path("PELLAM_TOOLS", job.tools.c_str());
        const std::string name = root + "/" + job.label;
        job.pid = Spawn({"--mode", "dvd", job.tv, "--label", job.label, Fixture(job.file)},
                        name + ".out", name + ".err");
        ASSERT_GE(job.pid, 0);
    }
    // A job that fails before authoring (as one did when the jobs shared their work files) ends
    // without reaching the gate.
    for (Job& job : jobs) {
        const std::string name = root + "/" + job.label;
        ASSERT_TRUE(PollFor(
            [&] { return fs::exists(job.tools + "/dvdauthor.gate.reached") || Exited(job.pid); },
            120));
        ASSERT_TRUE(fs::exists(job.tools + "/dvdauthor.gate.reached"))
            << Read(name + ".out") << Read(name + ".err");
    }
    for (Job& job : jobs)
        std::ofstream(job.tools + "/dvdauthor.gate") << "go\n";
    for (Job& job : jobs) {
        const std::string name = root + "/" + job.label;
        EXPECT_EQ(WaitFor(job.pid, 180), 0) << Read(name + ".out") << Read(name + ".err");
        job.pid = -1;
    }

    ASSERT_NE(FirstPictures(Fixture(jobs[0].file)), FirstPictures(Fixture(jobs[1].file)));
    for (Job& job : jobs) {
        SCOPED_TRACE(job.label);
        const std::string iso = Discs() + "/" + job.label + ".iso";
        const std::string vob = root + "/" + job.label + ".vob";
        testcmd::RunCommand("isoinfo -i '" + iso + "' -x '/VIDEO_TS/VTS_01_1.VOB;1' > '" + vob +
                            "'");
        ASSERT_GT(fs::exists(vob) ? fs::file_size(vob) : 0, 0u) << iso;
        const std::string pictures = FirstPictures(vob);
        EXPECT_EQ(pictures.rfind("MD5=", 0), 0u) << pictures;
        EXPECT_EQ(pictures, FirstPictures(Fixture(job.file)));
    }
}

} // namespace

#endif
