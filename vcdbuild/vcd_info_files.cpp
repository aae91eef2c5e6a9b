/*
 * Builds the fixed-layout information files of a VideoCD or SVCD image into caller-supplied
 * buffers: INFO, ENTRIES, TRACKS.SVD, SEARCH.DAT and SCANDATA.DAT. Each writer has one overload
 * that takes the per-sequence scan results (VcdSequenceFacts) and one that gathers them itself
 * with GetSequenceFacts, so a caller can gather them once and reuse them. CheckInfoLimits tests
 * ahead of writing the same counts the writers need; the writers still clamp and log when a count
 * overflows. Scan points fall every half second of playing time and are filled from video access
 * points by WriteScanPoints, while TimeToMsf and SectorToMsf turn times and sectors into
 * three-byte MSF values.
 */
#include "vcd_info_files.h"

#include "iso9660_text.h"
#include "pbc.h"
#include "sector_encoder.h"
#include "vcd_project.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kModuleName = "InfoFiles";
constexpr double kMaxTrackTime = 6000.0; // 100 minutes, the largest time an MSF can hold
// Bytes of per-sequence PAL flags, one bit per sequence, so only the first 104 sequences can be
// flagged.
constexpr std::uint32_t kPalFlagBytes = 13;
constexpr std::uint32_t kMaxSequences = kVcdMaxSequences;
// The largest value of the 16-bit counts and offsets in SEARCH.DAT and SCANDATA.DAT.
constexpr std::uint32_t kMax16 = 0xFFFF;

// Per-type values written into INFO and ENTRIES.
struct TypeIds {
    const char* infoId;
    std::uint8_t infoVersion;
    std::uint8_t infoProfile;
    std::uint8_t entriesVersion;
};

// Indexed by VcdType.
constexpr TypeIds kTypeIds[] = {
    {nullptr, 0, 0, 0},    {"VIDEO_CD", 1, 0, 1}, {"VIDEO_CD", 1, 1, 1},
    {"VIDEO_CD", 2, 0, 2}, {"SUPERVCD", 1, 0, 1}, {"HQ-VCD  ", 1, 1, 1},
};

// Round-trips the type through its integer form, so a value that VcdTypeFromInt rejects yields
// null instead of an out-of-range index into kTypeIds.
const TypeIds* IdsOf(VcdType type) {
    if (VcdTypeFromInt(ToInt(type)) == VcdType::Invalid) return nullptr;
    return &kTypeIds[ToInt(type)];
}

// An index past the end or a null entry (a sequence without a source) gives a shared
// default-constructed info, so callers may read any index.
const MpegStreamInfo& FactsAt(const VcdSequenceFacts& facts, std::size_t i) {
    static const MpegStreamInfo kNothing;
    return i < facts.size() && facts[i] ? *facts[i] : kNothing;
}

// Rounds up: 10.2 s gives ceil(20.4) = 21 points and 10 s gives 20. Zero, negative and NaN times
// give 0, because !(seconds > 0) holds for them, and huge times saturate at 0xFFFFFFFF instead of
// overflowing the cast.
std::uint32_t HalfSecondPoints(double seconds) {
    if (!(seconds > 0)) return 0;
    // Bogus time stamps can give any length; the limit checks refuse what does not fit.
    const double points = std::ceil(2.0 * seconds);
    return points >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(points);
}

// The absolute sector of pack 0 of a sequence's MPEG data.
std::uint32_t FirstPackSector(const CVcdObj& project, const CMpegSequence& seq) {
    // Adds the ISO area size and the track's front margin to the sequence's relative start.
    return seq.relStart + project.isoSize + project.trackFrontMargin;
}

// Access points of video stream 0, `timeBase` added to their times. A sequence without access
// points offers its first pack at its start, so every point of it lands there.
void AddCandidates(const CVcdObj& project, const CMpegSequence& seq, const MpegStreamInfo& info,
                   double timeBase, std::vector<ScanCandidate>& out) {
    const std::uint32_t first = FirstPackSector(project, seq);
    const auto& aps = info.video[0].apsList;
    if (aps.empty()) {
        out.push_back({timeBase, first});
        return;
    }
    // Access points are taken in list order, and each sector is the first pack's sector plus the
    // point's pack number.
    for (const ApsEntry& e : aps)
        out.push_back({timeBase + e.timestamp, first + e.packetNo});
}

