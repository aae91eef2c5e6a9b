/*
 * Writes a raw BIN image and its CUE sheet. SetArg sets the file path or the sector size.
 * PutSector writes one sector at an offset derived from its LSN. SetCueSheet, called on the cue
 * sink with the bin sink, prints a FILE line naming the bin, then a TRACK block with INDEX lines
 * for each track. The cue text uses the cue sink's own sector2336_, while PutSector uses the bin
 * sink's, so both need the same "sector" value.
 */
#include "bincue_sink.h"

#include "sector_encoder.h"

#include <cstring>

CVcdBinCue::CVcdBinCue(CVcdLog& log, const char* path, int mode) : CVcdImage(log, path, mode) {}

// Returns 0 when accepted, -1 for an unknown key and -2 for a missing or bad value. "bin" and
// "cue" both replace this sink's path.
int CVcdBinCue::SetArg(const char* key, const char* value) {
    if (VcdKeyIs(key, "bin") || VcdKeyIs(key, "cue")) {
        if (!value || !*value) return -2;
        ReplacePath(value);
        return 0;
    }
    if (key && std::strcmp(key, "sector") == 0) {
        if (!value) return -2;
        if (std::strcmp(value, "2336") == 0) {
            sector2336_ = true;
        } else if (std::strcmp(value, "2352") == 0) {
            sector2336_ = false;
        } else {
            return -2;
        }
        return 0;
    }
    return -1;
}

// The LSN is converted to three bytes (minutes, seconds, frames), each printed as two hex digits.
bool CVcdBinCue::PutIndex(int index, std::int32_t lsn) {
    std::uint8_t msf[3];
    support::LbaToMsf(static_cast<std::uint32_t>(lsn), msf);
    return PutText("    INDEX %2.2d %2.2x:%2.2x:%2.2x\r\n", index, msf[0], msf[1], msf[2]);
}

// Returns 0 only when a VCD_CUE_END point is reached and the close succeeds. If the points run out
// without an end, the file is closed and -1 is returned.
int CVcdBinCue::SetCueSheet(CVcdImage* binSink, const VcdCueList& points) {
    if (!binSink) return -1;
    if (!PutText("FILE \"%s\" BINARY\r\n", binSink->path().c_str())) return -1;
    int track = 0;
    int index = 0;
    const VcdCuePoint* previous = nullptr;
    for (const VcdCuePoint& point : points) {
        switch (point.kind) {
        case VCD_CUE_TRACK:
            ++track;
            if (!PutText("  TRACK %2.2d MODE2/%d\r\n    FLAGS DCP\r\n", track,
                         static_cast<int>(sector2336_ ? support::kMode2SectorSize
                                                      : support::kRawSectorSize)))
                return -1;
            // A pregap point directly before a track becomes that track's INDEX 00 at the pregap's
            // LSN.
            if (previous && previous->kind == VCD_CUE_PREGAP && !PutIndex(0, previous->lsn))
                return -1;
            if (!PutIndex(1, point.lsn)) return -1;
            index = 1;
            break;
        case VCD_CUE_ENTRY:
            // Entries are numbered 2, 3, … after INDEX 01, so the highest index written is
            // kVcdMaxTrackIndex - 1.
            if (index >= kVcdMaxTrackIndex) {
                log_.Error("cue sheet: track %d has more entry points than INDEX numbers "
                           "(at most %d)",
                           track, kVcdMaxTrackIndex - 1);
                Close();
                return -1;
            }
            if (!PutIndex(++index, point.lsn)) return -1;
            break;
        case VCD_CUE_END:
            // Buffered text only reaches the disk here, so a full disk shows up at the close.
            return Close() == 0 ? 0 : -1;
        // Other kinds print nothing but still become `previous`; this is how a pregap reaches the
        // next track.
        default:
            break;
        }
        previous = &point;
    }
    Close();
    return -1;
}

int CVcdBinCue::PutSector(const std::uint8_t* sector2352, std::int32_t lsn) {
    // Returns 0 on success and 1 on a null buffer, a negative LSN or a failed write. In 2336 mode,
    // LSN 10 lands at 10 × kMode2SectorSize and takes the bytes starting kMode2SectorOffset into
    // the raw sector.
    if (!sector2352 || lsn < 0) return 1;
    std::int64_t size = sector2336_ ? support::kMode2SectorSize : support::kRawSectorSize;
    const std::uint8_t* data = sector2336_ ? sector2352 + support::kMode2SectorOffset : sector2352;
    return WriteAt(static_cast<std::int64_t>(lsn) * size, data, size) ? 0 : 1;
}
