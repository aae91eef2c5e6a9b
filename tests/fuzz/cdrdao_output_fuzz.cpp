// Feeds arbitrary output to the readers of cdrdao's disk-info report, write progress, messages
// and errors.
#include "engines/cd/cdrdao_output.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = fuzz::Lines(data, size);

    engines::ParseCdrdaoDiskInfo(lines);
    engines::ClassifyCdrdaoFailure(lines);
    engines::CdrdaoFailedAtLeadIn(lines);
    engines::CdrdaoDeviceOpenReason(lines);
    for (const std::string& line : lines) {
        std::optional<float> percent = engines::ParseCdrdaoWriteProgress(line);
        if (percent) fuzz::Check(*percent >= 0.0f && *percent <= 100.0f);
        engines::IsCdrdaoFinalizeLine(line);
        engines::IsCdrdaoMessageLine(line);
    }
    // The user always gets a sentence, whatever the output was.
    fuzz::Check(!engines::CdrdaoErrorText(lines, 1).empty());
    return 0;
}
