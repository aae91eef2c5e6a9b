// The sector plan of an image: track 1 with the system files, segment items, EXT and custom
// files, the ISO 9660 directory, the entry points of every sequence and the size checks.
#include "vcd_project.h"

#include "iso9660_structs.h"
#include "iso_path_rules.h"
#include "pbc.h"
#include "sector_encoder.h"
#include "string_helpers.h"
#include "support/bcd_msf.h"
#include "support/cd_geometry.h"
#include "vcd_info_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The LOT always takes these 32 sectors, whatever it holds; the directory also sizes the LOT files
// as kLotSectors whole sectors.
constexpr std::int32_t kLotSectors = 32; // 65536 bytes
// The fixed places of track 1 (LSNs): the ISO 9660 system area, the volume descriptors, the
// directory area, a reserved area up to the control files.
constexpr std::int32_t kSystemAreaSectors = 16;
constexpr std::int32_t kPvdLsn = kSystemAreaSectors; // primary volume descriptor
constexpr std::int32_t kEvdLsn = kPvdLsn + 1;        // volume descriptor set terminator
constexpr std::int32_t kDirAreaFirst = kEvdLsn + 1;  // directory, then the two path tables
// On a VCD the directory and both path tables must fit LSNs 18 to 74. LSNs 75 to 149 stay
// reserved, so no freely placed file can land before the control files.
constexpr std::int32_t kDirAreaEndVcd = 75;          // the directory area ends before this LSN
constexpr std::int32_t kControlFilesFirst = 150;     // INFO, ENTRIES, LOT, PSD
constexpr std::int32_t kDirAreaEndSvcd = kControlFilesFirst;
constexpr std::uint32_t kMinIsoSize = 300;

// Rounds up to whole Form 1 sectors: one byte over a full sector takes one more sector, and 0
// bytes take none.
std::int32_t SectorsFor(std::uint64_t bytes) {
    return static_cast<std::int32_t>((bytes + support::kForm1DataSize - 1) /
                                     support::kForm1DataSize);
}

// Returns the sector after the highest one in use, not the first gap, so whatever is placed from
// here follows everything already allocated.
std::uint32_t NextFree(const CVcdSectorBitmap& bitmap) {
    return static_cast<std::uint32_t>(bitmap.HighestUsed() + 1);
}

struct CdrSize {
    std::int32_t above;
    const char* minutes;
    const char* advice;
};

// Ordered from largest to smallest, so the first capacity exceeded gives the one warning. For
// example, 370000 sectors passes 405000 but exceeds 360000, so it warns for 80 and suggests 90.
constexpr CdrSize kCdrSizes[] = {
    {405000, "90", "99"},
    {360000, "80", "90"},
    {333000, "74", "80"},
};

struct SequenceFile {
    std::string path;
    std::uint8_t fileNumber;
};

// `index` counts from 1.
SequenceFile SequenceFileName(const CVcdObj& p, std::uint32_t index) {
    const char* format = "MPEGAV/AVSEQ%2.2d.DAT";
    bool mpeg2Folder = false;
    if (p.type == VcdType::Vcd10) {
        format = "MPEGAV/MUSIC%2.2d.DAT";
    } else if (p.type == VcdType::Svcd || p.type == VcdType::Hqvcd) {
        // Svcd and Hqvcd files go under MPEG2 unless the project asks for the MPEGAV folder.
        mpeg2Folder = !p.vcd30MpegAvFolder;
        format = mpeg2Folder ? "MPEG2/AVSEQ%2.2d.MPG" : "MPEGAV/AVSEQ%2.2d.MPG";
    }
    char path[64];
    // %2.2d pads to at least two digits: index 3 gives AVSEQ03 and index 100 gives AVSEQ100.
    std::snprintf(path, sizeof path, format, static_cast<int>(index));
    // Files under MPEG2 get file number 0; other files get the low byte of the index, so index 3
    // gives 3.
    return {path, static_cast<std::uint8_t>(mpeg2Folder ? 0 : index & 0xff)};
}

