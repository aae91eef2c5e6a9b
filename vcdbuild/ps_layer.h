// The MPEG program stream layer: start codes, pack headers (MPEG-1 and MPEG-2), PES headers in
// both forms, time stamps, the video sequence header and the MPEG audio frame header. The image
// builder's pack parser, the
// compatibility check's reader and the demultiplexer all read streams through it. Every parser
// takes a pointer and a length, reads nothing past the length and never fills a field from bytes
// that are not there: a header cut off by the end is reported as such.
#pragma once

#include "bit_reader.h"

#include <cstddef>
#include <cstdint>

namespace ps {

// Start codes: the 32-bit words 0x000001xx.
inline constexpr std::uint32_t kPictureStart = 0x00000100;
inline constexpr std::uint32_t kUserDataStart = 0x000001B2;
inline constexpr std::uint32_t kSequenceStart = 0x000001B3;
inline constexpr std::uint32_t kExtensionStart = 0x000001B5;
inline constexpr std::uint32_t kGopStart = 0x000001B8;
inline constexpr std::uint32_t kProgramEnd = 0x000001B9;
inline constexpr std::uint32_t kPackStart = 0x000001BA;
inline constexpr std::uint32_t kSystemHeaderStart = 0x000001BB;
inline constexpr std::uint32_t kPrivateStream1 = 0x000001BD;
inline constexpr std::uint32_t kPaddingStart = 0x000001BE;

// Stream ids: the last byte of a packet's start code.
inline constexpr std::uint8_t kSystemHeaderId = 0xBB;
inline constexpr std::uint8_t kPrivateStream1Id = 0xBD;
inline constexpr std::uint8_t kPaddingId = 0xBE;
inline constexpr std::uint8_t kAudioId = 0xC0; // MPEG audio 0xC0..0xDF
inline constexpr std::uint8_t kVideoId = 0xE0; // video 0xE0..0xEF
inline constexpr std::uint8_t kLastStreamId = 0xEF;

inline constexpr std::size_t kStartCodeLength = 4;
inline constexpr std::size_t kPacketPrefixLength = 6; // start code and 16-bit packet length
inline constexpr double kClockRate = 90000.0;         // time stamps count at 90 kHz
// A time stamp wraps after 2^33 ticks (about 26.5 hours).
inline constexpr std::int64_t kTimeStampPeriod = std::int64_t{1} << 33;
// At most this many 0xFF bytes stuff an MPEG-1 PES header.
inline constexpr std::size_t kMaxPesStuffing = 16;
// The sequence header's fields after its start code: the picture format (size, aspect and frame
// rate codes) alone, and all of them through the constrained flag.
inline constexpr std::size_t kPictureFormatLength = 4;
inline constexpr std::size_t kSequenceHeaderLength = 8;

// Whether the four bytes at `p` (of `len`) are the start code `code`.
inline bool IsStartCode(const std::uint8_t* p, std::size_t len, std::uint32_t code) {
    return len >= kStartCodeLength && LoadBE32(p) == code;
}

// The position of the first 00 00 01 prefix at or after `pos` that has a whole start code
// before `len`, or `len` when there is none.
std::size_t FindStartCode(const std::uint8_t* data, std::size_t pos, std::size_t len);

enum class Parse {
    Ok,
    Truncated, // the header runs past the bytes given
    Unknown,   // a pack header of neither version, an MPEG-1 PES header of no known form
};

// Reads one marker bit; a 0 read from real bytes counts in `missing`.
inline void ReadMarker(BitReader& r, int& missing) {
    if (!r.ReadBit() && !r.overrun()) ++missing;
}
// A 33-bit time stamp after its 4-bit prefix: 3 bits, marker, 15 bits, marker, 15 bits, marker.
std::uint64_t ReadTimeStamp(BitReader& r, int& missingMarkers);

struct PackHeader {
    int version = 0;           // 1 or 2
    unsigned versionBits = 0;  // the four bits after the start code
    std::uint64_t scr = 0;     // MPEG-1: the 33-bit value; MPEG-2: base * 300 + extension
    std::uint32_t muxRate = 0; // in units of 50 bytes a second, as written
    std::size_t length = 0;    // start code, fields and stuffing
    int missingMarkers = 0;
};

// The pack header whose start code is at `p`. Unknown leaves only versionBits set; Truncated
// (also when the stuffing runs past `len`) leaves everything zero.
Parse ParsePackHeader(const std::uint8_t* p, std::size_t len, PackHeader& h);

struct PesHeader {
    int version = 0;                  // the form: 1 or 2
    std::size_t stuffing = 0;         // MPEG-1 0xFF bytes before the fields
    std::uint8_t codeByte = 0;        // MPEG-1: the byte whose top four bits say what follows
    unsigned ptsDtsFlags = 0;         // MPEG-2
    std::size_t headerDataLength = 0; // MPEG-2
    bool hasPts = false;
    bool hasDts = false;
    std::uint64_t pts = 0; // 90 kHz ticks
    std::uint64_t dts = 0;
    std::size_t payloadOffset = 0; // from the start of `body`; may lie past its end
    int missingMarkers = 0;
};

// The PES header at the start of a packet body (the bytes after the packet length field). The
// time stamps read from real bytes are kept also when a later field is Truncated.
Parse ParsePesHeader(const std::uint8_t* body, std::size_t len, PesHeader& h);

// Whether a header parsed from a body of `len` bytes keeps the rules a demultiplexer needs: its
// payload starts inside the body, an MPEG-2 PTS lies inside the header data, and an MPEG-1 header
// has at most 16 stuffing bytes and marks a header without stamps with the byte 0x0F.
bool IsStrictPesHeader(Parse result, const PesHeader& h, std::size_t len);

struct SequenceHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned aspectCode = 0;
    unsigned frameRateCode = 0;
    std::uint32_t bitRate = 0;   // in units of 400 bit/s
    std::uint32_t vbvBuffer = 0; // in units of 16 kbit
    bool constrained = false;
    int missingMarkers = 0;
};

// The sequence header fields at `p`, just after its start code; false when they run past `len`.
bool ParseSequenceHeader(const std::uint8_t* p, std::size_t len, SequenceHeader& h);
// Only its picture format (width, height, aspect and frame rate codes), for readers that need no
// more; false when those run past `len`.
bool ParsePictureFormat(const std::uint8_t* p, std::size_t len, SequenceHeader& h);

// The MPEG audio frame header: the 11-bit sync, then the fields as coded.
inline constexpr std::size_t kAudioFrameHeaderLength = 4;
struct AudioFrameHeader {
    unsigned versionCode = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    unsigned layerCode = 0;    // 3 Layer I, 2 Layer II, 1 Layer III, 0 reserved
    unsigned bitRateIndex = 0; // 15 is not allowed
    unsigned rateCode = 0;     // 3 is reserved
    unsigned mode = 0;         // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel

    // Whether no field holds a reserved or forbidden value.
    bool Valid() const;
    int Version() const { return versionCode == 3 ? 1 : versionCode == 2 ? 2 : 25; }
    int Layer() const { return layerCode == 0 ? 0 : 4 - static_cast<int>(layerCode); }
    // In Hz; 0 for the reserved code.
    int SamplingRate() const;
};

// Whether the bytes at `p` (of `len`) begin with the audio frame sync.
inline bool IsAudioFrameSync(const std::uint8_t* p, std::size_t len) {
    return len >= 2 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
}
// The frame header at `p`; false when there is no sync there or the header runs past `len`.
bool ParseAudioFrameHeader(const std::uint8_t* p, std::size_t len, AudioFrameHeader& h);

} // namespace ps