std::uint32_t SegmentUnits(const CVcdObj& project) {
    std::uint32_t units = 0;
    for (const auto& seg : project.segments)
        units += seg->segmentCount;
    return units;
}

// Each sequence counts its own start plus each of its entry points, e.g. two sequences with 3 and
// 0 entries count 5, the number SetEntries writes.
std::uint32_t EntryCount(const CVcdObj& project) {
    std::uint32_t count = 0;
    for (const auto& seq : project.sequences)
        count += 1 + static_cast<std::uint32_t>(seq->entries.Size());
    return count;
}

std::uint32_t TracksLimit(const CVcdObj& project) {
    return project.vcd30TrackSvd ? kTracksVcd30MaxSequences : kTracksMaxSequences;
}

// Decides from video stream 0 alone: a PAL norm counts, and failing that a height of 288 or 576
// lines counts too, with a warning.
bool IsPal(CVcdLog& log, const MpegStreamInfo& info, std::size_t index) {
    const MpegNorm norm = GetNorm(info.video[0]);
    if (norm == MPEG_NORM_PAL || norm == MPEG_NORM_PAL_S) return true;
    const std::uint32_t v = info.video[0].vsize;
    if (v == 288 || v == 576) {
        log.Warn("INFO.{VCD,SVD}: assuming PAL-type resolution for track #%d -- are we creating "
                 "a X(S)VCD?",
                 static_cast<int>(index));
        return true;
    }
    return false;
}

// Writes one content byte per segment unit from offset 56, and units after a segment's first get
// bit 0x20 added. Once kInfoMaxSegmentUnits is reached, the error is logged once and no more bytes
// are written, though later segments still get the content check and its warning.
void WriteSegmentContents(const CVcdObj& project, bool pbc, std::uint8_t* buffer) {
    CVcdLog& log = project.log;
    if (!pbc) log.Warn("segment items available, but no PBC items set! SPIs will be unreachable");
    const bool svcd = project.HasCap(VCD_CAP_SVCD_FILES);
    std::uint32_t units = 0;
    bool full = false;
    for (const auto& seg : project.segments) {
        const std::uint8_t content = GetContentByte(log, seg->info(), svcd, svcd);
        if ((content & 0x1F) == 0)
            log.Warn("segment item '%s' seems contains neither video nor audio", seg->id.c_str());
        for (std::uint32_t u = 0; u < seg->segmentCount && !full; ++u) {
            if (units >= kInfoMaxSegmentUnits) {
                log.Error("INFO: %u segment units do not fit in the file (at most %u)",
                          SegmentUnits(project), kInfoMaxSegmentUnits);
                full = true;
                break;
            }
            buffer[56 + units++] = static_cast<std::uint8_t>(content | (u ? 0x20 : 0));
        }
    }
    // The stored count is the number of bytes actually written, so it never exceeds the table.
    SectorToMsf(project.isoHeadSize, buffer + 48);
    support::StoreBE16(buffer + 54, static_cast<std::uint16_t>(units));
}

// Running sum of playing times, kept below 100 minutes.
double WrapTrackTime(double seconds) {
    // Subtracts whole 100-minute spans, e.g. 5990 s + 20 s = 6010 s becomes 10 s.
    while (seconds >= kMaxTrackTime)
        seconds -= kMaxTrackTime;
    return seconds;
}

