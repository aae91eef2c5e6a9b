/*
 * Builds the model of one disc image: the disc type's capabilities, its parameters, and the
 * sequences, segments, entries, pauses, PBC lists, directories and files added before the image is
 * written. Create checks the type and sets the default pregap and margins. SetParam looks a key up
 * in a text, number or flag table and applies that entry's limits and log lines. The Add methods
 * check ids against every existing item, scan MPEG sources, and append to lists the object owns
 * and frees on destruction. AddSequence places each track after the sectors of the ones before, so
 * the layout depends on call order and on the pregap and margins in force at each call.
 */
#include "vcd_project.h"

#include "iso_path_rules.h"
#include "string_helpers.h"
#include "support/cd_geometry.h"

#include <cstring>
#include <utility>

namespace {

// AddEntry refuses a new entry once a sequence already holds this many.
constexpr std::uint32_t kMaxEntriesPerSequence = 99;
// The LOT has 32767 slots for list ids after the unused first one.
constexpr std::size_t kMaxPbcLists = 32767;

// Null and the empty string count alike as "not given", so an empty id never collides and never
// selects an item by name.
bool Given(const char* text) {
    return text && *text;
}

// Used only to format possibly-null ids and paths into log messages.
const char* Shown(const char* text) {
    return text ? text : "(null)";
}

// Copies `text` cut to `max` characters, warning when it had to be cut.
std::string CutText(CVcdLog& log, const char* text, std::size_t max, const char* warning) {
    // Null becomes empty. The cut is by bytes through resize, so a 40-byte label with max 32 logs
    // the warning and keeps the first 32 bytes.
    std::string value = text ? text : "";
    if (value.size() > max) {
        log.Warn("%s", warning);
        value.resize(max);
    }
    return value;
}

} // namespace

// The type is valid when it survives a round trip through its int value. MPEG2 types are Svcd and
// Hqvcd; PBC covers Vcd20 and both MPEG2 types. Vcd10, for example, gets MPEG1 and margins but no
// PBC, PAL or extended PBC. An unknown cap is false.
bool VcdTypeHasCap(VcdType type, int cap) {
    const bool valid = VcdTypeFromInt(ToInt(type)) != VcdType::Invalid;
    const bool mpeg2 = type == VcdType::Svcd || type == VcdType::Hqvcd;
    const bool pbc = type == VcdType::Vcd20 || mpeg2;
    switch (cap) {
    case VCD_CAP_VALID:
        return valid;
    case VCD_CAP_MPEG1:
    case VCD_CAP_MARGINS:
        return !mpeg2;
    case VCD_CAP_MPEG2:
    case VCD_CAP_SVCD_FILES:
        return mpeg2;
    case VCD_CAP_PBC:
    case VCD_CAP_PAL_OK:
        return pbc;
    case VCD_CAP_EXT_PBC:
        return type == VcdType::Vcd20;
    default:
        return false;
    }
}

CVcdObj::CVcdObj(CVcdLog& log_, VcdType type_) : type(type_), log(log_) {}

CVcdObj::~CVcdObj() {
    customFiles.FreeAll();
    customDirs.FreeAll();
    sequences.FreeAll();
    segments.FreeAll();
    pbcList.FreeAll();
    dict.Clear();
    isoBitmap.reset();
    isoDir.reset();
}

// The debug line is written before validation, so an invalid type still logs it and then gets an
// error and null. The defaults are assigned directly rather than through SetParam, so they produce
// no change or range messages. Margins of 30 and 45 apply only to types with margins (the
// non-MPEG2 ones); the others start at zero.
std::unique_ptr<CVcdObj> CVcdObj::Create(CVcdLog& log, VcdType type) {
    std::unique_ptr<CVcdObj> obj(new CVcdObj(log, type));
    log.Debug("initializing image builder %s [%s]", kVcdBuilderVersion, kVcdBuilderPlatform);
    if (!obj->HasCap(VCD_CAP_VALID)) {
        log.Error("VCD type not supported");
        return nullptr;
    }
    if (type == VcdType::Vcd10)
        log.Warn("VCD 1.0 support is experimental -- user feedback needed!");
    obj->trackPregap = support::kStandardPregapSectors;
    if (obj->HasCap(VCD_CAP_MARGINS)) {
        obj->trackFrontMargin = 30;
        obj->trackRearMargin = 45;
    } else {
        obj->trackFrontMargin = 0;
        obj->trackRearMargin = 0;
    }
    return obj;
}

