// Text for XML character data or an attribute value between double quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace support {

// `text` as XML that parses back to exactly `text`: the markup characters & < > " ' and the
// white-space controls tab, line feed and carriage return, and every character `alsoReferenced`
// accepts, become numeric character references of at least three digits ("&#038;"); every
// other character is copied as its UTF-8 bytes. nullopt when `text` is not valid UTF-8 or holds
// a character XML 1.0 does not allow (NUL, the other C0 controls, U+FFFE, U+FFFF).
std::optional<std::string> XmlEscape(std::string_view text,
                                     bool (*alsoReferenced)(char32_t) = nullptr);

} // namespace support
