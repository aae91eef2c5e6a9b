/*
 * Finds the first MPEG sequence header in a segment's opening megabyte and turns its height, frame
 * rate code and aspect code into PAL or NTSC and 4:3 or 16:9. ReadSegmentFormat reads the bytes,
 * ParseSegmentFormat scans them, and TvSystemOf and AspectOf classify the values.
 */
#include "engines/dvdauthor/segment_format.h"

#include "engines/checks/dvd_format.h"
#include "vcdbuild/ps_layer.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace engines {

namespace {

// Far enough for the navigation and audio packs that may come before the first video pack.
constexpr std::size_t kSearchBytes = 1 << 20;
// Frame rate codes from the sequence header; any other code is passed on as rate 0.
constexpr unsigned kRateCode25 = 3;
constexpr unsigned kRateCodeNtsc = 4; // 29.97
constexpr int kSequenceExtensionId = 1;

} // namespace

std::optional<SegmentFormat> ParseSegmentFormat(const std::uint8_t* data, std::size_t size) {
    // A start code whose fields fail to parse is skipped, so a false match inside payload bytes
    // does not end the search.
    for (std::size_t i = 0; i + ps::kStartCodeLength <= size; ++i) {
        if (!ps::IsStartCode(data + i, size - i, ps::kSequenceStart)) continue;
        const std::size_t fields = i + ps::kStartCodeLength;
        ps::SequenceHeader header;
        if (!ps::ParsePictureFormat(data + fields, size - fields, header)) continue;
        // MPEG-2 video follows its sequence header with a sequence extension; any other start
        // code there means MPEG-1. Unseen, MPEG-2 is taken, as a DVD mostly carries.
        int version = 2;
        // Only the first 00 00 01 prefix after the header's fields decides. The bound j + 5 keeps
        // data[j + 4], the byte holding the extension id in its top four bits, inside the buffer.
        for (std::size_t j = fields + ps::kPictureFormatLength; j + 5 <= size; ++j) {
            if (data[j] != 0 || data[j + 1] != 0 || data[j + 2] != 1) continue;
            if (!ps::IsStartCode(data + j, size - j, ps::kExtensionStart) ||
                data[j + 4] >> 4 != kSequenceExtensionId)
                version = 1;
            break;
        }
        const unsigned rateCode = header.frameRateCode;
        const double rate = rateCode == kRateCode25     ? 25.0
                            : rateCode == kRateCodeNtsc ? 30000.0 / 1001.0
                                                        : 0.0;
        SegmentFormat format;
        format.pal = TvSystemOf(static_cast<int>(header.height), rate) == TvSystem::Pal;
        format.wide = AspectOf(version, static_cast<int>(header.aspectCode)) == DisplayAspect::Wide;
        return format;
    }
    return std::nullopt;
}

std::optional<SegmentFormat> ReadSegmentFormat(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    // A file that cannot be opened gives nullopt; once opened, the deleter closes it on return.
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes(kSearchBytes);
    // A short file shrinks the buffer to what fread returned, so the parser never scans unread
    // zero bytes.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return ParseSegmentFormat(bytes.data(), bytes.size());
}

std::string DescribeFormat(bool pal, bool wide) {
    return std::string(pal ? "PAL" : "NTSC") + (wide ? " 16:9" : " 4:3");
}

} // namespace engines
