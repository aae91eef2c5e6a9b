// Feeds an arbitrary file to the INI reader: what it writes reads back the same, and a value set
// reads back as it was set.
#include "fuzz_input.h"
#include "platform/ini_file.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Blanks, a sign and digits only, within the range of int: the value is known without saturation.
void CheckProfileInt(std::string_view text) {
    const int parsed = platform::ParseProfileInt(text);
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return;
    if (text[i] == '+') ++i;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return;
    if (value < INT_MIN || value > INT_MAX) return;
    fuzz::Check(parsed == static_cast<int>(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckProfileInt(text);

    platform::IniFile ini;
    ini.Parse(text);
    const std::string written = ini.Serialize();
    platform::IniFile again;
    again.Parse(written);
    fuzz::Check(again.Serialize() == written);

    // The last line of the input as a value, set into whatever the file holds.
    const std::size_t cut = text.rfind('\n');
    const std::string value(cut == std::string_view::npos ? text : text.substr(cut + 1));
    ini.Set("Fuzz", "Value", value);
    platform::IniFile reread;
    reread.Parse(ini.Serialize());
    std::string expected = value;
    for (char& c : expected)
        if (c == '\r' || c == '\n') c = ' ';
    const std::optional<std::string> got = reread.Get("fuzz", "VALUE");
    fuzz::Check(got && *got == expected);
    return 0;
}
