/*
 * Tests the staging-file helpers. StagingPathFor names a hidden sibling
 * ".pellam-part-<pid>-<name>" in the target's folder. RemoveStaleStagingFiles deletes such files
 * whose pid has ended, and NameInUse counts a name as taken by the file itself or by a staging
 * file of it. PlaceStagedNew and ReplaceWithStaged move a staging file onto its target. DeadPid
 * supplies the pid of a process that has already ended and been reaped.
 */
#include "platform/staged_file.h"
#include "platform/temp_folder.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Forks a child that exits at once, then waits for it. The returned pid therefore belongs to no
// living child of this process.
pid_t DeadPid() {
    const pid_t pid = ::fork();
    // _exit in the child skips the atexit handlers and test-framework state it inherited from the
    // parent.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(StagedFile, LeftoversOfEndedWritersGoOthersStay) {
    platform::PrivateTempFolder tmp;
    ASSERT_TRUE(tmp.Ok());
    const std::string folder = tmp.Path();
    const std::string mine = platform::StagingPathFor(folder + "v.bin");
    // For example, pid 4242 and "v.bin" in folder F give F + ".pellam-part-4242-v.bin".
    EXPECT_EQ(mine, folder + ".pellam-part-" + std::to_string(::getpid()) + "-v.bin");
    const std::string dead = folder + ".pellam-part-" + std::to_string(DeadPid()) + "-v.bin";
    const struct {
        std::string path;
        bool stays;
    } files[] = {
        {mine, true},                            // this process still writes it
        {folder + ".pellam-part-1-v.cue", true}, // init never ends
        {dead, false},                           // its writer is gone
        {folder + ".pellam-part-x-v.bin", true}, // not a pid: not ours to judge
        {folder + "v.bin", true},                // a user's file
    };
    for (const auto& f : files)
        testfiles::WriteAll(f.path, "data");
    // A directory whose name fits the pattern with a dead pid, used to check that only regular
    // files are removed.
    const std::string deadFolder = folder + ".pellam-part-" + std::to_string(DeadPid()) + "-dir";
    fs::create_directory(deadFolder);
    // The last character of the folder path is dropped, so the function is called with a folder
    // path without its trailing separator.
    platform::RemoveStaleStagingFiles(folder.substr(0, folder.size() - 1));
    for (const auto& f : files)
        EXPECT_EQ(fs::exists(f.path), f.stays) << f.path;
    EXPECT_TRUE(fs::is_directory(deadFolder)); // only files are taken

    // A name is in use when it exists or is being written under a staging name.
    EXPECT_TRUE(platform::NameInUse(folder + "v.bin"));
    // Only a staging file of pid 1 carries this name, and NameInUse still reports it taken.
    EXPECT_TRUE(platform::NameInUse(folder + "v.cue"));
    // Neither w.bin nor any staging file of it exists, so the name is free.
    EXPECT_FALSE(platform::NameInUse(folder + "w.bin"));
}

// PlaceStagedNew must refuse an existing target with EEXIST and leave both contents as they were.
// ReplaceWithStaged overwrites the target. Each successful call removes the staging file.
TEST(StagedFile, PlacingNewNeverReplacesReplacingDoes) {
    platform::PrivateTempFolder tmp;
    ASSERT_TRUE(tmp.Ok());
    const std::string target = tmp.Path() + "disc.iso";
    const std::string staging = platform::StagingPathFor(target);
    testfiles::WriteAll(target, "someone else's");
    testfiles::WriteAll(staging, "ours");
    EXPECT_FALSE(platform::PlaceStagedNew(staging, target));
    // errno is read straight after the failing call, before another call could change it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testfiles::ReadAll(target), "someone else's");
    EXPECT_TRUE(platform::ReplaceWithStaged(staging, target));
    EXPECT_EQ(testfiles::ReadAll(target), "ours");
    EXPECT_FALSE(fs::exists(staging));

    testfiles::WriteAll(staging, "new");
    // The target is removed so the second PlaceStagedNew finds the name free.
    fs::remove(target);
    EXPECT_TRUE(platform::PlaceStagedNew(staging, target));
    EXPECT_EQ(testfiles::ReadAll(target), "new");
    EXPECT_FALSE(fs::exists(staging));
}

} // namespace
