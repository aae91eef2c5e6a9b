/*
 * Parses MPEG program stream headers with a BitReader bounded by the caller's length.
 * FindStartCode locates 00 00 01 prefixes, the pack and PES parsers tell MPEG-1 from MPEG-2 by
 * their leading bits, and the sequence and audio parsers check a fixed length before reading. Time
 * stamps all go through ReadTimeStamp, whose zero marker bits add to each header's missingMarkers.
 * Every parser clears its output first.
 */
#include "ps_layer.h"

#include <cstring>

namespace ps {

namespace {

constexpr std::size_t kPackHeaderV1Length = 12;
constexpr std::size_t kPackHeaderV2Length = 14; // before its stuffing bytes
constexpr unsigned kPackV1Bits = 0x2;           // 0010
constexpr std::uint8_t kStuffingByte = 0xFF;
constexpr std::uint8_t kNoStampsByte = 0x0F;
constexpr unsigned kPesV2Form = 0x2;     // the top two bits of an MPEG-2 PES header
constexpr unsigned kStdBufferBits = 0x1; // 01: an MPEG-1 STD buffer size follows
constexpr unsigned kPtsFlag = 0x2;       // of the MPEG-2 PTS/DTS flags and the MPEG-1 code
constexpr unsigned kPtsDtsFlags = 0x3;
constexpr std::size_t kPtsBytes = 5;
constexpr std::size_t kPesV2FixedLength = 3; // flags and header data length

} // namespace

std::size_t FindStartCode(const std::uint8_t* data, std::size_t pos, std::size_t len) {
    // Fewer than four bytes hold no start code. The search starts at the 01 of a prefix at `pos`,
    // and memchr stops one byte short of len so that a hit leaves room for the code byte. For 00
    // 00 01 B3 at 0 with len 4, it scans byte 2 only and returns 0.
    if (len < kStartCodeLength) return len;
    // memchr finds the 01 bytes, which are rare in coded picture data.
    std::size_t from = pos + 2; // where the 01 of a prefix at `pos` would be
    while (from <= len - 2) {
        const void* hit = std::memchr(data + from, 1, len - 1 - from);
        if (!hit) break;
        std::size_t q = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
        // q is at least pos + 2, so both looks back stay in range; a 01 without two zeros before
        // it moves the search one byte past it.
        if (data[q - 1] == 0 && data[q - 2] == 0) return q - 2;
        from = q + 1;
    }
    return len;
}

std::uint64_t ReadTimeStamp(BitReader& r, int& missingMarkers) {
    std::uint64_t v = static_cast<std::uint64_t>(r.Read(3)) << 30;
    ReadMarker(r, missingMarkers);
    v |= static_cast<std::uint64_t>(r.Read(15)) << 15;
    ReadMarker(r, missingMarkers);
    v |= r.Read(15);
    ReadMarker(r, missingMarkers);
    return v;
}

Parse ParsePackHeader(const std::uint8_t* p, std::size_t len, PackHeader& h) {
    h = PackHeader{};
    if (len <= kStartCodeLength) return Parse::Truncated;
    BitReader r(p, len, kStartCodeLength * 8);
    PackHeader got;
    got.versionBits = r.Peek(4);
    // 0010 is MPEG-1 and a top pair of 01 is MPEG-2; anything else is Unknown, with only
    // versionBits kept.
    if (got.versionBits == kPackV1Bits) {
        got.version = 1;
        r.Skip(4);
        got.scr = ReadTimeStamp(r, got.missingMarkers);
        ReadMarker(r, got.missingMarkers);
        got.muxRate = r.Read(22);
        ReadMarker(r, got.missingMarkers);
        got.length = kPackHeaderV1Length;
    } else if ((got.versionBits >> 2) == 1) {
        got.version = 2;
        r.Skip(2);
        const std::uint64_t base = ReadTimeStamp(r, got.missingMarkers);
        const std::uint32_t extension = r.Read(9);
        ReadMarker(r, got.missingMarkers);
        got.muxRate = r.Read(22);
        ReadMarker(r, got.missingMarkers);
        ReadMarker(r, got.missingMarkers);
        r.Skip(5);
        const std::uint32_t stuffing = r.Read(3);
        // The 90 kHz base scaled to 27 MHz ticks plus the extension: base 1 with extension 5 gives
        // 305.
        got.scr = base * 300 + extension;
        // Three stuffing bytes make a 17-byte header; when that passes len the result is
        // Truncated.
        got.length = kPackHeaderV2Length + stuffing;
    } else {
        h.versionBits = got.versionBits;
        return Parse::Unknown;
    }
    if (r.overrun() || got.length > len) return Parse::Truncated;
    h = got;
    return Parse::Ok;
}

Parse ParsePesHeader(const std::uint8_t* body, std::size_t len, PesHeader& h) {
    h = PesHeader{};
    BitReader r(body, len);
    // A first byte of 10xxxxxx is the MPEG-2 form: a flags byte is skipped, then come two PTS/DTS
    // flag bits, six more flag bits and the header data length.
    if (r.Peek(2) == kPesV2Form) {
        h.version = 2;
        r.Skip(8);
        h.ptsDtsFlags = r.Read(2);
        r.Skip(6);
        h.headerDataLength = r.Read(8);
        // A header data length of 5 puts the payload at offset 8, even when that lies past len.
        h.payloadOffset = h.headerDataLength + kPesV2FixedLength;
        // Flags 10 give a PTS and 11 give a PTS and a DTS, each after a 4-bit prefix, and a stamp
        // is kept only if all its bits were read.
        if (h.ptsDtsFlags == kPtsFlag || h.ptsDtsFlags == kPtsDtsFlags) {
            r.Skip(4);
            h.pts = ReadTimeStamp(r, h.missingMarkers);
            h.hasPts = !r.overrun();
            if (h.ptsDtsFlags == kPtsDtsFlags) {
                r.Skip(4);
                h.dts = ReadTimeStamp(r, h.missingMarkers);
                h.hasDts = !r.overrun();
            }
        }
    } else {
        h.version = 1;
        // The 0xFF stuffing is counted, never past len, and the reader restarts after it.
        while (h.stuffing < len && body[h.stuffing] == kStuffingByte)
            ++h.stuffing;
        r = BitReader(body, len, h.stuffing * 8);
        if (r.Peek(2) == kStdBufferBits) r.Skip(16);
        const std::size_t codeAt = r.BitPosition() / 8;
        if (codeAt < len) h.codeByte = body[codeAt];
        const std::uint32_t code = r.Read(4);
        // Code 0 is the no-stamps byte, whose low half is skipped; 2 and 3 are the stamp prefixes
        // themselves. Without stuffing or an STD field, the payload starts at 1, 5 or 10.
        if (code == 0) {
            r.Skip(4);
        } else if (code == kPtsFlag || code == kPtsDtsFlags) {
            h.pts = ReadTimeStamp(r, h.missingMarkers);
            h.hasPts = !r.overrun();
            if (code == kPtsDtsFlags) {
                r.Skip(4);
                h.dts = ReadTimeStamp(r, h.missingMarkers);
                h.hasDts = !r.overrun();
            }
        } else {
            return Parse::Unknown;
        }
        h.payloadOffset = r.BitPosition() / 8;
    }
    // A stamp cut short by the end may hold partial bits, so it is zeroed.
    if (!h.hasPts) h.pts = 0;
    if (!h.hasDts) h.dts = 0;
    return r.overrun() ? Parse::Truncated : Parse::Ok;
}

// The MPEG-2 form is judged from lengths alone. The MPEG-1 form must have parsed Ok, so its code
// is 0, 2 or 3, and code 0 passes only as the whole byte 0x0F, not 0x00.
bool IsStrictPesHeader(Parse result, const PesHeader& h, std::size_t len) {
    if (h.version == 2)
        return len >= kPesV2FixedLength && h.payloadOffset <= len &&
               ((h.ptsDtsFlags & kPtsFlag) == 0 || h.headerDataLength >= kPtsBytes);
    return result == Parse::Ok && h.stuffing <= kMaxPesStuffing &&
           ((h.codeByte >> 4) != 0 || h.codeByte == kNoStampsByte);
}

namespace {

void ReadPictureFormat(BitReader& r, SequenceHeader& h) {
    h.width = r.Read(12);
    h.height = r.Read(12);
    h.aspectCode = r.Read(4);
    h.frameRateCode = r.Read(4);
}

} // namespace

bool ParsePictureFormat(const std::uint8_t* p, std::size_t len, SequenceHeader& h) {
    h = SequenceHeader{};
    if (len < kPictureFormatLength) return false;
    BitReader r(p, len);
    ReadPictureFormat(r, h);
    return true;
}

bool ParseSequenceHeader(const std::uint8_t* p, std::size_t len, SequenceHeader& h) {
    h = SequenceHeader{};
    // The reads take 62 bits, inside the 8 checked bytes, so they never run past the end.
    if (len < kSequenceHeaderLength) return false;
    BitReader r(p, len);
    ReadPictureFormat(r, h);
    h.bitRate = r.Read(18);
    ReadMarker(r, h.missingMarkers);
    h.vbvBuffer = r.Read(10);
    h.constrained = r.ReadBit() != 0;
    return true;
}

bool AudioFrameHeader::Valid() const {
    return versionCode != 1 && layerCode != 0 && bitRateIndex != 15 && rateCode != 3;
}

int AudioFrameHeader::SamplingRate() const {
    // By version (MPEG-1, MPEG-2, MPEG-2.5), then rate code.
    static constexpr int kRates[3][4] = {
        {44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};
    const int version = Version();
    // Version 25 picks the third row. The mask keeps the index in range, and code 3 reads the 0
    // column.
    return kRates[version == 1 ? 0 : version == 2 ? 1 : 2][rateCode & 3];
}

bool ParseAudioFrameHeader(const std::uint8_t* p, std::size_t len, AudioFrameHeader& h) {
    h = AudioFrameHeader{};
    if (len < kAudioFrameHeaderLength || !IsAudioFrameSync(p, len)) return false;
    BitReader r(p, len, 11);
    h.versionCode = r.Read(2);
    h.layerCode = r.Read(2);
    r.Skip(1); // protection
    h.bitRateIndex = r.Read(4);
    h.rateCode = r.Read(2);
    r.Skip(2); // padding, private
    h.mode = r.Read(2);
    return true;
}

} // namespace ps
