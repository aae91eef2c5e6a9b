#include "vcd_outputs.h"

#include "platform/staged_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

CVcdOutputFiles::~CVcdOutputFiles() {
    Discard();
}

std::string CVcdOutputFiles::Stage(const std::string& target) {
    // Through links, so that the user's link keeps leading to the new image.
    std::string real = platform::FollowLinks(target);
    if (real.empty()) return target; // a loop: the open says why
    struct stat st {};
    const bool exists = ::stat(real.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return target;
    // A file the user made read-only is not replaced, whoever runs the build.
    if (exists &&
        ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(real.c_str(), W_OK) != 0)) {
        log_.Error("file `%s' is read-only -- it is not replaced", target.c_str());
        return {};
    }
    for (const Staged& s : staged_)
        if (s.target == real) return s.temp;
    staged_.push_back({platform::StagingPathFor(real), real});
    return staged_.back().temp;
}

bool CVcdOutputFiles::Commit() {
    std::vector<std::string> targets;
    for (const Staged& s : staged_)
        targets.push_back(s.target);
    platform::FolderLocks locks(targets);
    bool ok = true;
    // The cue sheet or TOC is staged first and so appears last, when its images are in place.
    while (ok && !staged_.empty()) {
        const Staged s = staged_.back();
        if (!platform::ReplaceWithStaged(s.temp, s.target)) {
            log_.Error("could not move the image file into place: `%s': %s", s.target.c_str(),
                       std::strerror(errno));
            ok = false;
            break;
        }
        staged_.pop_back();
    }
    Discard();
    return ok;
}

void CVcdOutputFiles::Discard() {
    for (const Staged& s : staged_)
        ::unlink(s.temp.c_str());
    staged_.clear();
}

void CVcdOutputFiles::RemoveLeftovers(const std::string& target) {
    const std::string real = platform::FollowLinks(target);
    platform::RemoveStaleStagingFiles(FolderOf(real.empty() ? target : real));
}