namespace {

// A text parameter: cut to its field's size, then always stored.
struct TextParam {
    // A VCD_PARAM_* key; keys are unique within each table because FindParam returns the first
    // match.
    int key;
    std::string CVcdObj::*field;
    std::size_t max;
    const char* tooLong;
    const char* changed; // takes the stored text
};

// Sizes are the maxima named in each entry's warning; SetParam stores whatever CutText returns.
constexpr TextParam kTextParams[] = {
    {VCD_PARAM_VOLUME_LABEL, &CVcdObj::volumeLabel, 32,
     "Volume label too long, will be truncated (max=32)", "changed volume label to '%s'"},
    {VCD_PARAM_PUBLISHER_ID, &CVcdObj::publisherId, 128,
     "Publisher ID too long, will be truncated (max=128)", "changed publisher id to '%s'"},
    {VCD_PARAM_ALBUM_ID, &CVcdObj::albumId, 16, "Album ID too long, will be truncated (max=16)",
     "changed album id to '%s'"},
    {VCD_PARAM_APPLICATION_ID, &CVcdObj::applicationId, 128,
     "Application ID too long, will be truncated (max=128)", "changed application id to '%s'"},
};

using LogLine = void (CVcdLog::*)(const char*, ...);

// A number clamped into [min, max], with a warning for a value that the disc may not play well.
struct NumberParam {
    // Values outside [min, max] are clamped to the nearer bound before the low check runs.
    int key;
    std::uint32_t CVcdObj::*field;
    std::uint32_t min, max;
    const char* outOfRange;
    const char* changed; // takes the stored value (%u)
    // Below `low` the value is kept with the warning `lowWarning` (takes `low` as %u, then the
    // value as %d), for the types `lowApplies` accepts (null: every type).
    std::uint32_t low = 0;
    const char* lowWarning = nullptr;
    bool (*lowApplies)(const CVcdObj&) = nullptr;
};

// Margins below this many sectors may not play on the disc types that have margins.
constexpr std::uint32_t kRecommendedMinMargin = 15;

// Limits the margin warnings to the types that carry margins; for MPEG2 types a small margin is
// stored silently.
bool HasMargins(const CVcdObj& obj) {
    return obj.HasCap(VCD_CAP_MARGINS);
}

// For the pregap, the low warning applies to every type. On a type with margins, a front margin of
// 10 stays 10 and logs "(10 < 15 sectors)" through the positional arguments.
const NumberParam kNumberParams[] = {
    {VCD_PARAM_VOLUME_COUNT, &CVcdObj::volumeCount, 1, 65535,
     "volume count out of range, clamping to range", "changed volume count to %u"},
    {VCD_PARAM_VOLUME_NUMBER, &CVcdObj::volumeNumber, 1, 65535,
     "volume number out of range, clamping to range", "changed volume number to %u"},
    {VCD_PARAM_RESTRICTION, &CVcdObj::restriction, 0, 3,
     "restriction out of range, clamping to range", "changed restriction number to %u"},
    {VCD_PARAM_TRACK_PREGAP, &CVcdObj::trackPregap, 1, 300,
     "pregap out of range, clamping to allowed range", "changed pregap to %u",
     support::kStandardPregapSectors,
     "track pre gap set below %u sectors; created (s)vcd may be non-working"},
    {VCD_PARAM_TRACK_FRONT_MARGIN, &CVcdObj::trackFrontMargin, 0, 150,
     "front margin out of range, clamping to allowed range", "changed front margin to %u",
     kRecommendedMinMargin,
     "front margin set smaller than recommended (%2$d < %1$u sectors) for disc type used",
     HasMargins},
    {VCD_PARAM_TRACK_REAR_MARGIN, &CVcdObj::trackRearMargin, 0, 150,
     "rear margin out of range, clamping to allowed range", "changed rear margin to %u",
     kRecommendedMinMargin,
     "rear margin set smaller than recommended (%2$d < %1$u sectors) for disc type used",
     HasMargins},
};

// A flag: non-zero sets it. A type `applies` refuses (null: none) leaves it as it is.
struct FlagParam {
    // The flag's field on CVcdObj, reached as a pointer to member.
    int key;
    bool CVcdObj::*field;
    bool (*applies)(const CVcdObj&);
    LogLine say;         // how a change is logged
    const char* changed; // takes the new flag (%d); null: a change is not logged
    const char* setting; // warned when the flag is set; null: none
};

bool IsSvcd(const CVcdObj& obj) {
    return obj.type == VcdType::Svcd;
}

bool HasSvcdFiles(const CVcdObj& obj) {
    return obj.HasCap(VCD_CAP_SVCD_FILES);
}

// The VCD3.0 flags take effect only on SVCD and log no change line, only their warning when
// enabled. The scan-offset flag needs the SVCD file set and is logged at debug level.
const FlagParam kFlagParams[] = {
    {VCD_PARAM_NEXT_VOLUME_LID2, &CVcdObj::nextVolumeLid2, nullptr, &CVcdLog::Info,
     "changing 'next volume use lid 2' to %d", nullptr},
    {VCD_PARAM_NEXT_VOLUME_SEQUENCE2, &CVcdObj::nextVolumeSequence2, nullptr, &CVcdLog::Info,
     "changing 'next volume use sequence 2' to %d", nullptr},
    {VCD_PARAM_VCD30_MPEGAV_FOLDER, &CVcdObj::vcd30MpegAvFolder, IsSvcd, &CVcdLog::Info, nullptr,
     "!! enabling deprecated VCD3.0 MPEGAV folder -- SVCD will not be IEC62107 compliant !!"},
    {VCD_PARAM_VCD30_ENTRY_SVD, &CVcdObj::vcd30EntrySvd, IsSvcd, &CVcdLog::Info, nullptr,
     "!! enabling deprecated VCD3.0 ENTRYSVD signature -- SVCD will not be IEC62107 compliant !!"},
    {VCD_PARAM_VCD30_TRACK_SVD, &CVcdObj::vcd30TrackSvd, IsSvcd, &CVcdLog::Info, nullptr,
     "!! enabling deprecated VCD3.0 TRACK.SVD format -- SVCD will not be IEC62107 compliant !!"},
    {VCD_PARAM_UPDATE_SCAN_OFFSETS, &CVcdObj::updateScanOffsets, HasSvcdFiles, &CVcdLog::Debug,
     "changing 'update scan offsets' to %d", nullptr},
    {VCD_PARAM_RELAXED_APS, &CVcdObj::relaxedAps, nullptr, &CVcdLog::Info,
     "changing 'relaxed aps' to %d", nullptr},
    {VCD_PARAM_LEADOUT_PAUSE, &CVcdObj::leadoutPause, nullptr, &CVcdLog::Info,
     "changing 'leadout pause' to %d", nullptr},
};

// A linear search; null tells SetParam to try the next table or report -1.
template <typename Param, std::size_t N> const Param* FindParam(const Param (&table)[N], int key) {
    for (const Param& p : table)
        if (p.key == key) return &p;
    return nullptr;
}

} // namespace

