/*
 * Fills fixed-size text fields: CopyToField copies a text only when it fits whole and pads with
 * NULs or blanks, while CopyCutToField first shortens the text at a UTF-8 character start and then
 * hands it to CopyToField for the copy and padding.
 */
#include "support/fixed_field.h"

#include "support/utf8.h"

#include <cstring>
#include <string>

namespace support {

bool CopyToField(char* field, std::size_t size, std::string_view text, FieldPad pad) {
    // For kNul one byte is kept for the terminator; size 0 is tested first, so size - 1 never
    // wraps.
    const std::size_t room = pad == FieldPad::kNul ? (size == 0 ? 0 : size - 1) : size;
    if (size == 0 || text.size() > room) return false;
    // A NUL inside would end the C string early, silently cutting the rest.
    if (pad == FieldPad::kNul && text.find('\0') != std::string_view::npos) return false;
    if (!text.empty()) std::memcpy(field, text.data(), text.size());
    std::memset(field + text.size(), pad == FieldPad::kNul ? '\0' : ' ', size - text.size());
    return true;
}

bool CopyCutToField(char* field, std::size_t size, std::string_view text, FieldPad pad) {
    if (size == 0) return text.empty();
    std::string_view whole = text;
    if (pad == FieldPad::kNul) whole = whole.substr(0, whole.find('\0'));
    // A 10-byte kNul field takes at most 9 bytes of text, cut so that no character is split.
    const std::string cut = CutUtf8(whole, pad == FieldPad::kNul ? size - 1 : size);
    // Fits by construction.
    static_cast<void>(CopyToField(field, size, cut, pad));
    // Compared with the whole input, so a text stopped at an embedded NUL also reports false.
    return cut.size() == text.size();
}

} // namespace support
