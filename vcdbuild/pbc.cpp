/*
 * Lays out the playback control lists of a project as PSD records and the LOT table that points at
 * them. Lists name other lists and play items by id; ids are resolved to play item numbers (PINs)
 * by scanning sequences, entry points and segments in order, and to list offsets through the
 * list's stored offsets. AssignOffsets must run first, since it sets each list's lid and its plain
 * and extended offsets and the PSD sizes that CheckPbcLimits, WritePsd and WriteLot read. The
 * reachability walk shares one pending work list across nested MarkReferences calls and leaves
 * visited and reachable flags on the lists, sequences and segments.
 */
#include "pbc.h"

#include "string_helpers.h"
#include "support/byte_order.h"
#include "support/cd_geometry.h"
#include "vcd_project.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Size of the LOT buffer WriteLot fills: 32768 two-byte entries.
constexpr std::size_t kLotSize = 65536;
// Offset written for an empty or unknown list id.
constexpr std::uint16_t kNoTarget = 0xFFFF;
// The two values below 0xFFFF are written only into the default field of a multi-default selection
// list.
constexpr std::uint16_t kMultiDefault = 0xFFFE;
constexpr std::uint16_t kMultiDefaultNoNumeric = 0xFFFD;
// The count bytes of play and selection lists are 8 bits wide: a longer list is cut there, in
// its size and in its record alike, so that the record stays what its count byte says.
constexpr std::size_t kMaxListCount = 255;
constexpr int kMaxSelections = 99;
constexpr std::int32_t kMaxLoopCount = 127;
// Highest lid the LOT can index: 32767, since entry 0 of the 32768 two-byte entries is the leading
// 0 that WriteLot stores.
constexpr int kMaxLotLid = static_cast<int>(kLotSize / 2 - 1);
constexpr std::uint32_t kMaxEntryPins = 500;    // 100..599
constexpr std::uint32_t kMaxSegmentPins = 1980; // 1000..2979

// SVCD and HQVCD projects get the SVCD record layout: selection areas, the flag byte of selection
// lists and the fields of end lists.
bool SvcdLike(const CVcdObj& project) {
    return project.type == VcdType::Svcd || project.type == VcdType::Hqvcd;
}

// Records are placed on 8-byte boundaries because offsets are stored divided by 8; e.g. 14 gives
// 21 & ~7 = 16, and 26 gives 32.
std::uint32_t RoundUp8(std::uint32_t size) {
    return (size + 7) & ~7u;
}

std::size_t ListCount(std::size_t count) {
    return std::min(count, kMaxListCount);
}

// What an id names among the play items of a project.
struct PlayItem {
    // Stays VCD_ITEM_NONE with pin 0 when the id matches nothing.
    int kind = VCD_ITEM_NONE;
    int pin = 0;
    CMpegSequence* sequence = nullptr; // for sequences and entry points: the sequence
    CMpegSegment* segment = nullptr;
};

bool SameId(const std::string& itemId, const std::string& id) {
    return !itemId.empty() && StrCaseCompare(itemId, id) == 0;
}

// Search order is sequences, then entry points, then segments, and the first match wins, so an id
// used twice resolves to the earlier kind. An empty id matches nothing because SameId rejects
// empty item ids too.
PlayItem FindPlayItem(const CVcdObj& project, const std::string& id) {
    PlayItem found;
    if (id.empty()) return found;
    int k = 0;
    for (const auto& sequence : project.sequences) {
        if (SameId(sequence->id, id)) {
            found.kind = VCD_ITEM_SEQUENCE;
            // The first sequence gets PIN 2, the second 3, and so on.
            found.pin = k + 2;
            found.sequence = sequence.get();
            return found;
        }
        ++k;
    }
    // Every sequence has an entry point at the start of its track, named or not.
    int n = 0;
    for (const auto& sequence : project.sequences) {
        if (SameId(sequence->defaultEntryId, id)) {
            found.kind = VCD_ITEM_ENTRY;
            found.pin = 100 + n;
            found.sequence = sequence.get();
            return found;
        }
        // The default entry takes a number even when unnamed, so with two sequences of one named
        // entry each the PINs are 100, 101, 102, 103 in order.
        ++n;
        for (const auto& entry : sequence->entries) {
            if (SameId(entry->id, id)) {
                found.kind = VCD_ITEM_ENTRY;
                found.pin = 100 + n;
                found.sequence = sequence.get();
                return found;
            }
            ++n;
        }
    }
    std::uint32_t units = 0;
    for (const auto& segment : project.segments) {
        if (SameId(segment->id, id)) {
            found.kind = VCD_ITEM_SEGMENT;
            // Segment PINs advance by each segment's unit count: segments of 3 and 2 units get
            // 1000 and 1003.
            found.pin = static_cast<int>(1000 + units);
            found.segment = segment.get();
            return found;
        }
        units += segment->segmentCount;
    }
    return found;
}

