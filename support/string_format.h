// printf into a std::string, of any length.
#pragma once

#include <cstdarg>
#include <string>

namespace support {

std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringPrintV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Appends the expansion to `out`.
void StringAppendF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace support