// Only the text table is searched. The new text is stored and the change is logged even when it
// equals the old one; an unknown key returns -1 and nothing changes.
int CVcdObj::SetParam(int key, const char* text) {
    const TextParam* p = FindParam(kTextParams, key);
    if (!p) return -1;
    std::string& field = this->*p->field;
    field = CutText(log, text, p->max, p->tooLong);
    log.Info(p->changed, field.c_str());
    return 0;
}

// The equality test runs before clamping. With restriction at 3, a value of 7 is not equal, so it
// warns, clamps to 3, stores it and logs the change; a value of 3 returns at once with no message.
// Number keys are tried before flag keys; a key in neither table gives -1.
int CVcdObj::SetParam(int key, std::uint32_t value) {
    if (const NumberParam* p = FindParam(kNumberParams, key)) {
        std::uint32_t& field = this->*p->field;
        if (value == field) return 0;
        if (value < p->min || value > p->max) {
            log.Warn("%s", p->outOfRange);
            value = value < p->min ? p->min : p->max;
        }
        if (p->lowWarning && value < p->low && (!p->lowApplies || p->lowApplies(*this)))
            log.Warn(p->lowWarning, p->low, static_cast<int>(value));
        field = value;
        log.Info(p->changed, value);
        return 0;
    }
    if (const FlagParam* p = FindParam(kFlagParams, key)) {
        bool& field = this->*p->field;
        const bool flag = value != 0;
        // An unchanged flag, or a type the entry does not apply to, returns 0 without any log
        // line.
        if (flag == field || (p->applies && !p->applies(*this))) return 0;
        field = flag;
        if (p->setting && flag) log.Warn("%s", p->setting);
        if (p->changed) (log.*p->say)(p->changed, flag ? 1 : 0);
        return 0;
    }
    return -1;
}

