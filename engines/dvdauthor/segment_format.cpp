#include "engines/dvdauthor/segment_format.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace engines {

namespace {

// Far enough for the navigation and audio packs that may come before the first video pack.
constexpr std::size_t kSearchBytes = 1 << 20;
constexpr std::size_t kHeaderBytes = 8; // start code, sizes, aspect and rate codes
constexpr int kLinesPal = 576;
constexpr int kAspect16x9 = 3;

} // namespace

std::optional<SegmentFormat> ParseSegmentFormat(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + kHeaderBytes <= size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1 || data[i + 3] != 0xB3) continue;
        const int lines = ((data[i + 5] & 0x0F) << 8) | data[i + 6];
        const int aspect = data[i + 7] >> 4;
        SegmentFormat format;
        format.pal = lines == kLinesPal;
        format.wide = aspect == kAspect16x9;
        return format;
    }
    return std::nullopt;
}

std::optional<SegmentFormat> ReadSegmentFormat(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes(kSearchBytes);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return ParseSegmentFormat(bytes.data(), bytes.size());
}

std::string DescribeFormat(bool pal, bool wide) {
    return std::string(pal ? "PAL" : "NTSC") + (wide ? " 16:9" : " 4:3");
}

} // namespace engines
