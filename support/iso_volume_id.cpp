/*
 * Builds an ISO 9660 volume identifier by decoding a label as UTF-8 one character at a time and
 * mapping each to d-characters: ASCII letters and digits directly, Latin letters from U+00C0 to
 * U+017F through a table of base letters or a list of two-letter ligatures, combining marks to
 * nothing, and everything else to '_'.
 */
#include "support/iso_volume_id.h"

#include "support/utf8.h"

namespace support {
namespace {

// The base letter of U+00C0 to U+017F, '_' where there is no single one (x, /, thorn) or where
// two letters stand for it (see kLigatures).
constexpr char kLatinBase[] = "AAAAAA_CEEEEIIIIDNOOOOO_OUUUUY__"  // U+00C0
                              "AAAAAA_CEEEEIIIIDNOOOOO_OUUUUY_Y"  // U+00E0
                              "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGG"  // U+0100
                              "GGGGHHHHIIIIIIIIII__JJKKKLLLLLLL"  // U+0120
                              "LLLNNNNNNNNNOOOOOO__RRRRRRSSSSSS"  // U+0140
                              "SSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS"; // U+0160
// kLatinBase is indexed by the code point minus this value.
constexpr char32_t kLatinFirst = 0xC0;

struct Ligature {
    char32_t c;
    const char* letters;
};
// Looked up before kLatinBase, so these pairs replace the '_' the table holds for them.
constexpr Ligature kLigatures[] = {{0xC6, "AE"},  {0xDF, "SS"},  {0xE6, "AE"}, {0x132, "IJ"},
                                   {0x133, "IJ"}, {0x152, "OE"}, {0x153, "OE"}};

bool IsCombiningMark(char32_t c) {
    return c >= 0x300 && c <= 0x36F;
}

} // namespace

std::string IsoVolumeId(std::string_view label) {
    // The table must hold one letter for each code point from U+00C0 to U+017F, 192 in all.
    static_assert(sizeof kLatinBase - 1 == 0x180 - kLatinFirst);
    std::string id;
    std::size_t pos = 0;
    // The test allows one more character at 31 bytes, and a ligature adds two, so the id can reach
    // 33 bytes and is trimmed after the loop.
    while (pos < label.size() && id.size() < kIsoVolumeIdBytes) {
        char32_t c = 0;
        if (!DecodeUtf8(label, pos, c)) {
            // A failed decode leaves pos where it was, so the bad byte is skipped here and stands
            // as one '_'.
            ++pos;
            id += '_';
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            id += static_cast<char>(c);
        } else if (c >= 'a' && c <= 'z') {
            id += static_cast<char>(c - 'a' + 'A');
        } else if (IsCombiningMark(c)) {
            // Nothing is appended: 'e' followed by U+0301 gives just "E".
            continue;
        } else if (c >= kLatinFirst && c < 0x180) {
            const char* letters = nullptr;
            for (const Ligature& l : kLigatures)
                if (l.c == c) letters = l.letters;
            if (letters)
                id += letters;
            else
                id += kLatinBase[c - kLatinFirst];
        } else {
            id += '_';
        }
    }
    if (id.size() > kIsoVolumeIdBytes) id.resize(kIsoVolumeIdBytes);
    return id;
}

} // namespace support
