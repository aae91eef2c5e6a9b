// Writes a laid-out image in one pass: the cue point list to the layout sink, then every sector
// in order (track 1 with the system files, segments, EXT and custom files, the sequence tracks
// and the lead-out pause) to the sector sink.
#include "vcd_project.h"

#include "cdrdao_sink.h"
#include "iso9660_structs.h"
#include "pack_subheader.h"
#include "pbc.h"
#include "sector_encoder.h"
#include "vcd_info_files.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

// This form 2 data block of zeros fills padding, pregaps, margins and any track 1 sector that
// nothing was laid out in.
const std::uint8_t kZeroSector[support::kForm2DataSize] = {};

// Outcome of a part of the image.
enum WriteResult { WRITE_OK = 0, WRITE_FAILED, WRITE_CANCELLED };

// Keeps the project's image name in step with the file a TOC sink is writing.
class ImageNameFollower : public VcdImageNameListener {
  public:
    explicit ImageNameFollower(CVcdObj& project) : project_(project) {}
    // The TOC sink calls this when it moves to another file, so progress reports name the file
    // actually being written.
    void OnImageName(const std::string& name) override { project_.imageName = name; }

  private:
    CVcdObj& project_;
};

// Attaches the follower to a TOC sector sink for the length of one write.
class FollowerLink {
  public:
    FollowerLink(CVcdImage* sink, CVcdObj& project) : follower_(project) {
        // Only a cdrdao TOC sink takes the follower; for any other sink the link does nothing.
        sink_ = dynamic_cast<CVcdCdrDao*>(sink);
        if (sink_) sink_->SetArg("obj", &follower_);
    }
    ~FollowerLink() {
        // The listener is reset to null so the sink never calls the follower after it is gone,
        // since the follower lives on WriteImage's stack.
        if (sink_) sink_->SetArg("obj", static_cast<VcdImageNameListener*>(nullptr));
    }
    FollowerLink(const FollowerLink&) = delete;
    FollowerLink& operator=(const FollowerLink&) = delete;

  private:
    ImageNameFollower follower_;
    CVcdCdrDao* sink_ = nullptr;
};

// Closes a sink the writer is done with; false when its file could not be flushed or closed.
bool CloseSink(CVcdImage* sink) {
    int closed = sink->Close();
    // Release runs even when Close failed, so the sink gives up what it holds either way.
    sink->Release(0);
    return closed == 0;
}

// Every sector of the image goes through here, so a cancel stops before the next one.
class SectorCursor {
  public:
    explicit SectorCursor(CVcdObj& project) : p_(project) {}

    WriteResult Put(const std::uint8_t* data, std::uint8_t fileNumber, std::uint8_t channel,
                    std::uint8_t submode, std::uint8_t coding) {
        // Put writes at the cursor and advances it. PutAt writes at a given sector and leaves the
        // cursor alone, which track 1 uses for custom files and for filling gaps.
        return PutAt(lsn_++, data, fileNumber, channel, submode, coding);
    }
    WriteResult PutAt(std::uint32_t lsn, const std::uint8_t* data, std::uint8_t fileNumber,
                      std::uint8_t channel, std::uint8_t submode, std::uint8_t coding) {
        // The cancel check comes before each sector, so a cancel leaves nothing half written for
        // that sector.
        if (p_.log.Cancelled()) return WRITE_CANCELLED;
        return p_.WriteSector(data, lsn, fileNumber, channel, submode, coding) == 0 ? WRITE_OK
                                                                                    : WRITE_FAILED;
    }
    WriteResult PutRawAt(std::uint32_t lsn, const std::uint8_t* data2336) {
        if (p_.log.Cancelled()) return WRITE_CANCELLED;
        return p_.WriteRawSector(data2336, lsn) == 0 ? WRITE_OK : WRITE_FAILED;
    }
    // Writes zero-filled sectors for pregaps, margins and padding, stopping at the first one that
    // fails or is cancelled; a count of 0 writes nothing.
    WriteResult Empty(std::uint32_t count, std::uint8_t fileNumber, std::uint8_t submode) {
        for (std::uint32_t i = 0; i < count; ++i)
            if (WriteResult r = Put(kZeroSector, fileNumber, 0, submode, 0); r != WRITE_OK)
                return r;
        return WRITE_OK;
    }

