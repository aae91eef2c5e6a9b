/*
 * ProgramStreamReader reads the file through a sliding buffer: Ensure refills it on demand,
 * dropping bytes already consumed and moving fileBase_ so position() stays a file offset. Open
 * accepts only a non-empty regular file whose first four bytes are a pack start code, and
 * otherwise names what the file looks like. Next skips program end codes and stray bytes to a pack
 * header, then walks packets until something that is not a packet, copies the pack into
 * PsPack::bytes, and only then parses the PES headers. Every failure goes through Fail, which puts
 * the byte offset into error_.
 */
#include "engines/checks/program_stream.h"

#include "support/regular_file.h"
#include "support/string_format.h"
#include "vcdbuild/ps_layer.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace engines {

namespace {

using ps::kPackStart;
using ps::kProgramEnd;
// Each refill reads at least this much, so small Ensure calls do not each cost an fread.
constexpr std::size_t kReadChunk = 256 * 1024;
// Far beyond any real pack (DVD 2048, VCD 2324 bytes); keeps a broken file from growing one pack
// without end.
constexpr std::size_t kMaxPackLength = 4 * 1024 * 1024;
constexpr std::size_t kMaxPackHeaderLength = 14 + 7; // an MPEG-2 header with all its stuffing

// Only these packets are collected. The system header, padding and other ids below kAudioId are
// passed over inside the pack.
bool CarriesElementaryData(std::uint8_t id) {
    return id == ps::kPrivateStream1Id || (id >= ps::kAudioId && id <= ps::kLastStreamId);
}

} // namespace

ProgramStreamReader::~ProgramStreamReader() = default;

bool ProgramStreamReader::Open(const std::string& path) {
    // Pipes and devices are refused before they are opened: reading one could wait forever.
    const int fd = support::OpenRegularFile(path, &error_);
    if (fd < 0) return false;
    // If fdopen fails, the descriptor is still ours and is closed here. After it succeeds, file_
    // owns the descriptor, so the later failures leave closing to file_.
    file_.reset(::fdopen(fd, "rb"));
    if (!file_) {
        ::close(fd);
        error_ = "The file cannot be opened.";
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error_ = "The file cannot be read.";
        return false;
    }
    size_ = static_cast<std::int64_t>(st.st_size);
    if (size_ == 0) {
        error_ = "The file is empty.";
        return false;
    }
    // Ensure sets readError_ only on an I/O error, so a false result without it means the file has
    // fewer than four bytes.
    if (!Ensure(4)) {
        error_ = readError_ ? "The file cannot be read."
                            : "The file is too short to be an MPEG program stream.";
        return false;
    }
    const std::uint8_t* p = At(0);
    std::uint32_t code = LoadBE32(p);
    if (code == kPackStart) return true;
    // The tests go in this order: RIFF, a video sequence header, an MPEG audio frame sync (0xFF,
    // then the top three bits of the next byte set), and last a pack start further in. That start
    // is always above 0, since byte 0 was already ruled out.
    if (std::memcmp(p, "RIFF", 4) == 0)
        error_ = "The file is a RIFF file (such as a VideoCD .dat), not a plain MPEG program "
                 "stream.";
    else if (code == ps::kSequenceStart)
        error_ = "The file is an elementary video stream, not a program stream with video and "
                 "audio.";
    else if (p[0] == 0xFF && (p[1] & 0xE0) == 0xE0)
        error_ = "The file is an elementary audio stream, not a program stream with video and "
                 "audio.";
    else if (const std::int64_t first = FirstPackWithin(kMaxPackLength); first > 0)
        Fail("The file does not start with an MPEG pack: its first pack header is at byte %lld.",
             first);
    else
        error_ = "The file is not an MPEG program stream.";
    return false;
}

// Scans one byte at a time without moving pos_, stopping early at the end of the file. The bytes
// it reads stay in the buffer.
std::int64_t ProgramStreamReader::FirstPackWithin(std::size_t limit) {
    for (std::size_t i = 0; i < limit && Ensure(i + 4); ++i)
        if (LoadBE32(At(i)) == kPackStart) return static_cast<std::int64_t>(i);
    return -1;
}

// Erasing the consumed prefix moves the data, so any pointer taken from At() before a call may be
// stale after it. For example, with pos_ 100, 150 bytes buffered and n 200, the buffer keeps 50
// bytes, fileBase_ grows by 100, and the loop reads until 200 are there. Once readError_ is set,
// no further read is tried.
bool ProgramStreamReader::Ensure(std::size_t n) {
    if (buffer_.size() - pos_ >= n) return true;
    if (!file_ || readError_) return false;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
    fileBase_ += static_cast<std::int64_t>(pos_);
    pos_ = 0;
    while (buffer_.size() < n) {
        std::size_t old = buffer_.size();
        buffer_.resize(old + std::max(n - old, kReadChunk));
        std::size_t got = std::fread(buffer_.data() + old, 1, buffer_.size() - old, file_.get());
        buffer_.resize(old + got);
        if (got == 0) {
            readError_ = std::ferror(file_.get()) != 0;
            return false;
        }
    }
    return true;
}

// Always returns false, so callers can write `return Fail(...)`.
bool ProgramStreamReader::Fail(const char* format, long long offset) {
    error_ = support::StringPrintf(format, offset);
    return false;
}