// For example, item 1 becomes SEGMENT/ITEM0001.DAT on Vcd20 and SEGMENT/ITEM0001.MPG on any other
// type.
std::string SegmentFileName(VcdType type, std::uint32_t item) {
    char path[64];
    std::snprintf(path, sizeof path,
                  type == VcdType::Vcd20 ? "SEGMENT/ITEM%4.4d.DAT" : "SEGMENT/ITEM%4.4d.MPG",
                  static_cast<int>(item));
    return path;
}

// Paths under a VideoCD system folder follow its upper-case naming; others keep their case.
std::string IsoCustomPath(const std::string& path) {
    return IsSystemPath(path.c_str()) ? StrUpper(path) : path;
}

} // namespace

// Every allocation below succeeds on a fresh bitmap; a failure means the plan itself is broken.
static bool InsertSystemFile(CVcdObj& p, const char* key, std::int32_t hint, std::int32_t count,
                             std::uint8_t endFlags) {
    // Reserves count sectors at hint, or wherever the bitmap chooses when hint is -1, and records
    // them in the dictionary under key with the given end flags. A failure is logged here, so
    // callers only pass false along.
    if (p.dict.Insert(*p.isoBitmap, key, hint, count, endFlags)) return true;
    p.log.Error("internal error: no room for '%s' (%d sectors at %d)", key, count, hint);
    return false;
}

// The order matters. The system area, the reserved LSNs 75-149 and the directory area are held
// first, so the fixed files get their fixed LSNs and freely placed files go elsewhere. The
// directory area is only a placeholder; MakeDirectory frees part of it later.
static bool LayoutTrack1(CVcdObj& p, bool pbc) {
    CVcdSectorBitmap& bitmap = *p.isoBitmap;
    if (bitmap.Allocate(0, kSystemAreaSectors) < 0 ||
        bitmap.Allocate(kDirAreaEndVcd, kControlFilesFirst - kDirAreaEndVcd) < 0)
        return false;
    if (!InsertSystemFile(p, "pvd", kPvdLsn, 1, SM_EOR) ||
        !InsertSystemFile(p, "evd", kEvdLsn, 1, SM_EOF | SM_EOR))
        return false;
    if (bitmap.Allocate(kDirAreaFirst, kDirAreaEndVcd - kDirAreaFirst) < 0) return false;
    if (!InsertSystemFile(p, "info", kControlFilesFirst, 1, SM_EOF) ||
        !InsertSystemFile(p, "entries", kControlFilesFirst + 1, 1, SM_EOF))
        return false;
    if (pbc) {
        // The LOT starts at LSN 152, after INFO and ENTRIES, and the PSD follows its 32 sectors at
        // LSN 184.
        if (!InsertSystemFile(p, "lot", kControlFilesFirst + 2, kLotSectors, SM_EOF) ||
            !InsertSystemFile(p, "psd", kControlFilesFirst + 2 + kLotSectors,
                              SectorsFor(GetPsdSize(p, false)), SM_EOF))
            return false;
    }
    const bool svcd = p.HasCap(VCD_CAP_SVCD_FILES);
    if (svcd && (!InsertSystemFile(p, "tracks", -1, 1, SM_EOF) ||
                 !InsertSystemFile(p, "search", -1, SectorsFor(GetSearchDatSize(p)), SM_EOF)))
        return false;

    std::uint32_t head = NextFree(bitmap);
    // Track 1's head ends on a whole second.
    constexpr std::uint32_t kHeadAlign = support::kSectorsPerSecond;
    // Rounds the head up to a multiple of kSectorsPerSecond and reserves the gap. With 75 per
    // second, a head ending at 186 becomes 225 and reserves 186 to 224; a head already on a
    // boundary reserves nothing.
    p.isoHeadSize = (head + kHeadAlign - 1) / kHeadAlign * kHeadAlign;
    if (p.isoHeadSize > head &&
        bitmap.Allocate(static_cast<std::int32_t>(head), p.isoHeadSize - head) < 0)
        return false;

    for (const auto& segment : p.segments) {
        // Each segment item takes whole segment units; its first sector is kept for the directory
        // entry made later.
        std::int32_t first =
            bitmap.Allocate(-1, segment->segmentCount * support::kSegmentUnitSectors);
        if (first < 0) return false;
        segment->startSector = static_cast<std::uint32_t>(first);
    }

    p.extStart = NextFree(bitmap);
    if (svcd && !InsertSystemFile(p, "scandata", -1, SectorsFor(GetScandataDatSize(p)), SM_EOF))
        return false;
    if (p.HasCap(VCD_CAP_EXT_PBC) && pbc &&
        (!InsertSystemFile(p, "lot_x", -1, kLotSectors, SM_EOF) ||
         !InsertSystemFile(p, "psd_x", -1, SectorsFor(GetPsdSize(p, true)), SM_EOF)))
        return false;

    p.customStart = NextFree(bitmap);
    for (const auto& file : p.customFiles) {
        // An empty custom file takes no sectors and just points at customStart.
        if (file->sectors == 0) {
            file->startSector = p.customStart;
            continue;
        }
        std::int32_t first = bitmap.Allocate(-1, file->sectors);
        if (first < 0) return false;
        file->startSector = static_cast<std::uint32_t>(first);
    }

    std::int32_t highest = bitmap.HighestUsed();
    // For example, a highest sector of 240 gives an isoSize of 300; sequence files are placed from
    // isoSize on.
    p.isoSize = std::max(static_cast<std::uint32_t>(highest + 1), kMinIsoSize);
    p.log.Debug("iso9660: highest allocated sector is %d (using %d as isosize)", highest,
                static_cast<int>(p.isoSize));
    return true;
}