    std::uint32_t lsn() const { return lsn_; }
    // Sets the cursor to an absolute sector once track 1 has been written out of order.
    void Skip(std::uint32_t lsn) { lsn_ = lsn; }

  private:
    CVcdObj& p_;
    std::uint32_t lsn_ = 0;
};

// Uses every pause not yet used whose time has been reached by the pack's PTS; true when any
// was, so that the pack carries the trigger bit.
bool TakePauses(CVcdObj& p, const CVcdList<CVcdPause>& pauses, std::size_t& next,
                const MpegPacketInfo& pack, int where) {
    // A pack without a PTS never triggers, so pauses wait for the next pack that has one. When
    // several pauses are reached at once, for example 1.0 s and 1.2 s by a pack at 1.5 s, both are
    // consumed by a single trigger.
    if (!pack.hasPts) return false;
    bool used = false;
    for (; next < pauses.Size() && pauses.At(next)->time <= pack.pts; ++next) {
        p.log.Debug("setting auto pause trigger for time %f (pts %f) @%d", pauses.At(next)->time,
                    pack.pts, where);
        used = true;
    }
    return used;
}

bool HasSequenceEnd(const std::uint8_t* pack) {
    static constexpr std::uint8_t kSeqEnd[4] = {0x00, 0x00, 0x01, 0xB7};
    // Every byte offset of the pack is tried as the start of the MPEG sequence-end code.
    for (std::size_t i = 0; i < 2321; ++i)
        if (std::memcmp(pack + i, kSeqEnd, sizeof kSeqEnd) == 0) return true;
    return false;
}

CVcdDict* Entry(CVcdObj& p, const char* key) {
    return p.dict.Find(key);
}

// Fills the dictionary buffers of the system files. False when the directory could not be
// dumped.
bool RenderSystemFiles(CVcdObj& p) {
    CVcdDict* dir = Entry(p, "dir");
    CVcdDict* ptl = Entry(p, "ptl");
    CVcdDict* ptm = Entry(p, "ptm");
    CVcdDict* pvd = Entry(p, "pvd");
    CVcdDict* evd = Entry(p, "evd");
    CVcdDict* info = Entry(p, "info");
    CVcdDict* entries = Entry(p, "entries");
    // Every dictionary entry track 1 needs must exist, together with the ISO directory tree,
    // before anything is rendered.
    if (!dir || !ptl || !ptm || !pvd || !evd || !info || !entries || !p.isoDir) {
        p.log.Error("internal error: the image has not been laid out");
        return false;
    }
    // The directory and path tables are dumped first because SetPvd reads the root record from the
    // directory buffer and the path table size from the L table.
    if (p.isoDir->DumpDirectory(dir->buffer.data(), dir->buffer.size(),
                                static_cast<std::uint32_t>(dir->sector)) != 0 ||
        p.isoDir->DumpPathTables(ptl->buffer.data(), ptm->buffer.data()) != 0)
        return false;
    // The root's own "." record opens the directory area.
    SetPvd(p.log, pvd->buffer.data(), p.volumeLabel.c_str(), p.publisherId.c_str(),
           p.applicationId.c_str(), p.isoSize, dir->buffer.data(),
           static_cast<std::uint32_t>(ptl->sector), static_cast<std::uint32_t>(ptm->sector),
           PathTableSize(ptl->buffer.data()));
    SetTerminator(evd->buffer.data());
    SetInfo(p, info->buffer.data());
    SetEntries(p, entries->buffer.data());

    // The layout reserved the LOT only when playback control is in use.
    CVcdDict* lot = Entry(p, "lot");
    CVcdDict* psd = Entry(p, "psd");
    if (lot && psd) {
        // The EXT copies are rendered only when the type has them and the layout also made room
        // for both.
        if (p.HasCap(VCD_CAP_EXT_PBC)) {
            CVcdDict* lotX = Entry(p, "lot_x");
            CVcdDict* psdX = Entry(p, "psd_x");
            if (lotX && psdX) {
                WriteLot(p, lotX->buffer.data(), true);
                WritePsd(p, psdX->buffer.data(), true);
            }
        }
        // Reachability is checked before the standard LOT and PSD are rendered.
        CheckReachability(p);
        WriteLot(p, lot->buffer.data(), false);
        WritePsd(p, psd->buffer.data(), false);
    }
    if (p.HasCap(VCD_CAP_SVCD_FILES)) {
        CVcdDict* tracks = Entry(p, "tracks");
        CVcdDict* search = Entry(p, "search");
        CVcdDict* scandata = Entry(p, "scandata");
        // Types with SVCD files also need TRACKS, SEARCH and SCANDATA, and a missing one fails the
        // image.
        if (!tracks || !search || !scandata) {
            p.log.Error("internal error: the image has not been laid out");
            return false;
        }
        SetTracksSvd(p, tracks->buffer.data());
        SetSearchDat(p, search->buffer.data());
        SetScandataDat(p, scandata->buffer.data());
    }
    return true;
}