// The 16-bit PSD offset (in units of 8 bytes) of the list named `id`.
std::uint16_t TargetOffset(const CVcdObj& project, const std::string& id, bool extended) {
    // No target is not an error; only a non-empty id that names no list is reported.
    if (id.empty()) return kNoTarget;
    const CPbc* target = project.pbcList.FindItem(id);
    if (!target) {
        project.log.Error("PSD: referenced PSD '%s' not found", id.c_str());
        return kNoTarget;
    }
    // The stored offsets are multiples of 8 from AssignOffsets, so the division is exact; a list
    // not yet placed yields 0.
    return static_cast<std::uint16_t>((extended ? target->offsetExt : target->offset) / 8);
}

// The PIN of a play item of a record; an id that names nothing is reported and gives 0.
std::uint16_t RecordPin(const CVcdObj& project, const std::string& id) {
    // An empty id gives 0 without an error.
    if (id.empty()) return 0;
    const int pin = LookupPin(project, id);
    if (pin == 0) project.log.Error("PSD: referenced play item '%s' not found", id.c_str());
    return static_cast<std::uint16_t>(pin);
}

// The low 15 bits hold the lid and the top bit marks a rejected list; lid 5 rejected gives 0x8005.
std::uint16_t LidField(const CPbc& pbc) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(pbc.lid) & 0x7FFF) |
                                      (pbc.rejected ? 0x8000u : 0u));
}

// The four bytes are cleared first, so an absent area, all-zero coordinates and a reported bad
// area all come out as zeros.
void PutArea(const CVcdObj& project, const CPbcSelect& select, const PbcArea* area,
             std::uint8_t* p) {
    std::memset(p, 0, 4);
    if (!area || !area->present) return;
    if (!area->x1 && !area->y1 && !area->x2 && !area->y2) return;
    if (area->x1 >= area->x2) {
        project.log.Error("selection '%s': area x1 >= x2 (%d >= %d)", select.id.c_str(), area->x1,
                          area->x2);
        return;
    }
    if (area->y1 >= area->y2) {
        project.log.Error("selection '%s': area y1 >= y2 (%d >= %d)", select.id.c_str(), area->y1,
                          area->y2);
        return;
    }
    p[0] = area->x1;
    p[1] = area->y1;
    p[2] = area->x2;
    p[3] = area->y2;
}

// Reachability visits run from a work list rather than by recursion, so that long chains of
// lists cannot exhaust the stack.
thread_local std::vector<CPbc*>* g_pending = nullptr;

// The outermost call owns the work list; calls made from inside MarkReferences only queue the list
// and return. Setting visited before queuing keeps each list queued once and ends cycles.
void VisitList(CVcdObj& project, CPbc* item) {
    if (!item || item->id.empty() || item->visited) return;
    item->visited = true;
    if (g_pending) {
        g_pending->push_back(item);
        return;
    }
    std::vector<CPbc*> work{item};
    g_pending = &work;
    while (!work.empty()) {
        CPbc* next = work.back();
        work.pop_back();
        next->MarkReferences(project);
    }
    // Reset so that the next top-level call starts its own loop instead of pushing onto a list
    // that is gone.
    g_pending = nullptr;
}

void VisitId(CVcdObj& project, const std::string& id) {
    if (id.empty()) return;
    VisitList(project, project.pbcList.FindItem(id));
}

// Only sequence and segment ids set a reachable flag here.
void MarkPlayItem(CVcdObj& project, const std::string& id) {
    const PlayItem item = FindPlayItem(project, id);
    if (item.kind == VCD_ITEM_SEQUENCE) item.sequence->reachable = true;
    if (item.kind == VCD_ITEM_SEGMENT) item.segment->reachable = true;
}

