/*
 * Decodes, checks and shortens UTF-8. DecodeUtf8 reads one character from its lead byte and
 * continuation bytes, IsValidUtf8 walks a whole text with it, and CutUtf8 steps back over
 * continuation bytes to end on a character boundary.
 */
#include "support/utf8.h"

namespace support {

bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& out) {
    if (pos >= text.size()) return false;
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        out = b0;
        ++pos;
        return true;
    }
    std::size_t length;
    char32_t c, min;
    if ((b0 & 0xE0) == 0xC0) {
        // The lead byte gives the length, its payload bits and the smallest code point that needs
        // that length; 0xC3 0xA9 gives 0x03 << 6 | 0x29 = 0xE9.
        length = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot begin a character.
        return false;
    }
    if (text.size() - pos < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // Below min is an overlong form: 0xC0 0x80 would encode 0 in two bytes.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out = c;
    pos += length;
    return true;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    char32_t c;
    while (pos < text.size())
        if (!DecodeUtf8(text, pos, c)) return false;
    return true;
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t n = maxBytes;
    // Back to the first byte of the character the limit falls in.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n));
}

} // namespace support