WriteResult WriteSegment(CVcdObj& p, SectorCursor& out, CMpegSegment& segment) {
    CVcdMpegSource& source = *segment.source;
    const std::uint32_t packs = segment.info().packets;
    // A segment fills whole units, so 200 packs in 2 units of 150 sectors give 300 sectors, of
    // which the last 100 are zero form 2 sectors.
    const std::uint32_t sectors = segment.segmentCount * support::kSegmentUnitSectors;
    const bool svcd = p.HasCap(VCD_CAP_SVCD_FILES);
    std::uint8_t pack[kMpegPackSize];
    std::size_t nextPause = 0;
    WriteResult result = WRITE_OK;

    for (std::uint32_t n = 0; n < sectors && result == WRITE_OK; ++n) {
        if (n >= packs) {
            result = out.Put(kZeroSector, 0, 0, SM_FORM2, 0);
            continue;
        }
        MpegPacketInfo info;
        // A failed pack read ends the segment, but the source is still closed below.
        if (source.GetPacket(n, pack, &info, p.updateScanOffsets) != 0) {
            result = WRITE_FAILED;
            break;
        }
        const PackSubheader sub = SegmentPackSubheader(info, svcd);
        std::uint8_t submode = sub.submode;
        const bool still = info.video[1] || info.video[2];
        // The last real pack carries SM_EOF, not the last padding sector.
        if (n + 1 == packs) submode |= SM_EOF;
        if (TakePauses(p, segment.pauses, nextPause, info, static_cast<int>(out.lsn())))
            submode |= SM_TRIGGER;
        // Only packs with video[1] or video[2] set are searched for a sequence end, which then
        // ends the record with SM_EOR.
        if (still && HasSequenceEnd(pack)) {
            p.log.Debug("setting EOR for SeqEnd at packet# %d ('%s')", static_cast<int>(n),
                        segment.id.c_str());
            submode |= SM_EOR;
        }
        // Every data pack of a segment carries file number 1.
        result = out.Put(pack, 1, sub.channel, submode, sub.coding);
    }
    source.Close();
    return result;
}

WriteResult WriteCustomFile(CVcdObj& p, SectorCursor& out, CCustomFile& file) {
    p.log.Info("writing file `%s' (%d bytes%s)", file.path.c_str(), static_cast<int>(file.size),
               file.raw ? ", raw file" : "");
    // A file without a stream is accepted only when it takes no sectors.
    if (!file.stream) return file.sectors == 0 ? WRITE_OK : WRITE_FAILED;
    CVcdStream& stream = *file.stream;
    WriteResult result = WRITE_OK;
    std::uint8_t block[support::kMode2SectorSize];
    std::int64_t left = file.size;
    for (std::uint32_t k = 0; k < file.sectors && result == WRITE_OK; ++k) {
        const std::uint32_t lsn = file.startSector + k;
        // A raw file is copied a whole Mode 2 sector at a time, subheader included, so a short
        // final read fails the file.
        if (file.raw) {
            if (stream.Read(block, support::kMode2SectorSize) !=
                static_cast<std::int64_t>(support::kMode2SectorSize)) {
                result = WRITE_FAILED;
                break;
            }
            result = out.PutRawAt(lsn, block);
            continue;
        }
        // Form 1 data is filled one sector at a time with the rest zeroed. For example, 5000 bytes
        // in 3 sectors give 2048, 2048 and 904 bytes. A sector with nothing left to read fails, so
        // sectors must not exceed what the size needs.
        const std::int64_t chunk = std::min<std::int64_t>(left, support::kForm1DataSize);
        std::memset(block, 0, support::kForm1DataSize);
        if (chunk <= 0 || stream.Read(block, chunk) != chunk) {
            result = WRITE_FAILED;
            break;
        }
        left -= chunk;
        const bool last = k + 1 == file.sectors;
        // The file's last sector gets a submode of its own instead of SM_DATA.
        result = out.PutAt(lsn, block, 1, 0, last ? 0x88 : SM_DATA, 0);
    }
    // The stream is closed whether or not the copy succeeded, so it can be opened again later.
    stream.Close();
    return result;
}