bool MultiDefault(const CPbcSelect& select) {
    return select.defaultKind == PBC_DEFAULT_MULTI ||
           select.defaultKind == PBC_DEFAULT_MULTI_NO_NUMERIC;
}

} // namespace

int CPbc::Compare(const std::string& otherId) const {
    return StrCaseCompare(id, otherId);
}

// Play list

std::uint32_t CPbcPlay::GetSize(const CVcdObj&, bool) const {
    // A 14-byte header plus one 2-byte PIN per item, the count cut at 255.
    return static_cast<std::uint32_t>(14 + 2 * ListCount(itemIds.size()));
}

void CPbcPlay::MarkReferences(CVcdObj& project) {
    VisitId(project, prevId);
    VisitId(project, nextId);
    VisitId(project, returnId);
    for (const std::string& item : itemIds)
        MarkPlayItem(project, item);
}

void CPbcPlay::Write(const CVcdObj& project, std::uint8_t* record, bool extended) const {
    const std::size_t count = ListCount(itemIds.size());
    // Record type byte of a play list.
    record[0] = 0x10;
    record[1] = static_cast<std::uint8_t>(count);
    support::StoreBE16(record + 2, LidField(*this));
    support::StoreBE16(record + 4, TargetOffset(project, prevId, extended));
    support::StoreBE16(record + 6, TargetOffset(project, nextId, extended));
    support::StoreBE16(record + 8, TargetOffset(project, returnId, extended));
    // Playing time is stored in fifteenths of a second: 2.5 s gives 37.5, truncated to 37. A
    // negative or NaN value fails ticks > 0 and gives 0; above 65535 the value is clamped.
    const double ticks = std::trunc(playingTime * 15);
    const std::uint32_t time = !(ticks > 0)    ? 0
                               : ticks > 65535 ? 65535
                                               : static_cast<std::uint32_t>(ticks);
    support::StoreBE16(record + 10, time);
    record[12] = CodeWaitTime(project, waitTime);
    record[13] = CodeWaitTime(project, autoPauseWaitTime);
    // The items past the 255th are left out, matching the count byte and GetSize.
    for (std::size_t i = 0; i < count; ++i)
        support::StoreBE16(record + 14 + 2 * i, RecordPin(project, itemIds[i]));
}

// Selection list

std::uint32_t CPbcSelect::GetSize(const CVcdObj& project, bool extended) const {
    const std::size_t nos = ListCount(selectIds.size());
    // 20 header bytes, 2 bytes per selection offset, 16 bytes for the four fixed areas and 4 per
    // selection area: 3 selections give 54 bytes, placed as 56; the short form gives 26, placed as
    // 32.
    if (extended || SvcdLike(project)) return static_cast<std::uint32_t>(36 + 6 * nos);
    return static_cast<std::uint32_t>(20 + 2 * nos);
}

void CPbcSelect::MarkReferences(CVcdObj& project) {
    VisitId(project, prevId);
    VisitId(project, nextId);
    VisitId(project, returnId);
    // The default target of a multi-default list is not written, so it is not followed either.
    if (!MultiDefault(*this)) VisitId(project, defaultId);
    VisitId(project, timeoutId);
    for (const std::string& target : selectIds)
        VisitId(project, target);
    MarkPlayItem(project, itemId);
}