// Makes a directory entry at the sector the dictionary holds for key; a key that was never
// inserted is logged as an internal error.
static bool MakeSystemFile(CVcdObj& p, const char* path, const char* key, std::uint32_t size) {
    const CVcdDict* entry = p.dict.Find(key);
    if (!entry) {
        p.log.Error("internal error: system file '%s' has no sectors", key);
        return false;
    }
    return p.isoDir->MakeFile(path, static_cast<std::uint32_t>(entry->sector), size, false, 0, 0) ==
           0;
}

// Must run after LayoutTrack1, because every entry needs the start sectors and isoSize it set. The
// last step sizes the directory and records it, with the path tables, in the area held for them.
static bool MakeDirectory(CVcdObj& p, bool pbc) {
    CVcdDirectory& dir = *p.isoDir;
    const bool svcdTree = p.type == VcdType::Svcd || p.type == VcdType::Hqvcd;
    const std::uint32_t lotBytes = kLotSectors * support::kForm1DataSize;

    if (svcdTree) {
        if (dir.MakeDir("EXT") != 0) return false;
        if (p.vcd30MpegAvFolder) {
            p.log.Warn("adding MPEGAV dir for *DEPRECATED* SVCD VCD30 mode");
            if (dir.MakeDir("MPEGAV") != 0) return false;
        } else if (dir.MakeDir("MPEG2") != 0) {
            return false;
        }
        if (dir.MakeDir("SEGMENT") != 0 || dir.MakeDir("SVCD") != 0) return false;
        if (!MakeSystemFile(p, "SVCD/ENTRIES.SVD", "entries", support::kForm1DataSize) ||
            !MakeSystemFile(p, "SVCD/INFO.SVD", "info", support::kForm1DataSize))
            return false;
        if (pbc && (!MakeSystemFile(p, "SVCD/LOT.SVD", "lot", lotBytes) ||
                    !MakeSystemFile(p, "SVCD/PSD.SVD", "psd", GetPsdSize(p, false))))
            return false;
        if (!MakeSystemFile(p, "SVCD/SEARCH.DAT", "search", GetSearchDatSize(p)) ||
            !MakeSystemFile(p, "SVCD/TRACKS.SVD", "tracks", support::kForm1DataSize))
            return false;
    } else {
        if (dir.MakeDir("EXT") != 0 || dir.MakeDir("MPEGAV") != 0 || dir.MakeDir("VCD") != 0)
            return false;
        if (!p.segments.Empty() && dir.MakeDir("SEGMENT") != 0) return false;
        if (!MakeSystemFile(p, "VCD/ENTRIES.VCD", "entries", support::kForm1DataSize) ||
            !MakeSystemFile(p, "VCD/INFO.VCD", "info", support::kForm1DataSize))
            return false;
        if (pbc && (!MakeSystemFile(p, "VCD/LOT.VCD", "lot", lotBytes) ||
                    !MakeSystemFile(p, "VCD/PSD.VCD", "psd", GetPsdSize(p, false))))
            return false;
    }

    std::uint32_t item = 1;
    for (const auto& segment : p.segments) {
        std::string path = SegmentFileName(p.type, item);
        // The entry's size counts only the stream's packets, not the padding of its last segment
        // unit.
        std::uint64_t bytes = std::uint64_t{segment->info().packets} * support::kForm1DataSize;
        std::uint8_t fileNumber = p.type == VcdType::Vcd20 ? 1 : 0;
        if (dir.MakeFile(path, segment->startSector, static_cast<std::uint32_t>(bytes), true,
                         fileNumber, 0) != 0)
            return false;
        // Item numbers count segment units, so a first segment of 3 units is ITEM0001 and the next
        // one is ITEM0004.
        item += segment->segmentCount;
    }

    if (p.HasCap(VCD_CAP_EXT_PBC) && pbc) {
        const CVcdDict* psdX = p.dict.Find("psd_x");
        const CVcdDict* lotX = p.dict.Find("lot_x");
        if (!psdX || !lotX ||
            dir.MakeFile("EXT/PSD_X.VCD", static_cast<std::uint32_t>(psdX->sector),
                         GetPsdSize(p, true), false, 1, 0) != 0 ||
            dir.MakeFile("EXT/LOT_X.VCD", static_cast<std::uint32_t>(lotX->sector), lotBytes, false,
                         1, 0) != 0)
            return false;
    }
    if (p.HasCap(VCD_CAP_SVCD_FILES) &&
        !MakeSystemFile(p, "EXT/SCANDATA.DAT", "scandata", GetScandataDatSize(p)))
        return false;

    for (const std::string& folder : p.customDirs)
        if (dir.MakeDir(IsoCustomPath(folder)) != 0) return false;
    for (const auto& file : p.customFiles) {
        // Raw files are sized by whole sectors, others by their byte size.
        std::uint64_t bytes = file->raw ? std::uint64_t{file->sectors} * support::kForm1DataSize
                                        : static_cast<std::uint64_t>(file->size);
        if (dir.MakeFile(IsoCustomPath(file->path), file->startSector,
                         static_cast<std::uint32_t>(bytes), file->raw, 1,
                         file->stream ? file->stream->fileTime() : 0) != 0)
            return false;
    }

    std::uint32_t index = 1;
    for (const auto& sequence : p.sequences) {
        SequenceFile name = SequenceFileName(p, index);
        // A sequence file covers its front margin, its packets and its rear margin, and it starts
        // relStart sectors after track 1's isoSize sectors.
        std::uint64_t bytes =
            (std::uint64_t{p.trackFrontMargin} + sequence->info().packets + p.trackRearMargin) *
            support::kForm1DataSize;
        if (dir.MakeFile(name.path, p.isoSize + sequence->relStart,
                         static_cast<std::uint32_t>(bytes), true, name.fileNumber, 0) != 0)
            return false;
        ++index;
    }

    // The directory and both path tables must end before the control files' area.
    const std::uint32_t d = dir.GetSize();
    const std::uint32_t limit = svcdTree ? kDirAreaEndSvcd : kDirAreaEndVcd;
    // The directory runs from LSN 18 for d sectors, with one sector per path table after it, so d
    // + 20 must stay below limit. On a VCD, where limit is 75, d may be at most 54.
    if (d + 20 >= limit) {
        p.log.Error(svcdTree ? "directory section to big for a SVCD"
                             : "directory section to big for a VCD");
        return false;
    }
    // Releases just the start of the area LayoutTrack1 held, enough for the directory and both
    // path tables, so they can be recorded at fixed LSNs; the rest stays reserved.
    p.isoBitmap->Free(kDirAreaFirst, d + 2);
    const auto ds = static_cast<std::int32_t>(d);
    return InsertSystemFile(p, "dir", kDirAreaFirst, ds, SM_EOF | SM_EOR) &&
           InsertSystemFile(p, "ptl", kDirAreaFirst + ds, 1, SM_EOF | SM_EOR) &&
           InsertSystemFile(p, "ptm", kDirAreaFirst + ds + 1, 1, SM_EOF | SM_EOR);
}

