// The Image Recorder: a writer that "burns" the BIN/CUE image into a folder of recorded discs
// ($HOME/Pellam/discs) as a new BIN/CUE pair, so that a job runs to its end without a drive.
#pragma once

#include "engines/cd/cue_sheet.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engines {

// $HOME/Pellam/discs (the password entry's home when HOME is unset).
std::string CdDiscsFolder();

// The label as a file name: letters, digits, '-', '_' and '.' kept, other bytes '_', at most 64;
// "VideoCD" for an empty label or the burner's "BS_NDEF".
std::string DiscFileStem(const std::string& label);

struct ImageRecording {
    CueSheet sheet;                   // the source's sheet
    std::vector<std::string> sources; // the image files the cue names
    std::vector<std::string> targets; // their copies
    std::string cueTarget;            // the new cue sheet
    std::string cueText;              // its text, naming the copies
    // Where the copies and the sheet are written until the disc is complete.
    std::vector<std::string> staged;
    std::string cueStaged;
    std::uint64_t totalBytes = 0;
};

// Reads the cue sheet, checks its image files and chooses "<stem>-<n>.cue" and its BIN names in
// `folder` (made when missing) with the smallest n for which none of them exists nor is being
// recorded. The files are written under temporary names (created empty here, so that no other
// recording takes them) and get their names only when the disc is complete; temporary files of
// recordings that were killed are removed. Returns 0, kCdErrBadCue or kCdErrDiscsFolder.
std::int32_t PlanImageRecording(const std::string& cuePath, const std::string& folder,
                                const std::string& label, ImageRecording& plan);

// Copies the image files, reporting the percent copied; then `finalize`, then the cue sheet, the
// flush to disk and the move of every file to its name, the sheet last. "" on success;
// otherwise the reason, and every file of the plan is removed (also when `abort` became true on
// the way); a name another writer took meanwhile is never overwritten.
std::string RecordImage(const ImageRecording& plan, const std::atomic<bool>& abort,
                        const std::function<void(float)>& progress,
                        const std::function<void()>& finalize);

// A simulated recording: reads the image files of the cue sheet as a recording would, reporting
// the percent read, then `finalize`; writes nothing. "" or the reason.
std::string SimulateImageRecording(const std::string& cuePath, const std::atomic<bool>& abort,
                                   const std::function<void(float)>& progress,
                                   const std::function<void()>& finalize);

// Removes the temporary files of a plan that will not be recorded.
void DropImageRecording(const ImageRecording& plan);

extern const char kCdBurnAbortedText[]; // "The burn was aborted."

} // namespace engines
