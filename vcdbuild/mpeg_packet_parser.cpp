/*
 * Scans one pack of an MPEG program stream, records what the pack holds in the per-pack info, and
 * accumulates stream-wide facts. ParsePacket resets the pack info, counts the pack and runs a
 * PackParser. The PackParser checks the pack start code, walks the start codes and passes each
 * packet to the system header, audio, video or private stream 1 parser. PES headers supply the
 * time stamps. The first frame header and the first sequence header of each stream fill that
 * stream's description, and video packets can mark an access point. The return value is the number
 * of bytes used: 0 for a rejected pack, otherwise the whole length, or the offset of a second pack
 * header.
 */
#include "mpeg_packet_parser.h"

#include "bit_reader.h"
#include "ps_layer.h"

#include <cstring>

namespace {

using ps::kAudioId;
using ps::kGopStart;
using ps::kPackStart;
using ps::kPaddingId;
using ps::kPictureStart;
using ps::kPrivateStream1;
using ps::kProgramEnd;
using ps::kSequenceStart;
using ps::kSystemHeaderId;
using ps::kUserDataStart;
using ps::kVideoId;

constexpr std::uint8_t kScanInfoTag = 0x10;
constexpr std::uint8_t kCaptionTag = 0x11;
constexpr std::size_t kScanInfoLength = 14;
// At most this many scan-data problems are reported; 9 then marks the reports as silenced.
constexpr std::uint32_t kScanWarningLimit = 8;
constexpr std::uint32_t kScanWarningsSilenced = 9;

// Named in the order of the four 3-byte fields that follow the tag's two header bytes.
const char* const kScanFieldNames[4] = {"previous_I_offset", "next_I_offset", "backward_I_offset",
                                        "forward_I_offset"};

// Accepts the system header, private stream 1 and padding, plus three audio and three video stream
// ids. Any other start code falls to the "unexpected" branch of Run.
bool IsPacketCode(std::uint32_t code) {
    return code == ps::kSystemHeaderStart || code == kPrivateStream1 || code == ps::kPaddingStart ||
           (code >= 0x000001C0 && code <= 0x000001C2) || (code >= 0x000001E0 && code <= 0x000001E2);
}

// The parse of one pack. Every sub-parser gets a pointer and a length that lie inside the pack
// and reads through a BitReader or after an explicit length check.
class PackParser {
  public:
    // Binds references into ctx.packet and ctx.stream, so ctx must outlive the parser.
    PackParser(const std::uint8_t* pack, std::size_t length, bool parsePes, MpegScanContext& ctx,
               CVcdLog& log)
        : pack_(pack), length_(length), parsePes_(parsePes), pkt_(ctx.packet), st_(ctx.stream),
          log_(log) {}

    std::size_t Run();

  private:
    void LogMissingMarkers(int count) {
        for (int i = 0; i < count; ++i)
            log_.Debug("mpeg: some marker is not set...");
    }

    void SetVersion(MpegVersion v);
    bool PackHeader(std::size_t& pos);
    void MarkStream(std::uint8_t id);
    void SystemHeader(const std::uint8_t* body, std::size_t len);
    int PesHeader(const std::uint8_t* body, std::size_t len);
    void Audio(int index, const std::uint8_t* body, std::size_t len);
    void Video(int index, const std::uint8_t* body, std::size_t len);
    void Sequence(int index, const std::uint8_t* p, std::size_t len);
    void Gop(const std::uint8_t* p, std::size_t len);
    void UserData(const std::uint8_t* p, std::size_t len);
    void ScanInfo(const std::uint8_t* tag, std::size_t tagLength);
    bool MayReportScanProblem();
    void CheckScanOffset(const char* name, const std::uint8_t* field);
    void Subtitle(const std::uint8_t* body, std::size_t len);

