// Binary-coded decimal and the minutes:seconds:frames form of a sector count.
#pragma once

#include <cstdint>
#include <string>

namespace support {

// Two decimal digits in one byte: value / 10 in the high nibble, value % 10 in the low one;
// for 0-99.
constexpr std::uint8_t ToBcd(unsigned value) {
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

// Minutes, seconds and frames of a sector count, each in BCD. Nothing is added: callers that
// mean a disc address add kDiscAddressOffset themselves.
void LbaToMsf(std::uint32_t value, std::uint8_t out[3]);

// "mm:ss.ff" of a sector count, the three BCD bytes of LbaToMsf printed as hexadecimal.
std::string FormatMsf(std::uint32_t value);

} // namespace support