void CPbcSelect::Write(const CVcdObj& project, std::uint8_t* record, bool extended) const {
    CVcdLog& log = project.log;
    const char* name = id.c_str();
    const long long nosAll = static_cast<long long>(selectIds.size());
    const std::size_t nos = ListCount(selectIds.size());
    const bool areas = extended || SvcdLike(project);

    // These checks only log; the record is written regardless.
    if (bsn < 1 || bsn > 99) log.Error("selection '%s': BSN (%d) not in range [1..99]", name, bsn);
    if (nosAll > kMaxSelections)
        log.Error("selection '%s': too many selections (%lld > 99)", name, nosAll);
    // BSN plus the number of selections may not pass 100: BSN 90 with 12 selections gives 102 and
    // is reported.
    if (static_cast<long long>(bsn) + nosAll > 100)
        log.Error("selection '%s': (BSN (%d) + NOS (%lld)) > 100", name, bsn, nosAll);
    if (defaultKind == PBC_DEFAULT_MULTI && !defaultId.empty())
        log.Warn("ignoring default target '%s' for multi default selection '%s'", defaultId.c_str(),
                 name);
    if (defaultKind == PBC_DEFAULT_MULTI_NO_NUMERIC && !defaultId.empty())
        log.Warn("ignoring default target '%s' for multi default (w/o num) selection '%s'",
                 defaultId.c_str(), name);
    if (loopCount > kMaxLoopCount) log.Warn("loop count %d > 127", loopCount);
    if (loopCount != 0 && waitTime >= 0 && timeoutId.empty() && selectIds.empty())
        log.Warn("PSD: selection '%s': neither timeout nor select target available, but neither "
                 "loop count is infinite nor timeout wait time",
                 name);
    if (!timeoutId.empty() && (waitTime < 0 || loopCount == 0))
        log.Warn("PSD: selection '%s': timeout target '%s' is never used due to loop count or "
                 "timeout wait time given",
                 name, timeoutId.c_str());

    // Record type byte: 0x1A for the extended PSD, 0x18 otherwise.
    record[0] = extended ? 0x1A : 0x18;
    record[1] = SvcdLike(project) ? 0x01 : 0x00;
    record[2] = static_cast<std::uint8_t>(nos);
    record[3] = static_cast<std::uint8_t>(bsn);
    support::StoreBE16(record + 4, LidField(*this));
    support::StoreBE16(record + 6, TargetOffset(project, prevId, extended));
    support::StoreBE16(record + 8, TargetOffset(project, nextId, extended));
    support::StoreBE16(record + 10, TargetOffset(project, returnId, extended));
    // A multi-default kind overrides any default id with its reserved value.
    std::uint16_t def = kNoTarget;
    if (defaultKind == PBC_DEFAULT_MULTI)
        def = kMultiDefault;
    else if (defaultKind == PBC_DEFAULT_MULTI_NO_NUMERIC)
        def = kMultiDefaultNoNumeric;
    else
        def = TargetOffset(project, defaultId, extended);
    support::StoreBE16(record + 12, def);
    support::StoreBE16(record + 14, TargetOffset(project, timeoutId, extended));
    record[16] = CodeWaitTime(project, waitTime);
    // The count is clamped to 0..127 so the top bit stays free for the delayed-jump flag: 200 with
    // jumpDelayed gives 127 | 0x80 = 0xFF.
    const std::int32_t loops = std::clamp<std::int32_t>(loopCount, 0, kMaxLoopCount);
    record[17] = static_cast<std::uint8_t>(loops | (jumpDelayed ? 0x80 : 0));
    support::StoreBE16(record + 18, RecordPin(project, itemId));
    for (std::size_t i = 0; i < nos; ++i)
        support::StoreBE16(record + 20 + 2 * i, TargetOffset(project, selectIds[i], extended));

    // A multi-default list must play a sequence or entry point and offer one selection per entry
    // point of that sequence.
    if (MultiDefault(*this)) {
        if (jumpDelayed) log.Warn("selection '%s': jump timing shall be immediate", name);
        if (bsn != 1) log.Error("selection '%s': (BSN != 1) for multi default selection", name);
        if (itemId.empty()) {
            log.Error("selection '%s': play nothing play item not allowed for multidefault list",
                      name);
        } else {
            const PlayItem item = FindPlayItem(project, itemId);
            if (item.kind != VCD_ITEM_SEQUENCE && item.kind != VCD_ITEM_ENTRY) {
                log.Error("selection '%s': play item '%s' is requried to be sequence or entry "
                          "point item for multi default selecton",
                          name, itemId.c_str());
            } else {
                // The +1 counts the default entry at the start of the track, as FindPlayItem
                // numbers it.
                const long long points = static_cast<long long>(item.sequence->entries.Size()) + 1;
                if (points != nosAll)
                    log.Error("selection '%s': number of entrypoints (%lld for sequence '%s') != "
                              "number of selections (%lld)",
                              name, points, item.sequence->id.c_str(), nosAll);
            }
        }
    }

    // Same condition as GetSize, so the area bytes fit the size reserved for the record.
    if (!areas) return;
    // Areas follow the selection offsets: previous, next, return and default first, then one per
    // selection; a selection without an area entry gets zeros.
    std::uint8_t* p = record + 20 + 2 * nos;
    PutArea(project, *this, &prevArea, p);
    PutArea(project, *this, &nextArea, p + 4);
    PutArea(project, *this, &returnArea, p + 8);
    PutArea(project, *this, &defaultArea, p + 12);
    p += 16;
    for (std::size_t i = 0; i < nos; ++i)
        PutArea(project, *this, i < selectAreas.size() ? &selectAreas[i] : nullptr, p + 4 * i);
}