// The VCD 3.0 layout uses five bytes per track from offset 11: the running total time, wrapped at
// 100 minutes, then bit 2k of byte 3 for each subtitle channel k present, and flags for audio
// streams 0 and 1 in byte 4.
void SetTracksVcd30(const VcdSequenceFacts& facts, std::uint32_t n, std::uint8_t* buffer) {
    double total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const MpegStreamInfo& info = FactsAt(facts, i);
        std::uint8_t* rec = buffer + 11 + 5 * i;
        total = WrapTrackTime(total + info.playingTime);
        TimeToMsf(total, rec);
        for (int k = 0; k < kMpegOgtChannels; ++k)
            if (info.ogt[k]) rec[3] |= static_cast<std::uint8_t>(1u << (2 * k));
        if (info.audio[0].seen) rec[4] |= 0x02;
        if (info.audio[1].seen) rec[4] |= 0x20;
    }
}

} // namespace

// Holds one entry per sequence in project order; a sequence without a source gets null, which
// FactsAt turns into an empty info.
VcdSequenceFacts GetSequenceFacts(const CVcdObj& project) {
    VcdSequenceFacts facts;
    for (const auto& seq : project.sequences)
        facts.push_back(seq->source ? &seq->info() : nullptr);
    return facts;
}

// Runs every check and logs each failure, so one call reports every limit exceeded; it returns -1
// if any was exceeded, otherwise 0.
int CheckInfoLimits(const CVcdObj& project) {
    CVcdLog& log = project.log;
    int result = 0;
    const auto sequences = static_cast<std::uint32_t>(project.sequences.Size());
    if (sequences > kMaxSequences) {
        log.Error("%u sequence items, but a disc holds at most %u MPEG tracks", sequences,
                  kMaxSequences);
        result = -1;
    }
    if (project.HasCap(VCD_CAP_PBC) && SegmentUnits(project) > kInfoMaxSegmentUnits) {
        log.Error("INFO: %u segment units do not fit in the file (at most %u)",
                  SegmentUnits(project), kInfoMaxSegmentUnits);
        result = -1;
    }
    if (EntryCount(project) > kEntriesMaxCount) {
        log.Error("ENTRIES: %u entries do not fit in the file (at most %u)", EntryCount(project),
                  kEntriesMaxCount);
        result = -1;
    }
    if (project.HasCap(VCD_CAP_SVCD_FILES) && sequences > TracksLimit(project)) {
        log.Error("TRACKS.SVD: %u sequence items do not fit in the file (at most %u)", sequences,
                  TracksLimit(project));
        result = -1;
    }
    if (project.HasCap(VCD_CAP_SVCD_FILES)) {
        // Both files count their points in 16 bits; SCANDATA also finds each sequence's points
        // at a 16-bit offset.
        const VcdSequenceFacts facts = GetSequenceFacts(project);
        const std::uint64_t points = GetScanPointCount(project, facts);
        // Example: three sequences of 10 s, 20.2 s and any length give 3*3 + 3*(20 + 41) = 192,
        // the offset SetScandataDat stores for the last track; the last sequence's own points do
        // not move where its points start.
        std::uint64_t lastOffset = 3ull * sequences;
        for (std::uint32_t i = 0; i + 1 < sequences; ++i)
            lastOffset += 3ull * HalfSecondPoints(FactsAt(facts, i).playingTime);
        // Only one of the two 16-bit errors is reported; the offset is checked only when the count
        // fits.
        if (points > kMax16) {
            log.Error("SEARCH.DAT: %llu scan points do not fit the 16-bit count (at most %u)",
                      static_cast<unsigned long long>(points), static_cast<unsigned>(kMax16));
            result = -1;
        } else if (lastOffset > kMax16) {
            log.Error("SCANDATA.DAT: the scan points of the last track start at byte %llu, "
                      "beyond the 16-bit offset (at most %u)",
                      static_cast<unsigned long long>(lastOffset), static_cast<unsigned>(kMax16));
            result = -1;
        }
    }
    return result;
}

void SetInfo(const CVcdObj& project, std::uint8_t* buffer) {
    SetInfo(project, GetSequenceFacts(project), buffer);
}

