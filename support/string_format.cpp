/*
 * Formats printf-style text into a std::string by measuring the output first and writing it
 * second; all three entry points pass through AppendV, which appends to the string it is given.
 */
#include "support/string_format.h"

#include <cstdio>

namespace support {

namespace {

void AppendV(std::string& out, const char* format, va_list args) {
    va_list copy;
    // vsnprintf uses up a va_list, so the measuring pass gets a copy and the original stays usable
    // for the writing pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty expansion or a format error (negative count) leaves `out` unchanged.
    if (n <= 0) return;
    const std::size_t start = out.size();
    // One more for the terminator vsnprintf writes; dropped again below.
    out.resize(start + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + start, static_cast<std::size_t>(n) + 1, format, args);
    out.resize(start + static_cast<std::size_t>(n));
}

} // namespace

std::string StringPrintV(const char* format, va_list args) {
    std::string out;
    AppendV(out, format, args);
    return out;
}

std::string StringPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = StringPrintV(format, args);
    va_end(args);
    return out;
}

void StringAppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
}

} // namespace support
