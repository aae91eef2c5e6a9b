// Writing a file under a temporary name beside its target and moving it into place only once it
// is complete, so that a failed, stopped or killed writer never leaves a partial file under the
// target's name. The temporary names carry the writer's process id: the next writer tells the
// leftovers of a killed one from files that are still being written.
#pragma once

#include <string>
#include <vector>

namespace platform {

extern const char kStagingPrefix[]; // ".pellam-part-"

// "<folder>/.pellam-part-<pid>-<name>" for the target "<folder>/<name>".
std::string StagingPathFor(const std::string& target);

// The file `path` leads to through symbolic links (it need not exist); empty for a loop.
std::string FollowLinks(std::string path);

// Removes the staging files in `folder` whose writing process has ended.
void RemoveStaleStagingFiles(const std::string& folder);

// True when `target` exists (as anything) or is being written under a staging name.
bool NameInUse(const std::string& target);

// Moves a complete staging file over `target`, replacing what is there. False (errno set) when
// it could not; the staging file then stays.
bool ReplaceWithStaged(const std::string& staging, const std::string& target);

// Moves a complete staging file to `target` only when nothing of that name exists; false with
// errno EEXIST when the name is taken (nothing is replaced).
bool PlaceStagedNew(const std::string& staging, const std::string& target);

// Holds exclusive locks on the folders of a set of files while they are moved into place, so
// that two writers that move sets of files into the same names never interleave their sets.
class FolderLocks {
  public:
    explicit FolderLocks(const std::vector<std::string>& files);
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

  private:
    std::vector<int> fds_;
};

} // namespace platform
