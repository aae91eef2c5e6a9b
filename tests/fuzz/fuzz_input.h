// Helpers the fuzz targets share: the input as lines, as a tool's output reaches its reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Splits at '\n' and '\r' (tools rewrite progress lines in place with '\r'); the ends are dropped.
inline std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\r')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// A broken invariant is a finding: abort so that libFuzzer keeps the input.
inline void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace fuzz
