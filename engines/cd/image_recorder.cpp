/*
 * Records a disc image described by a cue sheet into a folder of numbered files, or runs through
 * its reads without writing anything. PlanImageRecording checks the sheet, creates the target
 * folder, and reserves a free numbered set of names by creating an empty staging file for the
 * sheet and for each image. RecordImage then copies each source into its staging file, with
 * progress and abort checks, and calls finalize. It then writes the renamed sheet and places the
 * staged files at their targets, sheet last. DropImageRecording removes a plan's staging files;
 * RecordImage calls it on each of its failures. SimulateImageRecording reads the same sources with
 * the same progress and abort handling.
 */
#include "engines/cd/image_recorder.h"

#include "engines/cd/cd_error_codes.h"
#include "engines/cd/cue_sheet.h"
#include "platform/staged_file.h"
#include "support/fd_io.h"
#include "support/regular_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engines {

const char kCdBurnAbortedText[] = "The burn was aborted.";

namespace {

// About a hundredth of the image per step, so that progress moves and an abort is seen soon.
constexpr std::uint64_t kMinChunk = 64 << 10;
// Chunks run from 64 KiB to 4 MiB. A 700 MB image would get 7 MB per step, cut to 4 MiB; a 1 MB
// image gets 10 KB, raised to 64 KiB.
constexpr std::uint64_t kMaxChunk = 4 << 20;
// Names are tried with numbers 1 through 9999. After that the plan fails as a folder error.
constexpr int kMaxNumber = 9999;

// Owns one descriptor and closes it when leaving scope. Copying is deleted, so no descriptor is
// ever closed twice.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool MakeFolders(const std::string& path) {
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Each prefix ending before a slash is created, then the full path. "/home/u/discs"
        // creates "/home", then "/home/u", then "/home/u/discs". An existing folder (EEXIST) is
        // accepted.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    // The final path must be a writable directory. A plain file standing at that path fails here
    // even though mkdir reported EEXIST.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
}

// The chunk of one copy step and the percent reporting of a copy of `total` bytes.
class CopyProgress {
  public:
    CopyProgress(std::uint64_t total, const std::function<void(float)>& progress)
        : total_(total), progress_(progress) {}
    static std::size_t Chunk(std::uint64_t total) {
        std::uint64_t chunk = total / 100;
        if (chunk < kMinChunk) chunk = kMinChunk;
        if (chunk > kMaxChunk) chunk = kMaxChunk;
        return static_cast<std::size_t>(chunk);
    }
    void Add(std::uint64_t bytes) {
        done_ += bytes;
        // An empty total counts as 100 percent at the first Add.
        float percent = total_ == 0 ? 100.0f
                                    : static_cast<float>(100.0 * static_cast<double>(done_) /
                                                         static_cast<double>(total_));
        if (percent > 100.0f) percent = 100.0f;
        // reported_ starts at -1, so the first Add always reports. After that, only a rise in
        // percent is reported.
        if (percent > reported_) {
            reported_ = percent;
            progress_(percent);
        }
    }
    void End() {
        // Ensures 100 is reported exactly once more at the end, even if rounding or an empty
        // source stopped short of it.
        if (reported_ < 100.0f) progress_(100.0f);
    }

  private:
    std::uint64_t total_;
    // Only a reference is stored, so the function must outlive this object. Both users pass their
    // own parameter, which lives for the whole call.
    const std::function<void(float)>& progress_;
    std::uint64_t done_ = 0;
    float reported_ = -1;
};

std::string Failure(const char* what, const std::string& path) {
    // errno is read here, so this must be called right after the failing call. An example result:
    // "Cannot read /d/a.bin: No such file or directory."
    return std::string(what) + " " + path + ": " + std::strerror(errno) + ".";
}

} // namespace

std::string CdDiscsFolder() {
    std::string home;
    // The home folder comes from HOME, else from the password entry, else "/tmp".
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) home = "/tmp";
    // Trailing slashes are stripped so the joined path has no doubled slash; a lone "/" is kept.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home + "/Pellam/discs";
}

std::string DiscFileStem(const std::string& label) {
    std::string stem;
    for (char c : label) {
        // The stem is at most 64 characters. Any character outside letters, digits, '-', '_' and
        // '.' becomes '_', so "My Trip!" gives "My_Trip_".
        if (stem.size() == 64) break;
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
        stem += keep ? c : '_';
    }
    // No hidden files, no "." or "..".
    if (!stem.empty() && stem[0] == '.') stem[0] = '_';
    // An empty stem, or the label "BS_NDEF", falls back to "VideoCD".
    if (stem.empty() || label == "BS_NDEF") stem = "VideoCD";
    return stem;
}