WriteResult WriteTrack1(CVcdObj& p, SectorCursor& out) {
    if (!RenderSystemFiles(p)) return WRITE_FAILED;
    p.log.Info("writing track 1 (ISO9660)...");

    // Track 1 is written in this order: the system head from the dictionary, segments, the EXT
    // area up to customStart, custom files at their own sectors, and then zeros in every sector
    // nothing claimed.
    for (std::uint32_t lsn = 0; lsn < p.isoHeadSize; ++lsn) {
        const std::uint8_t* data = p.dict.SectorBuffer(lsn);
        std::uint8_t submode = static_cast<std::uint8_t>(SM_DATA | p.dict.SectorFlags(lsn));
        if (WriteResult r = out.Put(data ? data : kZeroSector, 0, 0, submode, 0); r != WRITE_OK)
            return r;
    }
    for (const auto& segment : p.segments)
        if (WriteResult r = WriteSegment(p, out, *segment); r != WRITE_OK) return r;

    // EXT sectors carry file number 1, except on types with SVCD files, where they carry 0.
    const std::uint8_t extFile = p.HasCap(VCD_CAP_SVCD_FILES) ? 0 : 1;
    // The cursor after the segments marks where the EXT area begins, and each sector up to
    // customStart comes from the dictionary.
    while (out.lsn() < p.customStart) {
        const std::uint32_t lsn = out.lsn();
        const std::uint8_t* data = p.dict.SectorBuffer(lsn);
        if (!data) {
            p.log.Debug("unexpected empty EXT sector");
            data = kZeroSector;
        }
        std::uint8_t submode = static_cast<std::uint8_t>(SM_DATA | p.dict.SectorFlags(lsn));
        if (WriteResult r = out.Put(data, extFile, 0, submode, 0); r != WRITE_OK) return r;
    }
    for (const auto& file : p.customFiles)
        if (WriteResult r = WriteCustomFile(p, out, *file); r != WRITE_OK) return r;

    // Custom files went in with PutAt and the layout may leave holes, so each sector of track 1
    // the bitmap shows unused is marked and zero-filled.
    for (std::uint32_t lsn = 0; lsn < p.isoSize; ++lsn) {
        if (p.isoBitmap->IsUsed(lsn)) continue;
        p.isoBitmap->Allocate(static_cast<std::int32_t>(lsn), 1);
        if (WriteResult r = out.PutAt(lsn, kZeroSector, 0, 0, SM_DATA, 0); r != WRITE_OK) return r;
    }
    // After the out-of-order writes the cursor moves to the first sector after track 1, where the
    // first sequence track's pregap starts.
    out.Skip(p.isoSize);
    return WRITE_OK;
}

std::string VideoText(const MpegVideoInfo& video) {
    return GetNormName(video);
}

std::string AudioText(const MpegStreamInfo& info) {
    std::string text;
    for (int i = 0; i < kMpegAudioStreams; ++i) {
        const MpegAudioInfo& a = info.audio[i];
        if (!a.seen) continue;
        char part[96];
        std::snprintf(part, sizeof part, "audio[%d]: l%d/%2.1fkHz/%dkbps/%s ", i,
                      static_cast<int>(a.layer), a.samplingRate / 1000.0,
                      static_cast<int>(a.bitRate / 1024), GetAudioModeName(a.mode));
        text += part;
    }
    return text;
}

