#include "engines/tools/tool_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A folder on PELLAM_TOOLS holding one script, restored afterwards.
class ToolFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pellam-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const char* old = std::getenv("PELLAM_TOOLS");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("PELLAM_TOOLS", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            setenv("PELLAM_TOOLS", old_.c_str(), 1);
        else
            unsetenv("PELLAM_TOOLS");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void Script(const std::string& name, const std::string& body) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
    }
    std::string dir_, old_;
    bool hadOld_ = false;
};

TEST_F(ToolFolder, ToolsFolderComesBeforePath) {
    Script("ls", "echo fake\n");
    EXPECT_EQ(engines::FindTool("ls"), dir_ + "/ls");
    EXPECT_EQ(engines::FindTool("pellam-no-such-tool"), "");
    std::vector<std::string> out;
    EXPECT_EQ(engines::RunTool({"ls"}, &out), 0);
    EXPECT_EQ(out, std::vector<std::string>{"fake"});
}

TEST_F(ToolFolder, StandardOutputToADescriptorLeavesTheErrorLines) {
    // The output arrives whole in the pipe, the error lines as lines; the pipe ends with the
    // program, since the runner closed its copy of the writing end. Also when the run never
    // starts.
    Script("image", "printf 'data\\0bytes'; echo 'image: warning' >&2\n");
    engines::ToolRunner runner;
    for (const char* program : {"image", "pellam-no-such-tool"}) {
        SCOPED_TRACE(program);
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        std::vector<std::string> lines;
        engines::ToolRunner::Result r = runner.Run(
            {program}, [&](const std::string& l) { lines.push_back(l); }, runner.Ticket(), {}, {},
            fds[1]);
        std::string data;
        char buffer[64];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            data.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        if (std::string(program) == "image") {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(data, std::string("data\0bytes", 10));
            EXPECT_EQ(lines, std::vector<std::string>{"image: warning"});
        } else {
            EXPECT_EQ(r.status, -1);
            EXPECT_EQ(data, "");
        }
    }
}

TEST_F(ToolFolder, SplitsLinesOnCrAndLfAndMergesStderr) {
    // Progress counters end in '\r'; "\r\n" is one line end; a last line without end is kept;
    // the locale is C whatever the caller's.
    Script("talk", "printf 'a\\r\\nb 10%%\\rb 20%%\\r\\n' ; echo err >&2 ; printf \"$LC_ALL\"\n"
                   "exit 3\n");
    std::vector<std::string> out;
    EXPECT_EQ(engines::RunTool({"talk"}, &out), 3);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b 10%", "b 20%", "err", "C"}));
}

TEST_F(ToolFolder, WorkDirAndArguments) {
    Script("where", "pwd; for a in \"$@\"; do echo \"[$a]\"; done\n");
    std::vector<std::string> out;
    EXPECT_EQ(engines::RunTool({"where", "two words", "it's"}, &out, "/"), 0);
    EXPECT_EQ(out, (std::vector<std::string>{"/", "[two words]", "[it's]"}));
}

TEST_F(ToolFolder, SignalStopsTheWholeGroup) {
    // The script's child sleeps too; only a signal to the group ends the output pipe early.
    Script("slow", "echo started; sleep 30 & wait\n");
    engines::ToolProcess process;
    ASSERT_TRUE(process.Start({"slow"}));
    std::thread stopper;
    int status = process.Wait([&](const std::string& line) {
        if (line == "started") stopper = std::thread([&] { process.Signal(SIGTERM); });
    });
    stopper.join();
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_FALSE(process.Running());
}

