/*
 * Implements the buffered stream for every file the builder reads or writes. The constructor
 * validates the mode and path, and every public call opens the file on first use through Open,
 * which keeps isOpen_ and position_. The virtual Do* methods do the stdio work, so sink subclasses
 * can replace them. position_ is the stream's own record of the file offset: Seek skips the system
 * call when it already matches, and a short read puts the file back to it. Writes to regular files
 * are handed to the disk in 8 MiB stretches, and outputs can be staged under another name through
 * the object set by SetOutputs before the first open.
 */
#include "vcd_stream.h"

#include "support/regular_file.h"
#include "support/scope_guard.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stream's file time is the modification time, or the status change time when the modification
// time is zero.
std::int64_t StatTime(const struct stat& st) {
    return st.st_mtime != 0 ? static_cast<std::int64_t>(st.st_mtime)
                            : static_cast<std::int64_t>(st.st_ctime);
}

} // namespace

// Any mode other than read or write becomes invalid, which Check logs and DoOpen refuses. A null
// path is stored as empty, which both accept as a stream with no file, so its reads and writes
// return 0.
CVcdStream::CVcdStream(CVcdLog& log, const char* path, int mode)
    : mode_(mode == VCD_STREAM_READ || mode == VCD_STREAM_WRITE ? mode : VCD_STREAM_INVALID),
      path_(path ? path : ""), buffer_(new char[kBufferSize]()), log_(log) {
    Check();
}

CVcdStream::~CVcdStream() {
    Close();
}

// The flag is ignored here; subclasses that hold image data override this.
void CVcdStream::Release(int) {
    Close();
}

int CVcdStream::Check() {
    if (mode_ == VCD_STREAM_INVALID) {
        log_.Error("program error: CVcdStream has been wrongly initialized - aborting!");
        return 0;
    }
    if (path_.empty()) return 1;
    struct stat st;
    // Only an input has to exist, and its time is taken now; for an output, an existing non-empty
    // file only draws a warning.
    if (mode_ == VCD_STREAM_READ) {
        if (::stat(path_.c_str(), &st) != 0) {
            log_.Error("could not stat() file `%s': %s", path_.c_str(), std::strerror(errno));
            return 0;
        }
        fileTime_ = StatTime(st);
    } else if (::stat(path_.c_str(), &st) == 0 && st.st_size > 0) {
        log_.Warn("file '%s' exist already, will get overwritten!", path_.c_str());
    }
    return 1;
}

int CVcdStream::Open() {
    // Seek, Read, Write and GetSize all call this first, so the file is opened lazily by the first
    // of them, and later calls return at once.
    if (isOpen_) return 0;
    if (DoOpen() != 0) {
        log_.Error("could not open %sput stream <%s>", mode_ == VCD_STREAM_READ ? "in" : "out",
                   path_.c_str());
        return 1;
    }
    // A fresh open starts at offset 0, which matches a file just opened or truncated.
    isOpen_ = true;
    position_ = 0;
    return 0;
}

int CVcdStream::DoOpen() {
    if (mode_ == VCD_STREAM_INVALID) return 1;
    if (path_.empty()) return 0;
    bool writing = mode_ == VCD_STREAM_WRITE;
    // Lock before truncating, so that a file another stream still reads or writes is refused
    // intact rather than emptied.
    // An input that is a pipe or a device is refused before it can block the build.
    std::string refusal;
    // An output that is a pipe without a reader fails at once instead of waiting for one.
    const std::string openPath = writing && outputs_ ? outputs_->Stage(path_) : path_;
    // With outputs set, the file is opened under the name Stage returns, and an empty name refuses
    // the open.
    if (openPath.empty()) return 1;
    // There is no O_TRUNC here, because truncation waits until the lock below is held; input goes
    // through OpenRegularFile, which fills `refusal`.
    int fd = writing ? ::open(openPath.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666)
                     : support::OpenRegularFile(path_, &refusal);
    if (fd < 0) {
        // EINVAL is taken as OpenRegularFile's refusal of the kind of file, whose reason is
        // logged; other errors only get Open's generic message.
        if (!writing && errno == EINVAL) log_.Error("%s: %s", path_.c_str(), refusal.c_str());
        return 1;
    }
    // Until the stream owns it.
    support::ScopeGuard closeFd([fd] { ::close(fd); });
    // The open succeeded, so the descriptor goes back to blocking I/O for the writes.
    if (writing) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Devices and pipes can be neither truncated nor meaningfully locked; "wb" leaves them be.
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // LOCK_NB makes a held lock fail the open at once. Readers share the lock, while a writer
    // excludes readers and other writers. The guard closes fd on this early return.
    if (regular && (::flock(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 ||
                    (writing && ::ftruncate(fd, 0) != 0)))
        return 1;
    // From here the FILE owns the descriptor, so the guard is dismissed only after fdopen has
    // succeeded.
    file_ = ::fdopen(fd, writing ? "wb" : "rb");
    if (!file_) return 1;
    closeFd.Dismiss();
    // Full buffering in the stream's own buffer means at most kBufferSize bytes are held back in
    // stdio, which StartWriteback relies on.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
    regularFile_ = regular;
    writebackFrom_ = 0;
    if (regular && !writing) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

int CVcdStream::Close() {
    if (!isOpen_) return 0;
    // position_ is reset even when closing failed, so a later call reopens from offset 0.
    int result = DoClose();
    isOpen_ = false;
    position_ = 0;
    return result;
}

int CVcdStream::DoClose() {
    if (!file_) return 0;
    int rc = std::fclose(file_);
    file_ = nullptr;
    if (rc != 0) {
        log_.Error("fclose (): %s", std::strerror(errno));
        return 1;
    }
    return 0;
}

std::int64_t CVcdStream::Seek(std::int64_t offset) {
    if (Open() != 0) return 0;
    if (offset != position_) {
        std::int64_t old = position_;
        std::int64_t got = DoSeek(offset);
        if (got != offset) {
            log_.Error("unable to reposition Stream to the new location, %ld",
                       static_cast<long>(offset));
            return 0;
        }
        position_ = got;
        log_.Debug("had to reposition Stream from %ld to %ld!", static_cast<long>(old),
                   static_cast<long>(offset));
    }
    return position_;
}

std::int64_t CVcdStream::DoSeek(std::int64_t offset) {
    if (!file_ || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        log_.Error("fseek (): %s", file_ ? std::strerror(errno) : "no file");
        // Returning the old position lets Seek see a mismatch with the requested offset.
        return position_;
    }
    return offset;
}

std::int64_t CVcdStream::Read(void* buffer, std::int64_t length) {
    if (Open() != 0) return 0;
    std::int64_t got = DoRead(buffer, length);
    // DoRead returns all of `length` or 0, so position_ advances only for complete reads.
    position_ += got;
    return got;
}

std::int64_t CVcdStream::DoRead(void* buffer, std::int64_t length) {
    if (!file_ || length <= 0) return 0;
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), file_);
    if (static_cast<std::int64_t>(got) == length) return length;
    if (std::feof(file_)) {
        log_.Debug("fread (): EOF encountered");
    } else if (std::ferror(file_)) {
        log_.Error("fread (): %s", std::strerror(errno));
    } else {
        log_.Debug("fread (): short read and no EOF?!?");
    }
    // Clearing the EOF and error flags lets later reads at other offsets go on.
    std::clearerr(file_);
    // A short read counts as nothing read: put the file back where the stream believes it is.
    fseeko(file_, static_cast<off_t>(position_), SEEK_SET);
    return 0;
}