// Each entry moves to the access point nearest to its time; on a tie the earlier one stays.
static void PlaceEntries(CVcdObj& p) {
    for (const auto& sequence : p.sequences) {
        const std::vector<ApsEntry>& aps = sequence->info().video[0].apsList;
        std::uint32_t previousPack = 0;
        for (const auto& entry : sequence->entries) {
            ApsEntry chosen;
            if (!aps.empty()) {
                std::size_t k = 0;
                while (k + 1 < aps.size() && std::fabs(aps[k + 1].timestamp - entry->time) <
                                                 std::fabs(aps[k].timestamp - entry->time))
                    ++k;
                chosen = aps[k];
            }
            entry->packetNo = chosen.packetNo;
            entry->apsTime = chosen.timestamp;
            const int level =
                std::fabs(chosen.timestamp - entry->time) > 1.0 ? VCD_LOG_WARN : VCD_LOG_DEBUG;
            p.log.Log(level,
                      "requested entry point (id=%s) at %f, closest possible entry point at %f",
                      entry->id.c_str(), entry->time, chosen.timestamp);
            // Two entries on the same packet are warned about; previousPack restarts at 0 for each
            // sequence.
            if (chosen.packetNo == previousPack)
                p.log.Warn("entry point '%s' falls into same sector as previous one!",
                           entry->id.c_str());
            previousPack = chosen.packetNo;
        }
    }
}

