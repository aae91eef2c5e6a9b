#include "support/xml_escape.h"

#include "support/string_format.h"
#include "support/utf8.h"

namespace support {

namespace {

// Characters of XML 1.0 (production Char) that may appear at all, even as a reference.
bool IsXmlChar(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// A raw tab or line break in an attribute value would come back from the parser as a blank.
bool IsMarkupOrControl(char32_t c) {
    switch (c) {
    case '&':
    case '<':
    case '>':
    case '"':
    case '\'':
    case '\t':
    case '\n':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<std::string> XmlEscape(std::string_view text, bool (*alsoReferenced)(char32_t)) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        char32_t c;
        if (!DecodeUtf8(text, pos, c) || !IsXmlChar(c)) return std::nullopt;
        if (IsMarkupOrControl(c) || (alsoReferenced && alsoReferenced(c)))
            StringAppendF(out, "&#%03u;", static_cast<unsigned>(c));
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

} // namespace support