// The whole kInfoFileSize buffer is zeroed first, so an invalid type leaves an all-zero file and
// every field left unset reads 0.
void SetInfo(const CVcdObj& project, const VcdSequenceFacts& facts, std::uint8_t* buffer) {
    std::memset(buffer, 0, kInfoFileSize);
    const TypeIds* ids = IdsOf(project.type);
    if (!ids) return;
    CVcdLog& log = project.log;
    std::memcpy(buffer, ids->infoId, 8);
    buffer[8] = ids->infoVersion;
    buffer[9] = ids->infoProfile;
    CopyPadded(log, buffer + 10, project.albumId.c_str(), 16, IsoCharCheck::DCharacters);
    support::StoreBE16(buffer + 26, static_cast<std::uint16_t>(project.volumeCount));
    support::StoreBE16(buffer + 28, static_cast<std::uint16_t>(project.volumeNumber));
    // Without the PBC capability only the id, version, album and volume fields are filled.
    if (!project.HasCap(VCD_CAP_PBC)) return;

    // Sequence i sets bit i % 8 of byte 30 + i / 8, e.g. sequence 9 sets bit 1 of byte 31.
    for (std::size_t i = 0; i < project.sequences.Size() && i < kPalFlagBytes * 8; ++i)
        if (IsPal(log, FactsAt(facts, i), i))
            buffer[30 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));

    const bool pbc = IsPbcInUse(project);
    // Only the low two bits of restriction are kept, moved to bits 1 and 2.
    std::uint8_t status = static_cast<std::uint8_t>((project.restriction & 3) << 1);
    if (project.nextVolumeLid2) status |= 0x20;
    if (project.nextVolumeSequence2) status |= 0x40;
    if (pbc && project.HasCap(VCD_CAP_EXT_PBC)) status |= 0x80;
    buffer[43] = status;
    // The PSD size, the byte at 51 and the item count are filled only when PBC is in use;
    // otherwise they stay 0.
    support::StoreBE32(buffer + 44, pbc ? GetPsdSize(project, false) : 0);
    buffer[51] = pbc ? 8 : 0;
    support::StoreBE16(buffer + 52, static_cast<std::uint16_t>(pbc ? PbcItemCount(project) : 0));

    if (!project.segments.Empty()) WriteSegmentContents(project, pbc, buffer);
}

void SetEntries(const CVcdObj& project, std::uint8_t* buffer) {
    std::memset(buffer, 0, kInfoFileSize);
    const TypeIds* ids = IdsOf(project.type);
    if (!ids) return;
    CVcdLog& log = project.log;
    const char* fileId = "ENTRYVCD";
    // ENTRYSVD is written only for an SVCD project with vcd30EntrySvd set; every other type writes
    // ENTRYVCD.
    if (project.type == VcdType::Svcd && project.vcd30EntrySvd) {
        log.Warn("setting ENTRYSVD signature for *DEPRECATED* VCD 3.0 type SVCD");
        fileId = "ENTRYSVD";
    }
    std::memcpy(buffer, fileId, 8);
    buffer[8] = ids->entriesVersion;

    std::uint32_t count = 0;
    // Sequences are numbered from track 2, and each entry takes four bytes from offset 12: the
    // track in BCD, then the MSF of its sector.
    unsigned track = 2;
    // Returns false, writing nothing, once kEntriesMaxCount entries are stored.
    auto put = [&](std::uint32_t sector) {
        if (count >= kEntriesMaxCount) return false;
        std::uint8_t* p = buffer + 12 + 4 * count++;
        p[0] = support::ToBcd(track);
        SectorToMsf(sector, p + 1);
        return true;
    };
    bool full = false;
    for (const auto& seq : project.sequences) {
        // The sequence's own entry uses relStart + isoSize without the front margin, while its
        // entry points are counted from the first pack through FirstPackSector.
        full = !put(seq->relStart + project.isoSize);
        for (const auto& entry : seq->entries) {
            if (full) break;
            full = !put(FirstPackSector(project, *seq) + entry->packetNo);
        }
        // On overflow the error is logged once and the remaining sequences are skipped; the stored
        // count covers only the entries written.
        if (full) {
            log.Error("ENTRIES: %u entries do not fit in the file (at most %u)",
                      EntryCount(project), kEntriesMaxCount);
            break;
        }
        ++track;
    }
    support::StoreBE16(buffer + 10, static_cast<std::uint16_t>(count));
}

