// pellam-burn as a script runs it: what it refuses, it refuses at once and says why.
#include "command_output.h"
#include "scoped_home.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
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
    std::unique_ptr<testenv::ScopedHome> home;
    std::unique_ptr<testenv::ScopedEnv> config;

    void SetUp() override {
        fs::remove_all(root);
        home = std::make_unique<testenv::ScopedHome>(root + "/home");
        config = std::make_unique<testenv::ScopedEnv>("XDG_CONFIG_HOME",
                                                      (root + "/home/.config").c_str());
    }
    void TearDown() override {
        config.reset();
        home.reset();
        fs::remove_all(root);
    }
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

    // pellam-burn in the background, its output going to files of the test.
    pid_t pid = -1;
    std::string out, err;
    void Start(const std::vector<std::string>& args) {
        out = root + "/stdout.txt";
        err = root + "/stderr.txt";
        // Gone before the start, so that nothing of an earlier run is read as this one's.
        fs::remove(out);
        fs::remove(err);
        std::vector<char*> argv{const_cast<char*>(PELLAM_BURN)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execv(PELLAM_BURN, argv.data());
            ::_exit(127);
        }
    }
    bool Said(const std::string& text) const {
        return Read(out).find(text) != std::string::npos ||
               Read(err).find(text) != std::string::npos;
    }
    // The exit status, or -1 when it did not exit by itself in time (it is killed then).
    int Wait(int seconds) {
        int status = 0;
        const bool ended =
            PollFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        pid = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunIn(root, c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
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
        ASSERT_TRUE(PollFor([&] { return Said("Creating the cue image..."); }, 60)) << Read(out);
        ::kill(pid, signal);
        const int status = Wait(120);
        const std::string log = Read(out), said = Read(err);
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
    const std::string log = Read(out), said = Read(err);
    EXPECT_EQ(status, 3) << log << said;
    EXPECT_NE(said.find("It is creating the DVD image."), std::string::npos) << said;
    EXPECT_EQ(Count(log, "Starting..."), 1) << log;
    EXPECT_EQ(Count(log, "Demultiplexing mpeg file:"), 1) << log;
    EXPECT_EQ(log.find("Done!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed to create DVD image"), std::string::npos) << log;
    EXPECT_TRUE(testfiles::FilesIn(Discs(), ".iso").empty());
    // Neither segments nor elementary streams (in the work folder the settings name) nor a half
    // VIDEO_TS (in the output folder) stay behind.
    const std::string settings = Settings();
    const std::size_t at = settings.find("TempFolder=");
    ASSERT_NE(at, std::string::npos) << settings;
    const std::string work = settings.substr(at + 11, settings.find_first_of("\r\n", at) - at - 11);
    for (const std::string& folder : {work, root + "/home/Pellam"}) {
        if (!fs::exists(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.ends_with(".mpg") || name.ends_with(".m2v") ||
                         name.ends_with(".mpa") || name == "VIDEO_TS")
                << entry.path();
        }
    }
}

} // namespace

#endif