// End list

std::uint32_t CPbcEnd::GetSize(const CVcdObj&, bool) const {
    // Fixed 8 bytes whatever the project type.
    return 8;
}

void CPbcEnd::MarkReferences(CVcdObj& project) {
    MarkPlayItem(project, imageId);
}

void CPbcEnd::Write(const CVcdObj& project, std::uint8_t* record, bool) const {
    CVcdLog& log = project.log;
    // Cleared first so a non-SVCD end list is the type byte followed by zeros.
    std::memset(record, 0, 8);
    record[0] = 0x1F;
    if (!SvcdLike(project)) {
        if (nextDisc != 0 || !imageId.empty())
            log.Warn("extended end list attributes ignored for non-SVCD");
        return;
    }
    // The next-disc number is cut to one byte.
    record[1] = static_cast<std::uint8_t>(nextDisc);
    if (imageId.empty()) return;
    if (nextDisc == 0)
        log.Warn("PSD: endlist '%s': change disc picture given, but next volume is 0", id.c_str());
    const std::uint16_t pin = RecordPin(project, imageId);
    support::StoreBE16(record + 2, pin);
    const PlayItem item = FindPlayItem(project, imageId);
    if (item.kind == VCD_ITEM_SEGMENT) {
        const MpegStreamInfo& info = item.segment->info();
        // Warns when the segment has a stream 0 video stream or has neither stream 1 nor stream 2.
        if (info.video[0].seen || (!info.video[1].seen && !info.video[2].seen))
            log.Warn("PSD: endlist '%s': referenced play item '%s' should be a still picture",
                     id.c_str(), imageId.c_str());
    } else {
        log.Warn("PSD: endlist '%s': referenced play item '%s' is not a segment play item",
                 id.c_str(), imageId.c_str());
    }
}

// The list

CPbc* CPbcList::FindItem(const std::string& id) const {
    if (id.empty()) return nullptr;
    return Find([&](const CPbc& pbc) { return pbc.Compare(id) == 0; });
}

// Linear scan; the first list whose id matches case-insensitively gives the 1-based position.
int CPbcList::Position(const std::string& id) const {
    if (id.empty()) return 0;
    int position = 0;
    for (const auto& pbc : *this) {
        ++position;
        if (pbc->Compare(id) == 0) return position;
    }
    return 0;
}

int LookupPin(const CVcdObj& project, const std::string& id) {
    return FindPlayItem(project, id).pin;
}

// A play item id takes precedence over a list with the same id.
int ItemKind(const CVcdObj& project, const std::string& id) {
    if (id.empty()) return VCD_ITEM_NONE;
    const PlayItem item = FindPlayItem(project, id);
    if (item.kind != VCD_ITEM_NONE) return item.kind;
    return project.pbcList.FindItem(id) ? VCD_ITEM_PBC : VCD_ITEM_NONE;
}

// Each call on a project that lacks PBC capability logs the warning again.
bool IsPbcInUse(const CVcdObj& project) {
    if (project.pbcList.Empty()) return false;
    if (project.HasCap(VCD_CAP_PBC)) return true;
    project.log.Warn("PBC list not empty but VCD type not capable of PBC!");
    return false;
}

int PbcItemCount(const CVcdObj& project) {
    return IsPbcInUse(project) ? static_cast<int>(project.pbcList.Size()) : 0;
}