void SetTracksSvd(const CVcdObj& project, std::uint8_t* buffer) {
    SetTracksSvd(project, GetSequenceFacts(project), buffer);
}

void SetTracksSvd(const CVcdObj& project, const VcdSequenceFacts& facts, std::uint8_t* buffer) {
    std::memset(buffer, 0, kInfoFileSize);
    CVcdLog& log = project.log;
    auto n = static_cast<std::uint32_t>(project.sequences.Size());
    if (n > TracksLimit(project)) {
        log.Error("TRACKS.SVD: %u sequence items do not fit in the file (at most %u)", n,
                  TracksLimit(project));
        n = TracksLimit(project);
    }
    std::memcpy(buffer, "TRACKSVD", 8);
    buffer[8] = 1;
    buffer[10] = static_cast<std::uint8_t>(n);
    if (project.vcd30TrackSvd) {
        SetTracksVcd30(facts, n, buffer);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const MpegStreamInfo& info = FactsAt(facts, i);
        std::uint8_t* time = buffer + 11 + 3 * i;
        // Times of 100 minutes or more are written as a fixed clipped value, with a warning,
        // instead of going through TimeToMsf.
        if (info.playingTime >= kMaxTrackTime) {
            log.Warn("SVCD/TRACKS.SVD: playing time value (%d seconds) to great, clipping to 100 "
                     "minutes",
                     static_cast<int>(info.playingTime));
            time[0] = 0x99;
            time[1] = 0x59;
            time[2] = 0x74;
        } else {
            TimeToMsf(info.playingTime, time);
        }
        const int video = GetVideoKind(log, info, true);
        // GetVideoKind returns 3 or 7 only for video stream 0, so this warning fires whenever
        // stream 0 is absent.
        if (video != 3 && video != 7)
            log.Warn("SVCD/TRACKS.SVCD: No MPEG motion video for track #%d?", static_cast<int>(i));
        buffer[11 + 3 * n + i] = static_cast<std::uint8_t>(GetAudioKind(info, true) | (video << 2) |
                                                           (GetSubtitleKind(info, true) << 6));
    }
}

double GetCumulativePlayingTime(const CVcdObj& project, std::uint32_t n) {
    return GetCumulativePlayingTime(project, GetSequenceFacts(project), n);
}

// A request for more sequences than exist is clamped to all of them, with a warning.
double GetCumulativePlayingTime(const CVcdObj& project, const VcdSequenceFacts& facts,
                                std::uint32_t n) {
    const std::size_t size = project.sequences.Size();
    if (n > size) {
        project.log.Warn("internal error in <%s> at function \"GetCumulativePlayingTime\"",
                         kModuleName);
        n = static_cast<std::uint32_t>(size);
    }
    double total = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        total += FactsAt(facts, i).playingTime;
    return total;
}

std::uint32_t GetScanPointCount(const CVcdObj& project) {
    return GetScanPointCount(project, GetSequenceFacts(project));
}

std::uint32_t GetScanPointCount(const CVcdObj& project, const VcdSequenceFacts& facts) {
    const auto n = static_cast<std::uint32_t>(project.sequences.Size());
    return HalfSecondPoints(GetCumulativePlayingTime(project, facts, n));
}

std::uint32_t GetSearchDatSize(const CVcdObj& project) {
    return GetSearchDatSize(project, GetSequenceFacts(project));
}

// 13 header bytes plus three bytes per point; the point count comes from the total playing time,
// not from per-sequence sums.
std::uint32_t GetSearchDatSize(const CVcdObj& project, const VcdSequenceFacts& facts) {
    return 13 + 3 * GetScanPointCount(project, facts);
}

std::uint32_t GetScandataDatSize(const CVcdObj& project) {
    return GetScandataDatSize(project, GetSequenceFacts(project));
}

// Per-sequence rounding can exceed the total: two sequences of 10.2 s need 21 + 21 = 42 points
// here, while SEARCH.DAT counts ceil(40.8) = 41. The size is 18 header bytes, 6 per sequence and 3
// per point.
std::uint32_t GetScandataDatSize(const CVcdObj& project, const VcdSequenceFacts& facts) {
    const auto n = static_cast<std::uint32_t>(project.sequences.Size());
    std::uint32_t points = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        points += HalfSecondPoints(FactsAt(facts, i).playingTime);
    return 18 + 6 * n + 3 * points;
}