// Asks ItemKind whether any kind of item already uses the id; an id that is not given is never
// taken.
bool CVcdObj::IdTaken(const char* id) const {
    return Given(id) && ItemKind(*this, id) != VCD_ITEM_NONE;
}

// With no id this yields the most recently added sequence, or null when there is none. Names match
// case-insensitively, and sequences without an id never match a name.
CMpegSequence* CVcdObj::FindSequence(const char* id) const {
    if (!Given(id)) return sequences.Last();
    return sequences.Find(
        [&](const CMpegSequence& s) { return !s.id.empty() && StrCaseCompare(s.id, id) == 0; });
}

CMpegSegment* CVcdObj::FindSegment(const char* id) const {
    if (!Given(id)) return segments.Last();
    return segments.Find(
        [&](const CMpegSegment& s) { return !s.id.empty() && StrCaseCompare(s.id, id) == 0; });
}

// Access-point checking is strict unless relaxedAps is set. A negative scan result maps to -2 and
// a positive one to -1, so callers can tell the two failure kinds apart.
int CVcdObj::ScanSource(CVcdMpegSource& source, const char* id) {
    const int rc = source.Scan(!relaxedAps, updateScanOffsets, id);
    if (rc < 0) return -2;
    if (rc != 0) return -1;
    // A track or segment of nothing but zeros (or of nothing) would still make an image.
    const MpegStreamInfo& info = source.GetInfo();
    if (info.packets == 0) {
        log.Error("mpeg is empty?");
        return -1;
    }
    if (info.version == MPEG_VERSION_UNKNOWN) {
        log.Error("input mpeg stream holds no MPEG pack -- aborting");
        return -1;
    }
    return 0;
}

// Checks run before the source is moved from, so on any failure the caller still owns it. On
// success the source belongs to the new segment and 0 is returned, not an index.
int CVcdObj::AddSegment(std::unique_ptr<CVcdMpegSource>& source, const char* id) {
    if (!HasCap(VCD_CAP_PBC)) {
        log.Error("segment play items not supported for this vcd type");
        return -1;
    }
    if (!Given(id)) {
        log.Error("no id given for segment play item");
        return -1;
    }
    if (IdTaken(id)) {
        log.Error("item id (%s) exists already", id);
        return -1;
    }
    if (!source) return -1;
    if (const int rc = ScanSource(*source, id); rc != 0) return rc;
    const std::uint32_t packets = source->GetInfo().packets;

    auto segment = std::make_unique<CMpegSegment>();
    segment->source = std::move(source);
    segment->id = id;
    // Rounds the packet count up to whole segment units, so one packet more than a unit allocates
    // two segments.
    segment->segmentCount =
        (packets + support::kSegmentUnitSectors - 1) / support::kSegmentUnitSectors;
    log.Debug("SPI length is %d sector(s), allocated %d segment(s)", static_cast<int>(packets),
              static_cast<int>(segment->segmentCount));
    segments.Append(std::move(segment));
    // The number shown is the zero-based index of the new segment.
    log.Info("added segment #%02d...", static_cast<int>(segments.Size() - 1));
    return 0;
}

