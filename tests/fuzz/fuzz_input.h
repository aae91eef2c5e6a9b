// Helpers the fuzz targets share: the input as lines, as a tool's output reaches its reader, or
// as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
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

// The input as a file for readers that take a path: one in-memory file per target, rewritten for
// every input and reached by its /proc path. Empty when it cannot be written.
inline std::string InputFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz_input", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0) return {};
    if (size != 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return {};
    return "/proc/self/fd/" + std::to_string(fd);
}

// A broken invariant is a finding: abort so that libFuzzer keeps the input.
inline void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace fuzz
