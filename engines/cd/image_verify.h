// Comparing a disc read back (or a recorded copy) with the image it was written from, sector by
// sector, so that the user learns which track went wrong.
#pragma once

#include "engines/cd/cue_sheet.h"

#include <atomic>
#include <string>
#include <vector>

namespace engines {

// The raw sector of a BIN image and of cdrdao's raw read.
inline constexpr std::size_t kCdRawSectorSize = 2352;

extern const char kVerifyMatchLine[]; // "Verify: the disc matches the image."

struct ImageVerifyResult {
    bool match = false;
    bool compared = false; // false: the copy or the image could not be read to the end
    std::string line;      // for the log: kVerifyMatchLine, or which track and sector differ
};

// Compares `copies` (read one after the other as one stream, the disc from its first sector)
// with the image files `sources` of `sheet` (resolved paths, in the sheet's order). Sectors the
// copy holds beyond the image (a drive's run-out) are not compared.
ImageVerifyResult VerifyImageCopy(const CueSheet& sheet, const std::vector<std::string>& sources,
                                  const std::vector<std::string>& copies,
                                  const std::atomic<bool>& abort);

} // namespace engines
