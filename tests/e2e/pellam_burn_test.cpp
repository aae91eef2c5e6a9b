// pellam-burn as a script runs it: what it refuses, it refuses at once and says why.
#include "command_output.h"
#include "scoped_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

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

} // namespace

#endif