// The item id is optional, but a default entry id must be unused and differ (case-sensitively)
// from the item id. Failures before the scan leave the source with the caller.
int CVcdObj::AddSequence(std::unique_ptr<CVcdMpegSource>& source, const char* id,
                         const char* defaultEntryId) {
    if (Given(id) && IdTaken(id)) {
        log.Error("item id (%s) exist already", id);
        return -1;
    }
    if (Given(defaultEntryId)) {
        if (IdTaken(defaultEntryId)) {
            log.Error("default entry id (%s) exist already", defaultEntryId);
            return -1;
        }
        if (id && std::strcmp(id, defaultEntryId) == 0) {
            log.Error("default entry id == item id (%s)", id);
            return -1;
        }
    }
    if (!source) return -1;
    if (const int rc = ScanSource(*source, id); rc != 0) return rc;

    auto sequence = std::make_unique<CMpegSequence>();
    sequence->source = std::move(source);
    sequence->id = id ? id : "";
    sequence->defaultEntryId = defaultEntryId ? defaultEntryId : "";
    const MpegStreamInfo& info = sequence->info();
    // Each track starts one pregap after the sectors of all earlier tracks. With sequenceSectors
    // 0, pregap P and margins 30 and 45, a 500-packet stream gives relStart P and length 575; if
    // 575 is below kMinTrackSectors, padding fills the difference and sequenceSectors becomes P
    // plus kMinTrackSectors.
    sequence->relStart = sequenceSectors + trackPregap;
    const std::uint32_t length = trackFrontMargin + info.packets + trackRearMargin;
    sequence->padSectors = length < kMinTrackSectors ? kMinTrackSectors - length : 0;
    sequenceSectors = sequence->relStart + length + sequence->padSectors;
    if (sequence->padSectors > 0)
        log.Info("track shorter than 4 seconds (%u sectors): padded with %u empty sectors",
                 static_cast<unsigned>(length), static_cast<unsigned>(sequence->padSectors));

    // The checks from here on only warn; the sequence is still added.
    if (info.packets < 75) log.Warn("mpeg stream shorter than 75 sectors");
    const MpegNorm norm = GetNorm(info.video[0]);
    if (!HasCap(VCD_CAP_PAL_OK) && norm != MPEG_NORM_NTSC && norm != MPEG_NORM_FILM)
        log.Warn("VCD 1.x should contain only NTSC/FILM video (may work with PAL nevertheless)");
    if (!HasCap(VCD_CAP_MPEG1) && info.version == MPEG_VERSION_1)
        log.Warn("this VCD type should not contain MPEG1 streams");
    if (!HasCap(VCD_CAP_MPEG2) && info.version == MPEG_VERSION_2)
        log.Warn("this VCD type should not contain MPEG2 streams");
    // Warns unless exactly the first of the three video streams was seen.
    if (!info.video[0].seen || info.video[1].seen || info.video[2].seen)
        log.Warn("sequence items should contain a motion video stream!");

    sequences.Append(std::move(sequence));
    const int index = static_cast<int>(sequences.Size() - 1);
    log.Info("added sequence #%02d...", index);
    // Unlike the other Add methods, success returns the new sequence's index, which may be 0.
    return index;
}

// A null or empty sequence id targets the last sequence added. Entries are kept ordered by
// CompareByTime, so the call order of entries does not matter.
int CVcdObj::AddEntry(const char* sequenceId, double time, const char* entryId) {
    CMpegSequence* sequence = FindSequence(sequenceId);
    if (!sequence) {
        log.Error("sequence id `%s' not found", Shown(sequenceId));
        return -1;
    }
    if (sequence->entries.Size() >= kMaxEntriesPerSequence) {
        log.Error("only %d entries per sequence allowed!",
                  static_cast<int>(kMaxEntriesPerSequence));
        return -1;
    }
    if (Given(entryId) && IdTaken(entryId)) {
        log.Error("item id (%s) exists already", entryId);
        return -1;
    }
    auto entry = std::make_unique<CVcdEntry>();
    entry->time = time;
    entry->id = entryId ? entryId : "";
    sequence->entries.InsertSorted(std::move(entry), [](const CVcdEntry& a, const CVcdEntry& b) {
        return CompareByTime(a.time, b.time);
    });
    return 0;
}