void SetSearchDat(const CVcdObj& project, std::uint8_t* buffer) {
    SetSearchDat(project, GetSequenceFacts(project), buffer);
}

void SetSearchDat(const CVcdObj& project, const VcdSequenceFacts& facts, std::uint8_t* buffer) {
    const std::uint32_t count = GetScanPointCount(project, facts);
    // The caller's buffer must hold GetSearchDatSize bytes, and only that much is cleared.
    std::memset(buffer, 0, 13 + 3 * static_cast<std::size_t>(count));
    std::memcpy(buffer, "SEARCHSV", 8);
    buffer[8] = 1;
    support::StoreBE16(buffer + 10, static_cast<std::uint16_t>(count));
    buffer[12] = 1;

    // Candidates of all sequences go into one list, each shifted by the summed playing time of the
    // sequences before it, so a disc-wide half-second grid can pick from them.
    std::vector<ScanCandidate> candidates;
    double base = 0;
    std::size_t i = 0;
    for (const auto& seq : project.sequences) {
        const MpegStreamInfo& info = FactsAt(facts, i++);
        AddCandidates(project, *seq, info, base, candidates);
        base += info.playingTime;
    }
    WriteScanPoints(candidates, count, buffer + 13);
}

void SetScandataDat(const CVcdObj& project, std::uint8_t* buffer) {
    SetScandataDat(project, GetSequenceFacts(project), buffer);
}

void SetScandataDat(const CVcdObj& project, const VcdSequenceFacts& facts, std::uint8_t* buffer) {
    const auto n = static_cast<std::uint32_t>(project.sequences.Size());
    // Layout: a 16-byte header, n three-byte cumulative times from offset 16 wrapped at 100
    // minutes, a 16-bit value 3n, a table of n three-byte records, then all scan points.
    std::memset(buffer, 0, GetScandataDatSize(project, facts));
    std::memcpy(buffer, "SCAN_VCD", 8);
    buffer[8] = 1;
    support::StoreBE16(buffer + 10, static_cast<std::uint16_t>(GetScanPointCount(project, facts)));
    support::StoreBE16(buffer + 12, static_cast<std::uint16_t>(n));
    support::StoreBE16(buffer + 14, 0);

    double total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        total += FactsAt(facts, i).playingTime;
        TimeToMsf(std::fmod(total, kMaxTrackTime), buffer + 16 + 3 * i);
    }
    support::StoreBE16(buffer + 16 + 3 * n, static_cast<std::uint16_t>(3 * n));

    std::uint8_t* table = buffer + 18 + 3 * n;
    std::uint8_t* points = buffer + 18 + 6 * n;
    std::uint32_t written = 0;
    std::uint32_t i = 0;
    for (const auto& seq : project.sequences) {
        const MpegStreamInfo& info = FactsAt(facts, i);
        // Each record holds the track number (sequence i is track i + 2) and the 16-bit offset of
        // its points counted from the table start, since the points begin 3n bytes after it.
        table[3 * i] = static_cast<std::uint8_t>(i + 2);
        support::StoreBE16(table + 3 * i + 1, static_cast<std::uint16_t>(3 * n + 3 * written));
        std::vector<ScanCandidate> candidates;
        // Here times restart at 0 for each sequence, unlike SetSearchDat, and each sequence gets
        // ceil(2 * its time) points.
        AddCandidates(project, *seq, info, 0, candidates);
        const std::uint32_t count = HalfSecondPoints(info.playingTime);
        WriteScanPoints(candidates, count, points + 3 * written);
        written += count;
        ++i;
    }
}