// Lids are numbered from 1 in list order, rejected lists included. Each record, padded to 8 bytes,
// starts in the current form 1 sector when it fits in what is left of it and otherwise at the next
// sector boundary; e.g. 40 bytes left and a 56-byte record move the position on by 40. A record
// starting on a boundary is never moved, even if larger than a sector.
void AssignOffsets(CVcdObj& project) {
    const bool ext = project.HasCap(VCD_CAP_EXT_PBC);
    std::uint32_t pos = 0;
    std::uint32_t posExt = 0;
    auto place = [](std::uint32_t& position, std::uint32_t size) {
        const std::uint32_t used = position % support::kForm1DataSize;
        if (used != 0 && size > support::kForm1DataSize - used)
            position += support::kForm1DataSize - used;
        const std::uint32_t at = position;
        position += size;
        return at;
    };
    std::int32_t lid = 0;
    for (const auto& pbc : project.pbcList) {
        pbc->lid = ++lid;
        pbc->offset = place(pos, RoundUp8(pbc->GetSize(project, false)));
        if (ext) pbc->offsetExt = place(posExt, RoundUp8(pbc->GetSize(project, true)));
    }
    // The PSD size is the end of the last padded record; the extended size stays 0 without the
    // extended PBC capability.
    project.pbcList.psdSize = pos;
    project.pbcList.extPsdSize = ext ? posExt : 0;
    project.log.Debug("pbc: psd size %d (extended psd %d)", static_cast<int>(pos),
                      static_cast<int>(project.pbcList.extPsdSize));
}

// Reads the offsets and sizes from AssignOffsets, so it must run after it.
int CheckPbcLimits(const CVcdObj& project) {
    if (!IsPbcInUse(project)) return 0;
    CVcdLog& log = project.log;
    int result = 0;
    for (const auto& pbc : project.pbcList) {
        if (const auto* play = dynamic_cast<const CPbcPlay*>(pbc.get());
            play && play->itemIds.size() > kMaxListCount) {
            log.Error("PSD: play list '%s' has %zu items, but a list holds at most %zu",
                      play->id.c_str(), play->itemIds.size(), kMaxListCount);
            result = -1;
        }
        if (const auto* select = dynamic_cast<const CPbcSelect*>(pbc.get());
            select && select->selectIds.size() > static_cast<std::size_t>(kMaxSelections)) {
            log.Error("selection '%s': too many selections (%zu > 99)", select->id.c_str(),
                      select->selectIds.size());
            result = -1;
        }
    }
    if (project.pbcList.Size() > static_cast<std::size_t>(kMaxLotLid)) {
        log.Error("LOT: %zu lists, but the LOT holds at most %d", project.pbcList.Size(),
                  kMaxLotLid);
        result = -1;
    }
    // Offsets are kept in 16 bits of 8-byte units, with the top three values reserved.
    const std::uint32_t psd = std::max(project.pbcList.psdSize, project.pbcList.extPsdSize);
    // The largest PSD size bounds every offset; divided by 8 it must stay at or below 0xFFFD so no
    // offset collides with the reserved values.
    if (psd / 8 > kMultiDefaultNoNumeric) {
        log.Error("pbc: psd too large (%u bytes), list offsets exceed 16 bits",
                  static_cast<unsigned>(psd));
        result = -1;
    }
    // Play item numbers: entry points 100-599, segment units 1000-2979.
    std::uint32_t entries = 0;
    // Each sequence adds its default entry plus its named ones, as FindPlayItem numbers them.
    for (const auto& sequence : project.sequences)
        entries += 1 + static_cast<std::uint32_t>(sequence->entries.Size());
    if (entries > kMaxEntryPins) {
        log.Error("PSD: %u entry points, but play item numbers 100-599 name at most %u", entries,
                  kMaxEntryPins);
        result = -1;
    }
    std::uint32_t units = 0;
    for (const auto& segment : project.segments)
        units += segment->segmentCount;
    if (units > kMaxSegmentPins) {
        log.Error("PSD: %u segment units, but play item numbers 1000-2979 name at most %u", units,
                  kMaxSegmentPins);
        result = -1;
    }
    return result;
}

