/*
 * Scans an MPEG program stream file once and then hands out its packs one by one as sector
 * payloads. Scan walks the file pack by pack through ParsePacket, gathers the stream facts and one
 * list of access points for each video stream, and keeps them in info_. GetPacket parses again
 * from a remembered byte position and carries the time stamp unwrapping state between calls, so
 * ascending requests read the file only once. On request it rewrites a pack's SVCD scan
 * information with offsets to nearby access points taken from the scan's lists, so Scan has to run
 * before GetPacket.
 */
#include "mpeg_source.h"

#include "support/bcd_msf.h"
#include "support/cd_geometry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Used as the starting count of reported scan information problems whenever that information is
// going to be rewritten anyway.
constexpr std::uint32_t kScanWarningsSilenced = 9;
// Scan information points at most this many seconds backward and forward.
constexpr double kScanReach = 10.0;

// A pack number as a disc time, minutes:seconds:frames in BCD with the top bit of seconds and
// frames set, as SVCD scan information stores it.
void PutScanOffset(std::uint8_t* field, std::uint32_t packetNo) {
    support::LbaToMsf(packetNo, field);
    // Two BCD digits hold no more minutes than 99.
    if (packetNo / support::kSectorsPerMinute > 99) field[0] = support::ToBcd(99);
    // The flag bits are set after the conversion and the clamp, so neither of them can overwrite
    // the flags.
    field[1] |= 0x80;
    field[2] |= 0x80;
}

// Three 0xFF bytes are written when there is no previous or next access point.
void PutNoScanOffset(std::uint8_t* field) {
    std::memset(field, 0xFF, 3);
}

// Time of a pack without PTS, from the access points around it. With no access point before the
// pack there is no base: it takes the time of the stream's first access point, or 0 without any.
double InterpolateTime(const std::vector<ApsEntry>& aps, std::uint32_t packetNo) {
    // After the loop, base is the last entry before the pack and last is the first entry at or
    // after it (or the final entry). before is the entry just before last, and the slope comes
    // from before and last. Example: entries at packs 10, 20 and 30 with times 1.0, 2.0 and 3.0,
    // and packetNo 25, give base 20, slope (3.0-2.0)/(30-20)=0.1 and a time of 2.0+0.1*5=2.5. Past
    // the final entry, the slope of the last two entries extrapolates.
    const ApsEntry* base = nullptr;
    const ApsEntry* before = nullptr;
    const ApsEntry* last = nullptr;
    for (const ApsEntry& e : aps) {
        before = last;
        last = &e;
        if (e.packetNo >= packetNo) break;
        base = &e;
    }
    if (!base) return aps.empty() ? 0.0 : aps.front().timestamp;
    double slope = 0;
    // With a single entry before the pack and none after it, or with equal pack numbers, the slope
    // stays 0 and the base time is returned unchanged.
    if (before && last->packetNo != before->packetNo)
        slope = (last->timestamp - before->timestamp) /
                (static_cast<double>(last->packetNo) - static_cast<double>(before->packetNo));
    return base->timestamp +
           slope * (static_cast<double>(packetNo) - static_cast<double>(base->packetNo));
}

} // namespace

CVcdMpegSource::CVcdMpegSource(CVcdLog& log, const char* path)
    : CVcdStream(log, path, VCD_STREAM_READ) {}