TEST_F(ToolFolder, AbortStopsByThePolicy) {
    // The script's child shares the script's signal dispositions, so the group stops as one.
    struct Case {
        const char* name;
        const char* traps;
        int first;
        int status;
    } cases[] = {
        {"stops on the first signal", "", SIGTERM, 128 + SIGTERM},
        {"own clean stop", "trap 'exit 7' QUIT\n", SIGQUIT, 7},
        {"ignores TERM: killed", "trap '' TERM\n", SIGTERM, 128 + SIGKILL},
        {"ignores QUIT and TERM: killed", "trap '' QUIT TERM\n", SIGQUIT, 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script("slow", std::string(c.traps) + "echo started; sleep 30 & wait; wait\n");
        engines::ToolRunner runner({c.first, std::chrono::milliseconds(100)});
        const std::uint64_t ticket = runner.Ticket();
        engines::ToolRunner::Result run = runner.Run(
            {"slow"},
            [&](const std::string& line) {
                if (line == "started") runner.Abort();
            },
            ticket);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.aborted);
    }
}

TEST_F(ToolFolder, AbortReachesOlderTicketsOnly) {
    Script("mark", "touch \"$1\"\n");
    engines::ToolRunner runner;
    const std::uint64_t old = runner.Ticket();
    runner.Abort();
    // Work given before the abort never starts its program.
    engines::ToolRunner::Result refused = runner.Run({"mark", dir_ + "/old"}, nullptr, old);
    EXPECT_TRUE(refused.aborted);
    EXPECT_EQ(refused.status, -1);
    EXPECT_NE(access((dir_ + "/old").c_str(), F_OK), 0);
    // Work given after it runs.
    engines::ToolRunner::Result ran = runner.Run({"mark", dir_ + "/new"}, nullptr, runner.Ticket());
    EXPECT_FALSE(ran.aborted);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(access((dir_ + "/new").c_str(), F_OK), 0);
    // A program that cannot start says why.
    engines::ToolRunner::Result missing =
        runner.Run({"pellam-no-such-tool"}, nullptr, runner.Ticket());
    EXPECT_EQ(missing.status, -1);
    EXPECT_NE(missing.error.find("not found"), std::string::npos);
}

TEST_F(ToolFolder, TimeLimitStopsAHungProgram) {
    // A hung program, one that ignores the polite signal, and one that ends in time.
    Script("hang", "echo started; sleep 30 & wait\n");
    Script("stubborn", "trap '' TERM; sleep 30 & wait; wait\n");
    Script("quick", "exit 4\n");
    const auto limit = std::chrono::milliseconds(300);
    engines::ToolRunner runner({SIGTERM, std::chrono::milliseconds(100)});
    std::vector<std::string> lines;
    engines::ToolRunner::Result hung = runner.Run(
        {"hang"}, [&](const std::string& line) { lines.push_back(line); }, runner.Ticket(), {},
        limit);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_FALSE(hung.aborted);
    EXPECT_EQ(hung.status, 128 + SIGTERM);
    EXPECT_EQ(lines, std::vector<std::string>{"started"});
    engines::ToolRunner::Result stubborn =
        runner.Run({"stubborn"}, nullptr, runner.Ticket(), {}, limit);
    EXPECT_TRUE(stubborn.timedOut);
    EXPECT_EQ(stubborn.status, 128 + SIGKILL);
    engines::ToolRunner::Result quick = runner.Run({"quick"}, nullptr, runner.Ticket(), {}, limit);
    EXPECT_FALSE(quick.timedOut);
    EXPECT_EQ(quick.status, 4);
    // RunTool says a stopped program timed out rather than giving its signal status.
    EXPECT_EQ(engines::RunTool({"hang"}, nullptr, {}, limit), engines::kToolTimedOut);
    EXPECT_EQ(engines::RunTool({"quick"}, nullptr, {}, limit), 4);
}

TEST(ToolProcess, MissingProgramIsReported) {
    engines::ToolProcess process;
    EXPECT_FALSE(process.Start({"pellam-no-such-tool"}));
    EXPECT_NE(process.ErrorText().find("not found"), std::string::npos);
    std::vector<std::string> out;
    EXPECT_EQ(engines::RunTool({"pellam-no-such-tool"}, &out), -1);
    EXPECT_EQ(out.size(), 1u);
}

} // namespace