// Checks the same ids the Write methods resolve, with the same messages, so the count matches the
// errors writing would log.
int CheckReferences(const CVcdObj& project) {
    if (!IsPbcInUse(project)) return 0;
    int missing = 0;
    auto list = [&](const std::string& id) {
        if (id.empty() || project.pbcList.FindItem(id)) return;
        project.log.Error("PSD: referenced PSD '%s' not found", id.c_str());
        ++missing;
    };
    auto item = [&](const std::string& id) {
        if (id.empty() || LookupPin(project, id) != 0) return;
        project.log.Error("PSD: referenced play item '%s' not found", id.c_str());
        ++missing;
    };
    for (const auto& pbc : project.pbcList) {
        if (const auto* play = dynamic_cast<const CPbcPlay*>(pbc.get())) {
            for (const std::string* id : {&play->prevId, &play->nextId, &play->returnId})
                list(*id);
            for (const std::string& id : play->itemIds)
                item(id);
        } else if (const auto* select = dynamic_cast<const CPbcSelect*>(pbc.get())) {
            for (const std::string* id :
                 {&select->prevId, &select->nextId, &select->returnId, &select->timeoutId})
                list(*id);
            // A multi-default list ignores its default target (with a warning when written).
            if (select->defaultKind == PBC_DEFAULT_NORMAL) list(select->defaultId);
            for (const std::string& id : select->selectIds)
                list(id);
            item(select->itemId);
        } else if (const auto* end = dynamic_cast<const CPbcEnd*>(pbc.get())) {
            // Other types leave the picture out of the record.
            if (SvcdLike(project)) item(end->imageId);
        }
    }
    return missing;
}

// Every non-rejected list is a starting point, so only rejected lists that no visited list names
// can be reported unreachable.
void CheckReachability(CVcdObj& project) {
    for (const auto& pbc : project.pbcList)
        pbc->visited = false;
    for (const auto& sequence : project.sequences)
        sequence->reachable = false;
    for (const auto& segment : project.segments)
        segment->reachable = false;

    for (const auto& pbc : project.pbcList)
        if (!pbc->rejected) VisitList(project, pbc.get());

    for (const auto& pbc : project.pbcList)
        if (!pbc->visited) project.log.Warn("PSD item '%s' is unreachable", pbc->id.c_str());
    for (const auto& sequence : project.sequences)
        if (!sequence->reachable)
            project.log.Warn("sequence '%s' is not reachable by PBC", sequence->id.c_str());
    for (const auto& segment : project.segments)
        if (!segment->reachable)
            project.log.Warn("segment item '%s' is unreachable", segment->id.c_str());
}

std::uint32_t GetPsdSize(const CVcdObj& project, bool extended) {
    if (!IsPbcInUse(project)) return 0;
    return extended ? project.pbcList.extPsdSize : project.pbcList.psdSize;
}

void WritePsd(const CVcdObj& project, std::uint8_t* buffer, bool extended) {
    const std::uint32_t size = GetPsdSize(project, extended);
    for (const auto& pbc : project.pbcList) {
        const std::uint32_t at = extended ? pbc->offsetExt : pbc->offset;
        const std::uint32_t length = pbc->GetSize(project, extended);
        // Offsets come from AssignOffsets; a record outside the buffer is never written.
        if (at > size || length > size - at) continue;
        pbc->Write(project, buffer + at, extended);
    }
}

void WriteLot(const CVcdObj& project, std::uint8_t* buffer, bool extended) {
    // Unused entries and rejected lists read 0xFFFF; entry 0 is set to 0 and lid n sits at byte 2
    // * n.
    std::memset(buffer, 0xFF, kLotSize);
    support::StoreBE16(buffer, 0);
    for (const auto& pbc : project.pbcList) {
        if (pbc->rejected || pbc->lid < 1 || pbc->lid > kMaxLotLid) continue;
        const std::uint32_t offset = extended ? pbc->offsetExt : pbc->offset;
        support::StoreBE16(buffer + 2 * static_cast<std::size_t>(pbc->lid), offset / 8);
    }
}

// 30 s gives 30; 150 s gives 60 + 9 = 69; 2000 s gives 60 + 194 = 254, the same byte as any
// clipped time; 61 to 69 s give 60, like 60 s itself. A negative time gives 255.
std::uint8_t CodeWaitTime(const CVcdObj& project, std::int32_t seconds) {
    if (seconds < 0) return 255;
    if (seconds <= 60) return static_cast<std::uint8_t>(seconds);
    if (seconds <= 2000) return static_cast<std::uint8_t>(60 + (seconds - 60) / 10);
    project.log.Warn("wait time of %ds clipped to 2000s", seconds);
    return 254;
}