std::int32_t PlanImageRecording(const std::string& cuePath, const std::string& folder,
                                const std::string& label, ImageRecording& plan) {
    plan = ImageRecording{};
    CueImage image;
    if (!LoadCueImage(cuePath, image)) return kCdErrBadCue;
    const CueSheet& sheet = image.sheet;
    plan.sheet = sheet;
    for (const std::string& source : image.files) {
        const std::optional<std::uint64_t> size = support::RegularFileSize(source);
        // Unlike LoadCueImage, which counts a missing file as 0 bytes, every named image here must
        // be a readable regular file, or the plan fails as a bad cue.
        if (!size || !support::IsRegularFile(source, R_OK)) return kCdErrBadCue;
        plan.sources.push_back(source);
        plan.totalBytes += *size;
    }
    if (!MakeFolders(folder)) return kCdErrDiscsFolder;
    // Leftover staging files are removed only once the folder is known to exist and be writable.
    platform::RemoveStaleStagingFiles(folder);

    const std::string stem = DiscFileStem(label);
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::string base = stem + "-" + std::to_string(n);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < plan.sources.size(); ++i)
            names.push_back(base + (i == 0 ? "" : "-" + std::to_string(i + 1)) + ".bin");
        std::vector<std::string> wanted{folder + "/" + base + ".cue"};
        for (const std::string& name : names)
            wanted.push_back(folder + "/" + name);

        std::vector<std::string> made;
        bool taken = false;
        for (const std::string& path : wanted) {
            if (platform::NameInUse(path)) {
                taken = true;
                break;
            }
            const std::string staging = platform::StagingPathFor(path);
            // O_EXCL makes the staging file a reservation, so two recordings that pick the same
            // number cannot both obtain it.
            int fd = open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                // EEXIST means the number is taken, so the next number is tried. Any other error
                // removes what this number reserved and fails.
                taken = errno == EEXIST;
                if (!taken) {
                    for (const std::string& m : made)
                        unlink(m.c_str());
                    return kCdErrDiscsFolder;
                }
                break;
            }
            close(fd);
            made.push_back(staging);
        }
        if (taken) {
            // The files reserved under a taken number are removed before the next number is tried,
            // so no stray reservation is left.
            for (const std::string& m : made)
                unlink(m.c_str());
            continue;
        }
        plan.cueTarget = wanted[0];
        plan.targets.assign(wanted.begin() + 1, wanted.end());
        plan.cueStaged = made[0];
        plan.staged.assign(made.begin() + 1, made.end());
        // The sheet is rewritten with bare names. These resolve against the sheet's own folder,
        // where the images are placed.
        plan.cueText = RenameCueFiles(sheet, names);
        return 0;
    }
    return kCdErrDiscsFolder;
}

std::string SimulateImageRecording(const std::string& cuePath, const std::atomic<bool>& abort,
                                   const std::function<void(float)>& progress,
                                   const std::function<void()>& finalize) {
    CueImage image;
    if (!LoadCueImage(cuePath, image)) return Failure("Cannot read", cuePath);
    std::vector<char> buffer(CopyProgress::Chunk(image.bytes));
    CopyProgress counted(image.bytes, progress);
    for (const std::string& source : image.files) {
        Fd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.get() < 0) return Failure("Cannot read", source);
        for (;;) {
            // Abort is checked before every read, so an abort is seen within one chunk.
            if (abort) return kCdBurnAbortedText;
            ssize_t n = read(in.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Failure("Cannot read", source);
            if (n == 0) break;
            counted.Add(static_cast<std::uint64_t>(n));
        }
    }
    counted.End();
    if (abort) return kCdBurnAbortedText;
    finalize();
    return {};
}

void DropImageRecording(const ImageRecording& plan) {
    for (const std::string& path : plan.staged)
        unlink(path.c_str());
    if (!plan.cueStaged.empty()) unlink(plan.cueStaged.c_str());
}

std::string RecordImage(const ImageRecording& plan, const std::atomic<bool>& abort,
                        const std::function<void(float)>& progress,
                        const std::function<void()>& finalize) {
    auto fail = [&](std::string reason) {
        DropImageRecording(plan);
        return reason;
    };
    std::vector<char> buffer(CopyProgress::Chunk(plan.totalBytes));
    CopyProgress copied(plan.totalBytes, progress);
    // The loop is bounded by both lists, so a plan with fewer staged files than sources copies
    // only the paired ones.
    for (std::size_t i = 0; i < plan.sources.size() && i < plan.staged.size(); ++i) {
        Fd in(open(plan.sources[i].c_str(), O_RDONLY | O_CLOEXEC));
        if (in.get() < 0) return fail(Failure("Cannot read", plan.sources[i]));
        // The reserved staging file is opened without O_CREAT; it must still exist from the plan.
        Fd out(open(plan.staged[i].c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (out.get() < 0) return fail(Failure("Cannot write", plan.staged[i]));
        for (;;) {
            if (abort) return fail(kCdBurnAbortedText);
            ssize_t n = read(in.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(Failure("Cannot read", plan.sources[i]));
            if (n == 0) break;
            if (!support::WriteAllBytes(out.get(), buffer.data(), static_cast<std::size_t>(n)))
                return fail(Failure("Cannot write", plan.staged[i]));
            copied.Add(static_cast<std::uint64_t>(n));
        }
        // Each image is flushed to disk before the sheet is written.
        if (fsync(out.get()) != 0) return fail(Failure("Cannot write", plan.staged[i]));
    }
    copied.End();
    if (abort) return fail(kCdBurnAbortedText);

    // finalize runs after every image is copied and before the sheet is written.
    finalize();
    {
        Fd cue(open(plan.cueStaged.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (cue.get() < 0 ||
            !support::WriteAllBytes(cue.get(), plan.cueText.data(), plan.cueText.size()) ||
            fsync(cue.get()) != 0)
            return fail(Failure("Cannot write", plan.cueTarget));
    }
    // The sheet last: a disc is there once its sheet is.
    std::vector<std::string> from = plan.staged, to = plan.targets;
    from.push_back(plan.cueStaged);
    to.push_back(plan.cueTarget);
    platform::FolderLocks locks(to);
    for (std::size_t i = 0; i < from.size(); ++i) {
        // On a failed placement, the targets already placed by this call are removed. fail then
        // drops the remaining staging files.
        if (platform::PlaceStagedNew(from[i], to[i])) continue;
        std::string reason = Failure("Cannot write", to[i]);
        for (std::size_t k = 0; k < i; ++k)
            unlink(to[k].c_str()); // placed by this recording a moment ago
        return fail(reason);
    }
    return {};
}

} // namespace engines
