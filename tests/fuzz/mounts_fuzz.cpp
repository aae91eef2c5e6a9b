// Feeds an arbitrary mounts file to its reader; the entries read, written back with their
// escapes, read again the same.
#include "fuzz_input.h"
#include "platform/drives.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every byte that would split a field or start a comment as a three-digit octal escape.
std::string Escape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c <= ' ' || c >= 0x7f || c == '\\' || (i == 0 && c == '#')) {
            out += '\\';
            out += static_cast<char>('0' + (c >> 6));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<platform::MountEntry> entries = platform::ParseMounts(text);

    std::string written;
    for (const platform::MountEntry& e : entries)
        written += Escape(e.device) + ' ' + Escape(e.mountPoint) + ' ' + e.type + ' ' + e.options +
                   " 0 0\n";
    const std::vector<platform::MountEntry> again = platform::ParseMounts(written);
    fuzz::Check(again.size() == entries.size());
    for (std::size_t i = 0; i < entries.size() && i < again.size(); ++i) {
        fuzz::Check(again[i].device == entries[i].device);
        fuzz::Check(again[i].mountPoint == entries[i].mountPoint);
        fuzz::Check(again[i].type == entries[i].type);
        fuzz::Check(again[i].options == entries[i].options);
        fuzz::Check(again[i].readOnly == entries[i].readOnly);
    }
    return 0;
}
