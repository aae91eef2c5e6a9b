// Loads and stores of 16, 24 and 32-bit values in either byte order. The caller has checked that
// the bytes are there.
#pragma once

#include <cstdint>

namespace support {

// Big-endian: the first byte is the most significant, so 0x12 0x34 loads as 0x1234; the shift
// works in int and the cast narrows back.
constexpr std::uint16_t LoadBE16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
constexpr std::uint32_t LoadBE24(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}
// Widening to 32 bits before shifting keeps p[0] << 24 from overflowing a signed int when its top
// bit is set; the low three bytes come from LoadBE24.
constexpr std::uint32_t LoadBE32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | LoadBE24(p + 1);
}
// Little-endian: the first byte is the least significant, so 0x34 0x12 loads as 0x1234.
constexpr std::uint16_t LoadLE16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
constexpr std::uint32_t LoadLE24(const std::uint8_t* p) {
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
constexpr std::uint32_t LoadLE32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | LoadLE24(p);
}

// Each cast keeps only the low eight bits of the shifted value, so StoreBE16(p, 0x1234) writes
// 0x12 and then 0x34.
constexpr void StoreBE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
// Bits above 23 of v are not stored; StoreBE32 writes them itself at p[0].
constexpr void StoreBE24(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 16);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v);
}
constexpr void StoreBE32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    StoreBE24(p + 1, v);
}
constexpr void StoreLE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void StoreLE24(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
}
// The low three bytes go first, through StoreLE24, then the top byte at p[3].
constexpr void StoreLE32(std::uint8_t* p, std::uint32_t v) {
    StoreLE24(p, v);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace support
