// Feeds arbitrary output to the readers of growisofs, genisoimage, dvd+rw-format and
// dvd+rw-mediainfo lines.
#include "engines/dvd/dvd_mediainfo.h"
#include "engines/dvd/dvd_tool_output.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = fuzz::Lines(data, size);
    // A layer break asked for lies on an ECC block and holds the whole recording.
    const engines::DvdMediaInfo media = engines::ParseMediaInfo(lines, 0);
    for (std::uint64_t blocks : {std::uint64_t{1}, media.layer0Capacity, media.legacyLeadOut}) {
        const std::uint64_t layerBreak = engines::DoubleLayerBreak(media, blocks);
        if (layerBreak) fuzz::Check(layerBreak % 16 == 0 && 2 * layerBreak >= blocks);
    }
    for (const std::string& line : lines) {
        std::uint64_t done = 0, total = 0;
        engines::ParseGrowisofsProgress(line, done, total);
        std::uint32_t hundredths = 0;
        if (engines::ParsePercentDone(line, hundredths)) fuzz::Check(hundredths <= 10000);
        std::uint32_t tenths = 0;
        if (engines::ParseFormatProgress(line, tenths)) fuzz::Check(tenths <= 1000);
        engines::IsClosingLine(line);
        engines::IsErrorLine(line);
    }
    return 0;
}