int CVcdMpegSource::Scan(bool strictAps, bool fixScanInfo, const char* itemId) {
    // scanned_ is also set after a failed or cancelled scan, so a second call returns 0 without
    // reading anything.
    if (scanned_) {
        log_.Debug("already scanned... not rescanning");
        return 0;
    }
    Seek(0);
    const std::int64_t length = GetSize();
    if (length < 0) return 1;

    MpegScanContext ctx;
    // The existing scan information is replaced later, so there is no need to report its problems.
    if (fixScanInfo) ctx.stream.scanDataWarnings = kScanWarningsSilenced;
    VcdScanProgress report{itemId, 0, 0, length};
    log_.OnScanProgress(&report);

    std::uint8_t buffer[kMpegPackSize];
    std::int64_t pos = 0;
    std::int64_t lastReport = 0;
    std::uint32_t packetNo = 0;
    std::int64_t padBytes = 0;
    std::uint32_t unaligned = 0;
    bool failed = false;
    bool cancelled = false;
    while (pos < length) {
        if (log_.Cancelled()) {
            cancelled = true;
            break;
        }
        std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kMpegPackSize), length - pos));
        // Zeroing first means a short final chunk is parsed with zero bytes after its data.
        std::memset(buffer, 0, sizeof buffer);
        if (Read(buffer, static_cast<std::int64_t>(want)) != static_cast<std::int64_t>(want)) {
            failed = true;
            break;
        }
        // parsePes is true so that access points and scan information inside payloads are found.
        std::size_t packLength = ParsePacket(buffer, want, true, ctx, log_);
        if (packLength == 0) {
            // If the first pack fails, the whole file is invalid and Scan returns 1. If a later
            // pack fails, the scan only ends there: the packs before it are kept and Scan still
            // returns 0.
            if (packetNo == 0) {
                log_.Error("input mpeg stream has been deemed invalid -- aborting");
                failed = true;
            } else {
                log_.Warn("bad packet at packet #%d (stream byte offset %lld) -- remaining %lld "
                          "bytes of stream will be ignored",
                          static_cast<int>(packetNo), static_cast<long long>(pos),
                          static_cast<long long>(length - pos));
            }
            break;
        }
        // Example: a 1,000,000-byte file reports each time the position has moved more than 10,000
        // bytes. A file under 100 bytes reports after every pack.
        if (pos - lastReport > length / 100) {
            report.packets = static_cast<std::int32_t>(packetNo);
            report.position = pos;
            log_.OnScanProgress(&report);
            lastReport = pos;
        }

        const MpegPacketInfo& pkt = ctx.packet;
        // With strictAps, only access points that begin with a sequence header are kept; otherwise
        // packs with only a GOP or an I-picture count too. Each entry goes into the list of the
        // video stream the parser named and records the pack number and the access point's PTS.
        bool sequenceAps = pkt.aps == APS_SGI || pkt.aps == APS_ASGI;
        if (sequenceAps || (!strictAps && (pkt.aps == APS_I || pkt.aps == APS_GI)))
            ctx.stream.video[pkt.apsIndex].apsList.push_back({packetNo, pkt.apsPts});

        pos += static_cast<std::int64_t>(packLength);
        ++packetNo;
        // A pack shorter than the chunk read means the next pack starts inside the buffer. The
        // file is seeked back to pos, and the gap up to a full sector is counted as padding: a
        // 2000-byte pack adds kMpegPackSize-2000 bytes. If the seek fails, the scan ends without
        // an error.
        if (packLength != want) {
            padBytes += static_cast<std::int64_t>(kMpegPackSize - packLength);
            if (unaligned == 0)
                log_.Warn("mpeg stream will be padded on the fly -- hope that's ok for you!");
            ++unaligned;
            Seek(pos);
            if (position() != pos) break;
        }
    }

    // Whatever was gathered is stored before the result is chosen, so it is kept even on failure
    // or cancel.
    Close();
    info_ = std::move(ctx.stream);
    scanned_ = true;
    if (failed) return 1;
    if (cancelled) return -1;

    report.packets = static_cast<std::int32_t>(packetNo);
    report.position = pos;
    log_.OnScanProgress(&report);
    info_.playingTime = info_.maxPts - info_.minPts;
    if (info_.minPts != 0)
        log_.Debug("pts start offset %f (max pts = %f)", info_.minPts, info_.maxPts);
    log_.Debug("playing time %f", info_.playingTime);

    if (info_.version == MPEG_VERSION_2 && info_.scanData == 0)
        log_.Warn("mpeg stream contained no scan information (user data).");

    // Access point times become relative to the smallest PTS, which matches the pts GetPacket
    // returns and the time RewriteScanInfo computes.
    for (MpegVideoInfo& v : info_.video)
        for (ApsEntry& e : v.apsList)
            e.timestamp -= info_.minPts;

    if (unaligned > 0)
        log_.Warn("autopadding requires to insert additional %lld zero bytes into MPEG stream (due "
                  "to %d unaligned packets of %d total)",
                  static_cast<long long>(padBytes), static_cast<int>(unaligned),
                  static_cast<int>(info_.packets));
    return 0;
}