// Stream 0 takes precedence over stream 2, and stream 2 over stream 1; each gives one code for a
// 288 or 576 line height and another otherwise, and 0 means no video.
int GetVideoKind(CVcdLog& log, const MpegStreamInfo& info, bool svcdChecks) {
    auto palSize = [&](int stream) {
        const std::uint32_t v = info.video[stream].vsize;
        return v == 288 || v == 576;
    };
    if (info.video[0].seen) return palSize(0) ? 7 : 3;
    if (info.video[2].seen) {
        if (svcdChecks)
            log.Warn("stream with 0xE2 still stream id not allowed for IEC62107 compliant SVCDs");
        return palSize(2) ? 6 : 2;
    }
    if (info.video[1].seen) return palSize(1) ? 5 : 1;
    return 0;
}

int GetAudioKind(const MpegStreamInfo& info, bool svcdRule) {
    if (!info.audio[0].seen) return 0;
    // Under the SVCD rule the kind counts the audio streams present: 1 for stream 0 alone, 2 with
    // stream 1, and 3 whenever stream 2 is seen. Otherwise it follows the mode of stream 0, and a
    // missing stream 0 gives 0 under either rule.
    if (svcdRule) return info.audio[2].seen ? 3 : (info.audio[1].seen ? 2 : 1);
    switch (info.audio[0].mode) {
    case MPEG_AUDIO_STEREO:
    case MPEG_AUDIO_JOINT_STEREO:
        return 2;
    case MPEG_AUDIO_DUAL_CHANNEL:
        return 3;
    case MPEG_AUDIO_SINGLE_CHANNEL:
        return 1;
    default:
        return 0;
    }
}

int GetSubtitleKind(const MpegStreamInfo& info, bool svcdRule) {
    if (!svcdRule) return 0;
    // Only the SVCD rule reports subtitles: 1 for channel 0, 2 for channels 0 and 1, and 3 when
    // channel 2 or 3 is also present; channels without channel 0 give 0.
    const bool first = info.ogt[0] && info.ogt[1];
    if (first && (info.ogt[2] || info.ogt[3])) return 3;
    if (first) return 2;
    return info.ogt[0] ? 1 : 0;
}

// Packs the audio kind into bits 0-1, the video kind into bits 2-4 and the subtitle kind into bits
// 6-7; INFO segment bytes and TRACKS.SVD both use this packing.
std::uint8_t GetContentByte(CVcdLog& log, const MpegStreamInfo& info, bool svcdRule,
                            bool svcdChecks) {
    return static_cast<std::uint8_t>(GetAudioKind(info, svcdRule) |
                                     (GetVideoKind(log, info, svcdChecks) << 2) |
                                     (GetSubtitleKind(info, svcdRule) << 6));
}

// Adds kDiscAddressOffset to the sector before converting it to MSF.
void SectorToMsf(std::uint32_t sector, std::uint8_t out[3]) {
    support::LbaToMsf(sector + support::kDiscAddressOffset, out);
}

// Whole seconds are converted as a sector count, then the frame byte is overwritten from the
// fraction; e.g. 12.5 s gives 12 s and half of kSectorsPerSecond frames. A frame past the last one
// is held at the last, and a negative or NaN time becomes 0.
void TimeToMsf(double seconds, std::uint8_t out[3]) {
    if (!(seconds > 0)) seconds = 0;
    const double whole = std::floor(seconds);
    support::LbaToMsf(static_cast<std::uint32_t>(whole) * support::kSectorsPerSecond, out);
    const int lastFrame = static_cast<int>(support::kSectorsPerSecond) - 1;
    int frames = static_cast<int>(std::floor((seconds - whole) * support::kSectorsPerSecond));
    if (frames > lastFrame) frames = lastFrame;
    out[2] = support::ToBcd(static_cast<unsigned>(frames));
}

void WriteScanPoints(const std::vector<ScanCandidate>& candidates, std::uint32_t count,
                     std::uint8_t* out) {
    if (candidates.empty()) return;
    std::size_t cur = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double t = 0.5 * i;
        while (cur + 1 < candidates.size() &&
               std::fabs(candidates[cur + 1].time - t) < std::fabs(candidates[cur].time - t))
            ++cur;
        SectorToMsf(candidates[cur].sector, out + 3 * i);
    }
}
