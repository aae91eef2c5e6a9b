// UTF-8 text: checking it and cutting it to a byte limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

// Decodes the character at text[pos] and advances pos past it. False, pos unchanged, on a
// malformed sequence: truncated, a bad continuation byte, an overlong form, a surrogate or a
// code point beyond U+10FFFF.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& out);

// True when all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a character.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

} // namespace support