// Returns the size in sectors, or -1 with an error logged. Each call starts from a fresh bitmap,
// directory and dictionary, so it can run again. AssignOffsets comes first, and the limits are
// checked before LayoutTrack1 sizes files by them.
std::int32_t CVcdObj::GetImageSize() {
    if (sequences.Empty()) {
        log.Error("No sequences detected, be sure there is at least 1 movie-stream!.");
        return -1;
    }
    sectorsWritten = 0;
    currentTrack = 1;
    lastProgress = 0;
    isoBitmap = std::make_unique<CVcdSectorBitmap>(log);
    isoDir = std::make_unique<CVcdDirectory>(log);
    dict.Clear();

    AssignOffsets(*this);
    const bool pbc = IsPbcInUse(*this);
    // Before the layout, which sizes the files by these counts.
    if ((CheckInfoLimits(*this) | CheckPbcLimits(*this)) != 0) return -1;
    if (!LayoutTrack1(*this, pbc) || !MakeDirectory(*this, pbc)) return -1;
    PlaceEntries(*this);

    // The size is the sequences plus track 1, plus a trailing pregap when leadoutPause is set,
    // summed in 64 bits before the limit check.
    const std::int64_t size =
        std::int64_t{sequenceSectors} + isoSize + (leadoutPause ? std::int64_t{trackPregap} : 0);
    if (size > kVcdMaxImageSectors) {
        log.Error("image too big (%d sectors > %d sectors)", static_cast<int>(size),
                  static_cast<int>(kVcdMaxImageSectors));
        return -1;
    }
    const auto sectors = static_cast<std::int32_t>(size);
    for (const CdrSize& cdr : kCdrSizes) {
        if (sectors > cdr.above) {
            log.Warn("generated image (%d sectors [%s]) may not fit on %smin CDRs (%d sectors)",
                     sectors, support::FormatMsf(static_cast<std::uint32_t>(sectors)).c_str(),
                     cdr.minutes, cdr.above);
            log.Info(">>> use a %smin CDR for this image.", cdr.advice);
            break;
        }
    }
    return sectors;
}

// Releases what GetImageSize built; a later GetImageSize builds it anew.
void CVcdObj::EndOutput() {
    isoDir.reset();
    isoBitmap.reset();
    dict.Clear();
}