int CVcdMpegSource::GetPacket(std::uint32_t packetNo, std::uint8_t* buffer,
                              MpegPacketInfo* packetInfo, bool fixScanInfo) {
    if (!buffer || packetNo >= info_.packets) {
        log_.Error("invalid argument");
        return -1;
    }
    // A pack behind the read position can only be reached by starting again at byte 0, with the
    // unwrapping reference reset.
    if (packetNo < readPacketNo_) {
        log_.Warn("rewinding mpeg stream...");
        readPosition_ = 0;
        readPacketNo_ = 0;
        readPtsReference_ = false;
    }

    // Each call uses a fresh context, seeded with minPts and the unwrapping state of the last pack
    // handed out, so later time stamps are unwrapped relative to that one.
    MpegScanContext ctx;
    ctx.stream.seenPts = true;
    ctx.stream.minPts = info_.minPts;
    ctx.stream.ptsReference = readPtsReference_;
    ctx.stream.lastPtsTicks = readLastPtsTicks_;
    ctx.stream.scanDataWarnings = kScanWarningsSilenced;
    // The length is taken once per pass through the file, not once per pack.
    if (readPacketNo_ == 0 || readLength_ < 0) readLength_ = GetSize();
    const std::int64_t length = readLength_;
    if (length < 0) return -1;
    Seek(readPosition_);
    if (position() != readPosition_) return -1;

    std::uint8_t pack[kMpegPackSize];
    std::int64_t pos = readPosition_;
    std::uint32_t no = readPacketNo_;
    while (pos < length) {
        std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kMpegPackSize), length - pos));
        std::memset(pack, 0, sizeof pack);
        if (Read(pack, static_cast<std::int64_t>(want)) != static_cast<std::int64_t>(want))
            return -1;
        // Every pack from the read position up to the wanted one is parsed, which keeps the time
        // stamp state in step with the file. Payloads are looked into only when scan information
        // is to be rewritten, because only that needs the record offsets.
        std::size_t packLength = ParsePacket(pack, want, fixScanInfo, ctx, log_);
        if (packLength == 0) break; // the file no longer holds what the scan saw
        // The saved position and time stamp state let the next ascending request resume right
        // after this pack.
        if (no == packetNo) {
            readPosition_ = pos + static_cast<std::int64_t>(packLength);
            readPacketNo_ = packetNo + 1;
            readPtsReference_ = ctx.stream.ptsReference;
            readLastPtsTicks_ = ctx.stream.lastPtsTicks;
            // The rewrite happens in the local copy before it is copied out, and only for MPEG-2
            // streams.
            if (fixScanInfo && ctx.packet.HasScanInfo() && info_.version == MPEG_VERSION_2)
                RewriteScanInfo(packetNo, pack, ctx.packet);
            // The output always fills kMpegPackSize bytes, so a short pack arrives zero padded.
            std::memset(buffer, 0, kMpegPackSize);
            std::memcpy(buffer, pack, packLength);
            if (packetInfo) {
                *packetInfo = ctx.packet;
                if (packetInfo->hasPts) packetInfo->pts -= info_.minPts;
            }
            return 0;
        }
        pos += static_cast<std::int64_t>(packLength);
        ++no;
        // This is the same seek back to the next pack's start that Scan does for packs shorter
        // than the chunk read.
        if (packLength != want) {
            Seek(pos);
            if (position() != pos) return -1;
        }
    }
    // Reached when the file ends or stops parsing before packetNo, for example when its contents
    // no longer match the scan.
    log_.Error("shouldn't be reached...");
    return -1;
}

void CVcdMpegSource::RewriteScanInfo(std::uint32_t packetNo, std::uint8_t* pack,
                                     const MpegPacketInfo& packet) const {
    // When a pack carries several video streams, stream 2 wins over stream 1, and both win over
    // stream 0.
    int stream = packet.video[2] ? 2 : packet.video[1] ? 1 : 0;
    const std::vector<ApsEntry>& aps = info_.video[stream].apsList;
    // Both this time and the list's timestamps are seconds relative to the smallest PTS.
    double time = packet.hasPts ? packet.pts - info_.minPts : InterpolateTime(aps, packetNo);

    bool hasPrevious = false, hasNext = false, hasBackward = false;
    // The list is walked in pack order. previous ends as the last access point before the pack and
    // next as the first one after it. backward is the earliest point before the pack less than
    // kScanReach seconds back, and forward is the last point after it less than kScanReach seconds
    // ahead; each stays at packetNo itself when no point qualifies. Example: a pack at 30.0 s with
    // earlier points at 15, 22 and 28 s gets previous at 28 s and backward at 22 s.
    std::uint32_t previous = 0, next = 0, backward = packetNo, forward = packetNo;
    for (const ApsEntry& e : aps) {
        // The pack's own access point is never taken as its own neighbour.
        if (e.packetNo == packetNo) continue;
        if (e.packetNo < packetNo) {
            previous = e.packetNo;
            hasPrevious = true;
            if (!hasBackward && time - e.timestamp < kScanReach) {
                backward = e.packetNo;
                hasBackward = true;
            }
        } else {
            if (!hasNext) {
                next = e.packetNo;
                hasNext = true;
            }
            if (e.timestamp - time < kScanReach) forward = e.packetNo;
        }
    }

    // The offsets depend on the pack only, so every picture of the pack gets the same ones.
    for (int i = 0; i < packet.scanInfoCount; ++i) {
        // Within the 14-byte record, the four 3-byte offsets start at bytes 2, 5, 8 and 11, and
        // the first two bytes are left as they are. Backward and forward are always written, at
        // worst pointing at the pack itself.
        std::uint8_t* tag = pack + packet.scanInfoOffsets[i];
        if (hasPrevious)
            PutScanOffset(tag + 2, previous);
        else
            PutNoScanOffset(tag + 2);
        if (hasNext)
            PutScanOffset(tag + 5, next);
        else
            PutNoScanOffset(tag + 5);
        PutScanOffset(tag + 8, backward);
        PutScanOffset(tag + 11, forward);
    }
}
