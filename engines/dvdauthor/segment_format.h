// The picture format a segment's first MPEG-2 sequence header gives, so that the disc can be
// checked against the files before the authoring tool would stamp its own values over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engines {

struct SegmentFormat {
    bool pal = false;  // 576 lines; else 480 (NTSC)
    bool wide = false; // display aspect 16:9; else 4:3
};

// Looks for the first sequence header within the first bytes of the data.
std::optional<SegmentFormat> ParseSegmentFormat(const std::uint8_t* data, std::size_t size);
std::optional<SegmentFormat> ReadSegmentFormat(const std::string& path);

// "PAL 16:9", "NTSC 4:3", ...
std::string DescribeFormat(bool pal, bool wide);

} // namespace engines