// `index` counts from 0; the track number is index + 2.
WriteResult WriteSequenceTrack(CVcdObj& p, SectorCursor& out, CMpegSequence& sequence,
                               std::uint32_t index) {
    const MpegStreamInfo& info = sequence.info();
    p.log.Info("writing track %d, %s, %s, %s...", static_cast<int>(index + 2),
               info.version == MPEG_VERSION_1 ? "MPEG1" : "MPEG2", VideoText(info.video[0]).c_str(),
               AudioText(info).c_str());

    // The first sequence, index 0 and track 2, gets file number 1. Margins use this number, while
    // the pregap and padding use 0.
    const auto trackFile = static_cast<std::uint8_t>((index + 1) & 0xff);
    // The order here is pregap, front margin, packs, rear margin and padding. WriteImage's cue
    // list relies on the same order when it places entries at the track start plus the front
    // margin plus the packet number.
    if (WriteResult r = out.Empty(p.trackPregap, 0, SM_FORM2); r != WRITE_OK) return r;
    if (WriteResult r = out.Empty(p.trackFrontMargin, trackFile, kMpegSectorSubmode); r != WRITE_OK)
        return r;

    // With SVCD files and no VCD30 MPEGAV folder, every pack carries file number 1 instead of the
    // track's own number.
    const bool svcdFiles = p.HasCap(VCD_CAP_SVCD_FILES) && !p.vcd30MpegAvFolder;
    const std::uint8_t packFile = svcdFiles ? 1 : trackFile;
    CVcdMpegSource& source = *sequence.source;
    std::uint8_t pack[kMpegPackSize];
    std::size_t nextPause = 0;
    int packsOfType[MPEG_PACKET_EMPTY + 1] = {};
    WriteResult result = WRITE_OK;

    for (std::uint32_t n = 0; n < info.packets && result == WRITE_OK; ++n) {
        MpegPacketInfo packInfo;
        if (source.GetPacket(n, pack, &packInfo, p.updateScanOffsets) != 0) {
            result = WRITE_FAILED;
            break;
        }
        bool trigger = TakePauses(p, sequence.pauses, nextPause, packInfo, static_cast<int>(n));
        const std::optional<PackSubheader> sub = TrackPackSubheader(packInfo, svcdFiles);
        // A pack for which no subheader can be made stops the whole image, and the source is
        // closed first.
        if (!sub) {
            source.Close();
            p.log.Error("invalid mpeg packet found at packet# %d -- please fix this mpeg file!",
                        static_cast<int>(n));
            return WRITE_FAILED;
        }
        ++packsOfType[GetPacketType(packInfo)];
        std::uint8_t submode = sub->submode;
        if (trigger) submode |= SM_TRIGGER;
        // The final pack closes both the file and the record.
        if (n + 1 == info.packets) submode |= SM_EOF | SM_EOR;
        result = out.Put(pack, packFile, sub->channel, submode, sub->coding);
    }
    source.Close();
    if (result != WRITE_OK) return result;

    if (WriteResult r = out.Empty(p.trackRearMargin, trackFile, kMpegSectorSubmode); r != WRITE_OK)
        return r;
    // The padding after the rear margin brings a short track up to the length a burner accepts.
    if (WriteResult r = out.Empty(sequence.padSectors, 0, SM_FORM2); r != WRITE_OK) return r;
    p.log.Debug("MPEG packet statistics: %d video, %d audio, %d zero, %d ogt, %d unknown",
                packsOfType[MPEG_PACKET_VIDEO], packsOfType[MPEG_PACKET_AUDIO],
                packsOfType[MPEG_PACKET_ZERO], packsOfType[MPEG_PACKET_OGT],
                packsOfType[MPEG_PACKET_EMPTY]);
    return WRITE_OK;
}

} // namespace

int CVcdObj::WriteSector(const std::uint8_t* data, std::uint32_t lsn, std::uint8_t fileNumber,
                         std::uint8_t channel, std::uint8_t submode, std::uint8_t coding) {
    if (!sinks || !sinks->sinkB || !data) return 1;
    std::uint8_t raw[support::kRawSectorSize];
    // Builds the full raw sector from the data block, its address and its subheader fields. It
    // returns 1 when there is no sector sink or no data, or when the sink refuses the sector.
    MakeMode2Sector(raw, data, lsn, fileNumber, channel, submode, coding);
    if (sinks->sinkB->PutSector(raw, static_cast<std::int32_t>(lsn)) != 0) return 1;
    ++sectorsWritten;
    // Every written sector counts toward progress, which is reported only as often as ReportWrite
    // allows.
    ReportWrite(false);
    return 0;
}