std::int64_t CVcdStream::Write(const void* buffer, std::int64_t length) {
    if (Open() != 0) return 0;
    std::int64_t put = DoWrite(buffer, length);
    position_ += put;
    return put;
}

std::int64_t CVcdStream::DoWrite(const void* buffer, std::int64_t length) {
    if (!file_ || length <= 0) return 0;
    std::size_t put = std::fwrite(buffer, 1, static_cast<std::size_t>(length), file_);
    if (static_cast<std::int64_t>(put) != length) log_.Error("fwrite (): %s", std::strerror(errno));
    StartWriteback(position_ + static_cast<std::int64_t>(put));
    return static_cast<std::int64_t>(put);
}

// An image is hundreds of megabytes written once: hand each finished stretch to the disk while
// the build goes on, instead of leaving it all dirty in memory for the final flush.
void CVcdStream::StartWriteback(std::int64_t end) {
    constexpr std::int64_t kStretch = 8 << 20;
    if (!regularFile_) return;
    // A write ending below the last hand-off, after a Seek back, restarts the stretch at 0.
    if (end < writebackFrom_) writebackFrom_ = 0; // the writer went back
    if (end - writebackFrom_ < kStretch) return;
    // Only what stdio has passed to the kernel can be written back.
    std::int64_t done = end - static_cast<std::int64_t>(kBufferSize);
    if (done <= writebackFrom_) return;
    ::sync_file_range(::fileno(file_), writebackFrom_, done - writebackFrom_,
                      SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = done;
}

std::int64_t CVcdStream::GetSize() {
    std::int64_t size = -1;
    if (Open() != 0 || DoStat(&size) != 0) {
        log_.Error("Unable to _STAT file <%s>...", path_.c_str());
        return -1;
    }
    return size;
}

int CVcdStream::DoStat(std::int64_t* size) {
    struct stat st;
    if (!file_) return 1;
    // Buffered output counts too.
    if (mode_ == VCD_STREAM_WRITE) std::fflush(file_);
    if (::fstat(::fileno(file_), &st) != 0) return 1;
    *size = static_cast<std::int64_t>(st.st_size);
    // GetSize also refreshes the file time from the open file.
    fileTime_ = StatTime(st);
    return 0;
}

int CVcdStream::Printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int put = VPrintf(format, args, nullptr);
    va_end(args);
    return put;
}

int CVcdStream::VPrintf(const char* format, std::va_list args, int* formatted) {
    char text[4096];
    // vsnprintf reports the full length the text would need, so any value of 4096 or more means it
    // was cut off, and it is refused rather than written truncated.
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (formatted) *formatted = n;
    if (n < 0 || n > 4095) {
        log_.Error("vsnprintf() returned %d", n);
        return -1;
    }
    std::int64_t put = Write(text, n);
    // A write of zero bytes counts as failure, so an empty text also returns -1.
    if (put == 0) return -1;
    return static_cast<int>(put);
}

void CVcdStream::ReplacePath(const char* path) {
    Close();
    path_ = path ? path : "";
    // Check runs as on construction, so a read path's time is taken again and an existing output
    // is warned about.
    Check();
}