    const std::uint8_t* pack_;
    std::size_t length_;
    bool parsePes_;
    MpegPacketInfo& pkt_;
    MpegStreamInfo& st_;
    CVcdLog& log_;
};

// A pack of nothing but zero bytes counts as consumed in full and is flagged zero.
std::size_t PackParser::Run() {
    bool allZero = true;
    for (std::size_t i = 0; i < length_ && allZero; ++i)
        allZero = pack_[i] == 0;
    if (allZero) {
        pkt_.zero = true;
        return length_;
    }

    std::uint8_t head[4] = {};
    // For a pack shorter than 4 bytes, the missing bytes read as zero.
    std::memcpy(head, pack_, length_ < 4 ? length_ : 4);
    std::uint32_t code = LoadBE32(head);
    if (code != kPackStart) {
        log_.Warn("mpeg scan: pack header code (0x%8.8x) expected, but 0x%8.8x found (buflen = %d)",
                  kPackStart, code, static_cast<int>(length_));
        // Undoes the count that ParsePacket added. A count that drops to 0 means the very first
        // pack was rejected, so the hints below try to name the file's real format.
        --st_.packets;
        if (st_.packets == 0) {
            if (code == kSequenceStart)
                log_.Warn("...this looks like a elementary video stream but a multiplexed program "
                          "stream was required.");
            // Twelve leading one bits are the MPEG audio frame sync.
            if ((code & 0xFFF00000u) == 0xFFF00000u)
                log_.Warn("...this looks like a elementary audio stream but a multiplexed program "
                          "stream was required.");
            if (std::memcmp(head, "RIFF", 4) == 0)
                log_.Warn("...this looks like a RIFF header but a plain multiplexed program stream "
                          "was required.");
        } else if (code == kProgramEnd) {
            log_.Warn("...PEM (program end marker) found instead of pack header; should be in last "
                      "4 bytes of pack");
        }
        return 0;
    }

    std::size_t pos = 0;
    while (pos + 4 <= length_) {
        code = LoadBE32(pack_ + pos);
        if (code == 0) {
            // Four zero bytes mean a start code prefix can begin two bytes on at the earliest, so
            // the scan skips 2 bytes. At the last word it skips 4 so the loop ends exactly at the
            // pack's length.
            pos += pos + 4 == length_ ? 4 : 2;
            continue;
        }
        if ((code >> 8) != 1) {
            pos += 1;
            continue;
        }
        if (code == kPictureStart) {
            pos += 3;
        } else if (code == kProgramEnd) {
            pkt_.pem = true;
            pos += 4;
        } else if (code == kPackStart) {
            // A pack header only counts at offset 0. A second one ends this pack, and its offset
            // is returned so the caller can resume there.
            if (pos != 0) return pos;
            if (!PackHeader(pos)) {
                --st_.packets;
                return 0;
            }
        } else if (IsPacketCode(code)) {
            // When the length field itself is cut off, the size is taken as 0. The pack then still
            // fails the check below, because pos + 6 lies beyond the length.
            std::size_t size = pos + 6 <= length_ ? LoadBE16(pack_ + pos + 4) : 0;
            // For example, pos 100, size 2300 and length 2324 give 106 + 2300 > 2324, so the pack
            // is rejected and not counted.
            if (pos + 6 + size > length_) {
                log_.Warn("packet length beyond buffer (pos = %d + size = %d > buflen = %d) -- "
                          "stream may be truncated or packet length > 2324 bytes!",
                          static_cast<int>(pos + 6), static_cast<int>(size),
                          static_cast<int>(length_));
                --st_.packets;
                return 0;
            }
            std::uint8_t id = static_cast<std::uint8_t>(code & 0xFF);
            // Flags are set for every packet id, including padding, whose body is not parsed.
            MarkStream(id);
            const std::uint8_t* body = pack_ + pos + 6;
            if (id == kSystemHeaderId)
                SystemHeader(body, size);
            else if (code == kPrivateStream1)
                Subtitle(body, size);
            else if (id >= kAudioId && id < kAudioId + kMpegAudioStreams)
                Audio(id - kAudioId, body, size);
            else if (id >= kVideoId && id < kVideoId + kMpegVideoStreams)
                Video(id - kVideoId, body, size);
            pos += 6 + size;
        } else {
            log_.Debug("unexpected start code 0x%8.8x", code);
            pos += 4;
        }
    }
    if (pos != length_)
        log_.Debug("pos != buflen (%d != %d)", static_cast<int>(pos), static_cast<int>(length_));
    return length_;
}

void PackParser::SetVersion(MpegVersion v) {
    // The first version seen is kept; a different one later only produces a warning.
    if (st_.version == MPEG_VERSION_UNKNOWN)
        st_.version = v;
    else if (st_.version != v)
        log_.Warn("mixed mpeg versions?");
}

// Steps `pos` past the pack header at the start of the pack; false when the header is cut off
// by the end of the buffer, whose values would be made up.
bool PackParser::PackHeader(std::size_t& pos) {
    ps::PackHeader h;
    switch (ps::ParsePackHeader(pack_, length_, h)) {
    case ps::Parse::Truncated:
        log_.Warn("pack header beyond buffer (buflen = %d) -- stream may be truncated!",
                  static_cast<int>(length_));
        return false;
    case ps::Parse::Unknown:
        log_.Warn("packet not recognized as either version 1 or 2 (%d) -- assuming v1",
                  static_cast<int>(h.versionBits));
        // Only the 4-byte start code is skipped and scanning goes on; no version is recorded.
        pos += ps::kStartCodeLength;
        return true;
    case ps::Parse::Ok:
        break;
    }
    SetVersion(h.version == 1 ? MPEG_VERSION_1 : MPEG_VERSION_2);
    LogMissingMarkers(h.missingMarkers);
    pkt_.scr = h.scr;
    // The mux rate field counts units of 50 bytes per second, so multiplying by 400 gives bits per
    // second.
    pkt_.muxRate = h.muxRate * 400;
    st_.muxRate = h.muxRate * 400;
    pos += h.length;
    return true;
}

void PackParser::MarkStream(std::uint8_t id) {
    if (id == kSystemHeaderId)
        pkt_.systemHeader = true;
    else if (id == kPaddingId)
        pkt_.padding = true;
    else if (id >= kAudioId && id < kAudioId + kMpegAudioStreams)
        pkt_.audio[id - kAudioId] = true;
    else if (id >= kVideoId && id < kVideoId + kMpegVideoStreams)
        pkt_.video[id - kVideoId] = true;
}

void PackParser::SystemHeader(const std::uint8_t* body, std::size_t len) {
    // Each marker is checked only when its byte is present.
    bool markersSet = (len < 1 || (body[0] & 0x80)) && (len < 3 || (body[2] & 0x01)) &&
                      (len < 5 || (body[4] & 0x20));
    if (!markersSet) log_.Debug("mpeg: some marker is not set...");
    // Stream entries start after six header bytes. Each entry begins with a one bit, followed by
    // the 8-bit stream id and 16 bits that are skipped. The loop ends at an entry whose first bit
    // is 0, or at the end of the body.
    BitReader r(body, len, 48);
    while (r.BitsLeft() > 0 && r.Peek(1) == 1) {
        std::uint8_t id = static_cast<std::uint8_t>(r.Read(8));
        if (r.overrun()) break;
        MarkStream(id);
        r.Skip(16);
    }
}

// Returns the offset of the payload within the body, or -1 when no usable header is found.
int PackParser::PesHeader(const std::uint8_t* body, std::size_t len) {
    ps::PesHeader h;
    const ps::Parse result = ps::ParsePesHeader(body, len, h);
    if (result == ps::Parse::Unknown) {
        log_.Error("error in mpeg1 stream");
        return -1;
    }
    LogMissingMarkers(h.missingMarkers);
    // A header cut short by the end of the packet carries no usable time stamp.
    if (result == ps::Parse::Truncated) return -1;
    if (h.hasPts) {
        // The 33-bit stamps wrap after about 26.5 hours: each is taken as the value nearest to
        // the one before, so a stream that crosses the wrap keeps counting up.
        constexpr std::int64_t kPtsPeriod = ps::kTimeStampPeriod;
        std::int64_t ticks = static_cast<std::int64_t>(h.pts);
        if (st_.ptsReference) {
            // For example, with the period P, a last value of P - 10 and a new raw value of 5,
            // last - 5 is far more than P/2, so 5 + P is used.
            while (ticks - st_.lastPtsTicks > kPtsPeriod / 2)
                ticks -= kPtsPeriod;
            while (st_.lastPtsTicks - ticks > kPtsPeriod / 2)
                ticks += kPtsPeriod;
        }
        st_.ptsReference = true;
        st_.lastPtsTicks = ticks;
        double t = static_cast<double>(ticks) / ps::kClockRate;
        pkt_.hasPts = true;
        pkt_.pts = t;
        if (!st_.seenPts) {
            st_.seenPts = true;
            st_.minPts = t;
            st_.maxPts = t;
        } else {
            if (t < st_.minPts) st_.minPts = t;
            if (t > st_.maxPts) st_.maxPts = t;
        }
    }
    const MpegVersion form = h.version == 1 ? MPEG_VERSION_1 : MPEG_VERSION_2;
    if (form != st_.version)
        log_.Warn("pack header mpeg version does not match pes header mpeg version");
    return static_cast<int>(h.payloadOffset);
}

// The PES header is parsed first, so time stamps are collected for every audio packet, even when
// parsePes_ is false or the stream has already been described.
void PackParser::Audio(int index, const std::uint8_t* body, std::size_t len) {
    int payload = PesHeader(body, len);
    MpegAudioInfo& a = st_.audio[index];
    if (payload < 0 || !parsePes_ || a.seen) return;
    // The first sync of MPEG-1 or MPEG-2 decides; MPEG-2.5's shorter sync is passed over.
    for (std::size_t i = static_cast<std::size_t>(payload); i + 1 < len; ++i) {
        if (body[i] != 0xFF || (body[i + 1] & 0xF0) != 0xF0) continue;
        // The stream stays unmarked here, so a later packet of the same stream tries again.
        if (!(body[i + 1] & 0x08)) { // the ID bit
            log_.Debug("non-MPEG1 audio stream header seen");
            return;
        }
        ps::AudioFrameHeader h;
        if (!ps::ParseAudioFrameHeader(body + i, len - i, h)) return;
        a.layer = static_cast<std::uint32_t>(h.Layer());
        // A layer of 0 gives a bit rate of 0 rather than a table lookup.
        a.bitRate = a.layer ? kMpegAudioBitRates[a.layer - 1][h.bitRateIndex] * 1024 : 0;
        a.samplingRate = static_cast<std::uint32_t>(h.SamplingRate());
        a.mode = static_cast<MpegAudioMode>(h.mode + 1);
        a.seen = true;
        return;
    }
}

void PackParser::Video(int index, const std::uint8_t* body, std::size_t len) {
    int payload = PesHeader(body, len);
    if (payload < 0 || !parsePes_) return;
    // Positions just after the start codes; the first of each kind counts.
    std::ptrdiff_t seqPos = -1, gopPos = -1, iPos = -1;
    std::size_t pos = static_cast<std::size_t>(payload);
    // The loop ends once fewer than four bytes remain from the next start code.
    while ((pos = ps::FindStartCode(body, pos, len)) + 4 <= len) {
        std::uint32_t code = LoadBE32(body + pos);
        pos += 4;
        std::size_t rest = len - pos;
        if (code == kPictureStart) {
            // The picture header starts with a 10-bit temporal reference and then the 3-bit coding
            // type, in which 1 is an I-picture.
            BitReader r(body + pos, rest, 10);
            std::uint32_t type = r.Read(3);
            if (!r.overrun() && type == 1 && iPos < 0) iPos = static_cast<std::ptrdiff_t>(pos);
        } else if (code == kUserDataStart) {
            // User data or a GOP header with fewer than four bytes left ends the scan of this
            // packet.
            if (rest < 4) break;
            UserData(body + pos, rest);
        } else if (code == kSequenceStart) {
            Sequence(index, body + pos, rest);
            if (seqPos < 0) seqPos = static_cast<std::ptrdiff_t>(pos);
        } else if (code == kGopStart) {
            if (rest < 4) break;
            Gop(body + pos, rest);
            pkt_.gop = true;
            if (gopPos < 0) gopPos = static_cast<std::ptrdiff_t>(pos);
        }
    }

    // The pack's flags start at NONE; a later video packet of the same pack without an
    // I-picture keeps an access point an earlier one found.
    if (!pkt_.hasPts || iPos < 0 ||
        (st_.version != MPEG_VERSION_1 && st_.version != MPEG_VERSION_2))
        return;
    ApsType type = APS_I;
    // Positions are taken just after each start code. So a sequence header at the very start of
    // the payload gives seqPos = payload + 4, and the pack is marked ASGI. For example, a payload
    // at 12 with the sequence code at 12 gives seqPos 16.
    if (seqPos >= 0 && gopPos > seqPos && iPos > gopPos)
        type = seqPos == payload + 4 ? APS_ASGI : APS_SGI;
    else if (gopPos >= 0 && gopPos < iPos)
        type = APS_GI;
    MpegVideoInfo& v = st_.video[index];
    // An access point whose PTS is earlier than the last one accepted for this stream is dropped,
    // and the pack keeps its earlier flags.
    if (v.lastApsPts > pkt_.pts) {
        log_.Warn("APS' pts seems out of order (actual pts %f, last seen pts %f) -- ignoring this "
                  "aps",
                  pkt_.pts, v.lastApsPts);
        return;
    }
    pkt_.aps = type;
    pkt_.apsPts = pkt_.pts;
    pkt_.apsIndex = index;
    v.lastApsPts = pkt_.pts;
}

void PackParser::Sequence(int index, const std::uint8_t* p, std::size_t len) {
    MpegVideoInfo& v = st_.video[index];
    // Only the first sequence header of each stream is decoded.
    if (v.seen) return;
    ps::SequenceHeader h;
    if (!ps::ParseSequenceHeader(p, len, h)) return;
    LogMissingMarkers(h.missingMarkers);
    v.hsize = h.width;
    v.vsize = h.height;
    v.aspectRatio = kMpegAspectRatios[h.aspectCode];
    v.frameRate = kMpegFrameRates[h.frameRateCode];
    // The bit rate counts units of 400 bits per second, and the VBV buffer counts units of 16384
    // bits.
    v.bitRate = h.bitRate * 400;
    v.vbvSize = h.vbvBuffer * 16384;
    v.constrainedFlag = h.constrained;
    v.seen = true;
}

void PackParser::Gop(const std::uint8_t* p, std::size_t len) {
    // The time code is a drop-frame flag, 5 bits of hours, 6 of minutes, a marker, then 6 bits of
    // seconds and 6 of pictures. That is 25 bits, which fit the four bytes Video guarantees.
    BitReader r(p, len);
    r.Skip(1); // drop frame
    std::uint32_t hours = r.Read(5);
    std::uint32_t minutes = r.Read(6);
    int missingMarkers = 0;
    ps::ReadMarker(r, missingMarkers);
    LogMissingMarkers(missingMarkers);
    std::uint32_t seconds = r.Read(6);
    std::uint32_t pictures = r.Read(6);
    pkt_.gopTimecode[0] = static_cast<std::uint8_t>(hours);
    pkt_.gopTimecode[1] = static_cast<std::uint8_t>(minutes);
    pkt_.gopTimecode[2] = static_cast<std::uint8_t>(seconds);
    pkt_.gopTimecode[3] = static_cast<std::uint8_t>(pictures);
}

void PackParser::UserData(const std::uint8_t* p, std::size_t len) {
    std::size_t off = 0;
    // Each tag's length counts its own two header bytes. A length under 2 could not move past the
    // header, so it ends the scan, as do tag 0 and a tag that runs past the end.
    while (off + 2 < len) {
        std::uint8_t tag = p[off];
        std::size_t tagLength = p[off + 1];
        if (tag == 0 || tagLength < 2 || off + tagLength > len) break;
        if (tag == kCaptionTag)
            log_.Debug("caption data seen -- not supported yet (len = %d)",
                       static_cast<int>(tagLength));
        else if (tag == kScanInfoTag)
            ScanInfo(p + off, tagLength);
        off += tagLength;
    }
}

// Once eight problems have been reported, one notice says so and the rest go unreported.
bool PackParser::MayReportScanProblem() {
    // The increments happen only while reporting is allowed, so the count passes through 8 exactly
    // once and then stays at 9.
    if (st_.scanDataWarnings == kScanWarningLimit) {
        log_.Warn("mpeg user scan data: from now on, scan information data errors will not be "
                  "reported anymore---consider enabling the 'update scan offsets' option, if it is "
                  "not enabled already!");
        st_.scanDataWarnings = kScanWarningsSilenced;
    }
    return st_.scanDataWarnings < kScanWarningsSilenced;
}

void PackParser::ScanInfo(const std::uint8_t* tag, std::size_t tagLength) {
    if (tagLength != kScanInfoLength) {
        if (MayReportScanProblem()) {
            log_.Warn("invalid user scan data length (%d != 14)", static_cast<int>(tagLength));
            ++st_.scanDataWarnings;
        }
        return;
    }
    // The four fields start 2, 5, 8 and 11 bytes into the tag, filling the 14 bytes.
    for (int i = 0; i < 4; ++i)
        if (MayReportScanProblem()) CheckScanOffset(kScanFieldNames[i], tag + 2 + 3 * i);
    // The tag's offset from the start of the pack. Only the first kMpegMaxScanInfo offsets are
    // kept in the list, but scanInfo always holds the latest one.
    pkt_.scanInfo = static_cast<std::int32_t>(tag - pack_);
    if (pkt_.scanInfoCount < kMpegMaxScanInfo)
        pkt_.scanInfoOffsets[pkt_.scanInfoCount++] = static_cast<std::int16_t>(pkt_.scanInfo);
    ++st_.scanData;
}

void PackParser::CheckScanOffset(const char* name, const std::uint8_t* f) {
    // Minute, second and frame are stored in BCD, with the top bit of the second and frame bytes
    // set as markers.
    std::uint8_t m = f[0], s = f[1], fr = f[2];
    if (m == 0xFF && s == 0xFF && fr == 0xFF) return; // no such picture
    char bytes[16];
    if (!(s & 0x80) || !(fr & 0x80)) {
        std::snprintf(bytes, sizeof bytes, "%.2x:%.2x.%.2x", m, s, fr);
        log_.Warn("mpeg user scan data: msb of second or frame field not set for '%s': [%s]", name,
                  bytes);
        ++st_.scanDataWarnings;
        return;
    }
    s &= 0x7F;
    fr &= 0x7F;
    // Once the marker bits are cleared, every nibble must be 0-9. For example, a second byte of
    // 0x5A has a low nibble of 10 and is reported.
    if (m > 0x9F || (s >> 4) > 9 || (fr >> 4) > 9 || (m & 0x0F) > 9 || (s & 0x0F) > 9 ||
        (fr & 0x0F) > 9) {
        std::snprintf(bytes, sizeof bytes, "%.2x:%.2x.%.2x", m, s, fr);
        log_.Warn("mpeg user scan data: one or more BCD fields out of range for '%s': [%s]", name,
                  bytes);
        ++st_.scanDataWarnings;
    }
}

void PackParser::Subtitle(const std::uint8_t* body, std::size_t len) {
    int payload = PesHeader(body, len);
    if (payload < 0 || static_cast<std::size_t>(payload) >= len) return;
    // The first payload byte is the OGT channel, flagged in both the pack and the stream.
    std::uint8_t channel = body[payload];
    if (channel >= kMpegOgtChannels) {
        log_.Warn("OGT channel out of range %d", channel);
        return;
    }
    pkt_.ogt[channel] = true;
    st_.ogt[channel] = true;
}

} // namespace

std::size_t ParsePacket(const std::uint8_t* buffer, std::size_t length, bool parsePes,
                        MpegScanContext& ctx, CVcdLog& log) {
    // The pack info is reset on every call, including calls with an empty buffer.
    ctx.packet = MpegPacketInfo{};
    // Nothing to parse, and nothing to count as a pack.
    if (!buffer || length == 0) return 0;
    // The pack is counted before it is parsed; Run takes the count back when it rejects the pack.
    ++ctx.stream.packets;
    return PackParser(buffer, length, parsePes, ctx, log).Run();
}

// The first matching kind wins: video, then audio, then zero, then OGT. A pack holding only a
// system header or padding is EMPTY, and one with nothing recognized is INVALID.
MpegPacketType GetPacketType(const MpegPacketInfo& p) {
    for (bool v : p.video)
        if (v) return MPEG_PACKET_VIDEO;
    for (bool a : p.audio)
        if (a) return MPEG_PACKET_AUDIO;
    if (p.zero) return MPEG_PACKET_ZERO;
    for (bool o : p.ogt)
        if (o) return MPEG_PACKET_OGT;
    if (p.systemHeader || p.padding) return MPEG_PACKET_EMPTY;
    return MPEG_PACKET_INVALID;
}
