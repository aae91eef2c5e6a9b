// Feeds arbitrary output to the readers of growisofs, genisoimage and dvd+rw-format lines.
#include "engines/dvd/dvd_tool_output.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& line : fuzz::Lines(data, size)) {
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
