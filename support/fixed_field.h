// Text into a fixed-size character field of a record or a disc structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace support {

enum class FieldPad {
    kNul,   // C string: the text, then NUL bytes to the end; at least one NUL stays
    kSpace, // disc text: the text, then blanks to the end; no terminator
};

// Copies `text` into the `size` bytes at `field` and pads the rest. Refuses, returning false
// and leaving the field as it was, text that does not fit whole (with its NUL for kNul):
// a caller that means to shorten a text says so with CopyCutToField.
[[nodiscard]] bool CopyToField(char* field, std::size_t size, std::string_view text,
                               FieldPad pad = FieldPad::kNul);

// For texts a reader only shows, where part of a text is better than none: copies as much of
// `text` as fits (up to a NUL in it, for kNul), cut where a UTF-8 character begins, and pads
// the rest. False when it had to cut.
bool CopyCutToField(char* field, std::size_t size, std::string_view text,
                    FieldPad pad = FieldPad::kNul);

template <std::size_t N>
[[nodiscard]] bool CopyToField(char (&field)[N], std::string_view text,
                               FieldPad pad = FieldPad::kNul) {
    return CopyToField(field, N, text, pad);
}
template <std::size_t N>
[[nodiscard]] bool CopyToField(std::uint8_t (&field)[N], std::string_view text,
                               FieldPad pad = FieldPad::kNul) {
    return CopyToField(reinterpret_cast<char*>(field), N, text, pad);
}
template <std::size_t N>
bool CopyCutToField(char (&field)[N], std::string_view text, FieldPad pad = FieldPad::kNul) {
    return CopyCutToField(field, N, text, pad);
}
template <std::size_t N>
bool CopyCutToField(std::uint8_t (&field)[N], std::string_view text,
                    FieldPad pad = FieldPad::kNul) {
    return CopyCutToField(reinterpret_cast<char*>(field), N, text, pad);
}

} // namespace support