int CVcdObj::WriteRawSector(const std::uint8_t* data2336, std::uint32_t lsn) {
    if (!sinks || !sinks->sinkB || !data2336) return 1;
    std::uint8_t raw[support::kRawSectorSize];
    MakeRawMode2Sector(raw, data2336, lsn);
    if (sinks->sinkB->PutSector(raw, static_cast<std::int32_t>(lsn)) != 0) return 1;
    ++sectorsWritten;
    ReportWrite(false);
    return 0;
}

void CVcdObj::ReportWrite(bool force) {
    // Once a second of the disc.
    if (!force && sectorsWritten - lastProgress < support::kSectorsPerSecond) return;
    VcdWriteProgress report;
    report.imageName = imageName.c_str();
    report.written = static_cast<std::int32_t>(sectorsWritten);
    // The total covers track 1 and all sequence tracks; tracks counts track 1 as well.
    report.total = static_cast<std::int32_t>(sequenceSectors + isoSize);
    report.track = static_cast<std::int32_t>(currentTrack);
    report.tracks = static_cast<std::int32_t>(sequences.Size() + 1);
    log.OnWriteProgress(&report);
    lastProgress = sectorsWritten;
}

int CVcdObj::WriteImage(VcdSinks& pair, const char* name) {
    if (pair.sinkA) {
        VcdCueList points;
        // Track 1 starts at sector 0.
        points.push_back({0, VCD_CUE_TRACK});
        for (const auto& sequence : sequences) {
            // relStart counts from the end of track 1, so with isoSize 1000, relStart 150 and a
            // pregap of 150, the pregap cue is 1000 and the track cue is 1150. An entry at packet
            // 0 with a front margin of 15 is then at 1165.
            const auto start = static_cast<std::int32_t>(isoSize + sequence->relStart);
            points.push_back({start - static_cast<std::int32_t>(trackPregap), VCD_CUE_PREGAP});
            points.push_back({start, VCD_CUE_TRACK});
            for (const auto& entry : sequence->entries)
                points.push_back(
                    {start + static_cast<std::int32_t>(trackFrontMargin + entry->packetNo),
                     VCD_CUE_ENTRY});
        }
        // The end point follows all sequence sectors, plus the lead-out pause when one is written.
        points.push_back({static_cast<std::int32_t>(isoSize + sequenceSectors +
                                                    (leadoutPause ? trackPregap : 0)),
                          VCD_CUE_END});
        int cue = pair.sinkA->SetCueSheet(pair.sinkB, points);
        bool closed = true;
        // For NRG both members are the same sink, so it is not closed here but after the sectors.
        if (pair.sinkA != pair.sinkB) closed = CloseSink(pair.sinkA);
        pair.sinkA = nullptr;
        if (cue != 0 || !closed) return 1;
    }
    // Sectors need a sink of their own, whether or not a cue list was written.
    if (!pair.sinkB) return 1;

    // WriteSector writes through this pointer for the rest of the write, so the caller's pair must
    // outlive the call.
    sinks = &pair;
    imageName = name ? name : "";
    // The follower stays attached until this function returns, on any path.
    FollowerLink follower(pair.sinkB, *this);
    SectorCursor out(*this);

    ReportWrite(true);
    if (WriteTrack1(*this, out) != WRITE_OK) return 1;
    if (updateScanOffsets)
        log.Info("'update scan offsets' option enabled for the following tracks!");

    std::uint32_t index = 0;
    for (const auto& sequence : sequences) {
        ++currentTrack;
        ReportWrite(true);
        if (WriteSequenceTrack(*this, out, *sequence, index++) != WRITE_OK) return 1;
    }

    if (leadoutPause) {
        log.Debug("writting leadout pause...");
        WriteResult r = out.Empty(trackPregap, 0, SM_FORM2);
        // A cancel during the lead-out pause returns 2, while any other failure returns 1.
        if (r == WRITE_CANCELLED) return 2;
        if (r != WRITE_OK) return 1;
    }

    ReportWrite(true);
    // The sector sink is closed and released only after the whole image has been written.
    bool closed = CloseSink(pair.sinkB);
    pair.sinkB = nullptr;
    return closed ? 0 : 1;
}