namespace {

// The pause id is stored but only warned about and never checked against other ids. Pauses are
// kept in time order, and the result is always 0.
int InsertPause(CVcdLog& log, CVcdList<CVcdPause>& pauses, double time, const char* pauseId) {
    if (Given(pauseId)) log.Warn("pause id ignored...");
    auto pause = std::make_unique<CVcdPause>();
    pause->time = time;
    pause->id = pauseId ? pauseId : "";
    pauses.InsertSorted(std::move(pause), [](const CVcdPause& a, const CVcdPause& b) {
        return CompareByTime(a.time, b.time);
    });
    log.Debug("added autopause point at %f", time);
    return 0;
}

} // namespace

int CVcdObj::AddSequencePause(const char* sequenceId, double time, const char* pauseId) {
    CMpegSequence* sequence = FindSequence(sequenceId);
    if (!sequence) {
        log.Error("sequence id '%s' not found", Shown(sequenceId));
        return -1;
    }
    return InsertPause(log, sequence->pauses, time, pauseId);
}

int CVcdObj::AddSegmentPause(const char* segmentId, double time, const char* pauseId) {
    CMpegSegment* segment = FindSegment(segmentId);
    if (!segment) {
        log.Error("segment id '%s' not found", Shown(segmentId));
        return -1;
    }
    return InsertPause(log, segment->pauses, time, pauseId);
}

// On any refusal the list stays with the caller; on success it is moved into pbcList. An empty id
// skips the collision check.
int CVcdObj::AddPbc(std::unique_ptr<CPbc>& pbc) {
    if (!HasCap(VCD_CAP_PBC)) {
        log.Error("PBC not supported for current VCD type");
        return -1;
    }
    if (!pbc) return -1;
    if (!pbc->id.empty() && IdTaken(pbc->id.c_str())) {
        log.Error("pbc id (%s) exists already", pbc->id.c_str());
        return -1;
    }
    // Every list needs a slot in the LOT.
    if (pbcList.Size() >= kMaxPbcLists) {
        log.Error("too many pbc lists (max=%d)", static_cast<int>(kMaxPbcLists));
        return -1;
    }
    pbcList.Append(std::move(pbc));
    return 0;
}

// An invalid path returns 1 rather than -1; CheckDirPath receives the log and may add its own
// messages first.
int CVcdObj::AddDirectory(const char* path) {
    if (!CheckDirPath(log, path)) {
        log.Error("pathname '%s' is not a valid iso pathname", Shown(path));
        return 1;
    }
    customDirs.Insert(path);
    return 0;
}

// A missing stream or an unreadable size gives -1; bad content or a bad path gives 1. The stream
// is closed once its size is known, so it is already closed when a later check fails and leaves it
// with the caller.
int CVcdObj::AddFile(const char* path, std::unique_ptr<CVcdStream>& stream, bool raw) {
    if (!stream) return -1;
    const std::int64_t size = stream->GetSize();
    if (size < 0) return -1;
    stream->Close();

    std::int64_t sectors = 0;
    // Raw files must fill whole Mode 2 sectors, so a non-empty size must divide evenly; other
    // files are rounded up to whole Form 1 data sectors, and an empty one takes 0 sectors.
    if (raw) {
        if (size == 0) {
            log.Error("raw mode2 file must not be empty\n");
            return 1;
        }
        if (size % support::kMode2SectorSize != 0) {
            log.Error("raw mode2 file must have size multiple of %d \n",
                      static_cast<int>(support::kMode2SectorSize));
            return 1;
        }
        sectors = size / support::kMode2SectorSize;
    } else {
        sectors = (size + support::kForm1DataSize - 1) / support::kForm1DataSize;
    }
    if (!CheckFilePath(log, path)) {
        log.Error("pathname '%s' is not a valid iso pathname", Shown(path));
        return 1;
    }

    auto file = std::make_unique<CCustomFile>();
    file->path = path;
    file->stream = std::move(stream);
    file->raw = raw;
    file->size = size;
    file->startSector = 0;
    // The sector count is narrowed to 32 bits when stored.
    file->sectors = static_cast<std::uint32_t>(sectors);
    customFiles.Append(std::move(file));
    return 0;
}