// Moves one byte at a time and counts only non-zero bytes, so zero stuffing between packs does not
// add to skippedBytes. When no start code is left, the last few bytes are consumed as well, so
// pos_ ends at the end of the buffer.
bool ProgramStreamReader::Resync() {
    while (Ensure(4)) {
        if (LoadBE32(At(0)) == kPackStart) return true;
        if (*At(0) != 0) ++skipped_;
        ++pos_;
    }
    for (; pos_ < buffer_.size(); ++pos_)
        if (buffer_[pos_] != 0) ++skipped_;
    return false;
}

PsResult ProgramStreamReader::Next(PsPack& pack) {
    pack.bytes.clear();
    pack.packets.clear();
    pack.programEnd = false;
    pack.version = 0;

    for (;;) {
        if (!Ensure(4)) {
            if (readError_) {
                Fail("The file cannot be read at byte %lld.", position());
                return PsResult::Error;
            }
            Resync(); // counts a non-zero tail
            return PsResult::End;
        }
        std::uint32_t code = LoadBE32(At(0));
        if (code == kPackStart) break;
        if (code == kProgramEnd) {
            pos_ += 4; // streams put one after another may each end with it
            continue;
        }
        // When Resync succeeds, the loop runs again and finds the pack start code at pos_.
        if (!Resync()) return PsResult::End;
    }

    pack.offset = position();
    // The longest pack header is there unless the file ends first.
    Ensure(kMaxPackHeaderLength);
    ps::PackHeader header;
    switch (ps::ParsePackHeader(At(0), buffer_.size() - pos_, header)) {
    case ps::Parse::Truncated:
        Fail("The file is cut short inside the pack header at byte %lld.", pack.offset);
        return PsResult::Error;
    case ps::Parse::Unknown:
        Fail("The pack header at byte %lld is neither MPEG-1 nor MPEG-2.", pack.offset);
        return PsResult::Error;
    case ps::Parse::Ok:
        break;
    }
    // len is measured from the start of the pack header. Each accepted packet adds its whole
    // length.
    std::size_t len = header.length;
    pack.version = header.version;

    struct Found {
        std::size_t start;
        std::size_t length;
        std::uint8_t id;
    };
    std::vector<Found> found;
    // A failed Ensure means fewer than four bytes remain after len, which ends the pack.
    while (Ensure(len + 4)) {
        if (len > kMaxPackLength) {
            Fail("The pack at byte %lld is far too long.", pack.offset);
            return PsResult::Error;
        }
        std::uint32_t code = LoadBE32(At(len));
        if (code == kPackStart) break;
        if (code == kProgramEnd) {
            pack.programEnd = true;
            len += 4;
            break;
        }
        // Anything other than a 00 00 01 prefix with an id of at least the system header id ends
        // the pack.
        if ((code >> 8) != 1 || (code & 0xFF) < ps::kSystemHeaderId)
            break; // not a packet: the next call resyncs
        if (!Ensure(len + ps::kPacketPrefixLength)) {
            Fail("The file is cut short inside a packet at byte %lld.",
                 pack.offset + static_cast<long long>(len));
            return PsResult::Error;
        }
        // The prefix plus the 16-bit length field, read just after the start code.
        std::size_t packetLength = ps::kPacketPrefixLength + LoadBE16(At(len + 4));
        if (!Ensure(len + packetLength)) {
            if (readError_)
                Fail("The file cannot be read at byte %lld.", position());
            else
                Fail("The file is cut short inside the packet at byte %lld.",
                     pack.offset + static_cast<long long>(len));
            return PsResult::Error;
        }
        std::uint8_t id = static_cast<std::uint8_t>(code & 0xFF);
        // Offsets are stored rather than pointers, because a later Ensure may move the buffer.
        if (CarriesElementaryData(id)) found.push_back({len, packetLength, id});
        len += packetLength;
    }
    // The while condition may have stopped on an I/O error rather than at the end of the file.
    if (readError_) {
        Fail("The file cannot be read at byte %lld.", position());
        return PsResult::Error;
    }
    // A pack header with less than a start code after it at the end of the file ends the stream.
    len = std::min(len, buffer_.size() - pos_);

    pack.bytes.assign(At(0), At(0) + len);
    pos_ += len;
    // PES headers are parsed only after the copy, and their offsets point into pack.bytes. If one
    // is broken, the call fails even though the pack has already been consumed.
    for (const Found& f : found)
        if (!ParsePes(pack, f.start, f.length, f.id)) return PsResult::Error;
    return PsResult::Pack;
}

// Offsets from the PES header count from the start of the packet, and adding `start` makes them
// count from the pack.
bool ProgramStreamReader::ParsePes(PsPack& pack, std::size_t start, std::size_t n,
                                   std::uint8_t id) {
    const std::uint8_t* p = pack.bytes.data() + start;
    const long long at = pack.offset + static_cast<long long>(start);
    PsPacket packet;
    packet.streamId = id;
    const std::uint8_t* body = p + ps::kPacketPrefixLength;
    const std::size_t bodyLength = n - ps::kPacketPrefixLength;
    ps::PesHeader header;
    const ps::Parse result = ps::ParsePesHeader(body, bodyLength, header);
    // A packet whose PES header does not pass IsStrictPesHeader fails the whole pack.
    if (!ps::IsStrictPesHeader(result, header, bodyLength))
        return Fail("The packet at byte %lld is broken.", at);
    packet.hasPts = header.hasPts;
    packet.pts = header.pts;
    const std::size_t i = ps::kPacketPrefixLength + header.payloadOffset;
    packet.payloadOffset = start + i;
    packet.payloadLength = n - i;
    // subStreamId stays -1 when the payload is empty.
    if (id == ps::kPrivateStream1Id && i < n) packet.subStreamId = p[i];
    pack.packets.push_back(packet);
    return true;
}

} // namespace engines
