/*
 * Tests text helpers for fixed-size fields, UTF-8 checking and cutting, ISO 9660 volume
 * identifiers, XML escaping, printf-style formatting and the scope guard. Most tests run a table
 * of inputs and expected outputs through one function and report the failing input with
 * SCOPED_TRACE or a streamed message.
 */
#include "support/fixed_field.h"
#include "support/iso_volume_id.h"
#include "support/scope_guard.h"
#include "support/string_format.h"
#include "support/utf8.h"
#include "support/xml_escape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

TEST(FixedField, CopiesWhatFitsAndRefusesTheRest) {
    // With kNul the 6-byte field keeps one byte for the terminator, so 5 characters fit; with
    // kSpace the padding needs no terminator and all 6 fit. A refused copy leaves every '#' in
    // place, so the length is checked before anything is written.
    const struct {
        std::string text;
        support::FieldPad pad;
        bool fits;
        std::string field; // all 6 bytes afterwards
    } cases[] = {
        {"", support::FieldPad::kNul, true, "\0\0\0\0\0\0"s},
        {"abc", support::FieldPad::kNul, true, "abc\0\0\0"s},
        {"abcde", support::FieldPad::kNul, true, "abcde\0"s},
        {"abcdef", support::FieldPad::kNul, false, "######"},  // no room for the terminator
        {"ab\0cd"s, support::FieldPad::kNul, false, "######"}, // would be read back as "ab"
        {"", support::FieldPad::kSpace, true, "      "},
        {"abc", support::FieldPad::kSpace, true, "abc   "},
        {"abcdef", support::FieldPad::kSpace, true, "abcdef"},
        {"abcdefg", support::FieldPad::kSpace, false, "######"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        char field[6];
        std::fill(std::begin(field), std::end(field), '#');
        EXPECT_EQ(support::CopyToField(field, c.text, c.pad), c.fits);
        EXPECT_EQ(std::string(field, sizeof field), c.field);
    }
    // The overload that takes an explicit size of 0 refuses even empty text and touches no byte.
    char none[1] = {'#'};
    EXPECT_FALSE(support::CopyToField(none, 0, "", support::FieldPad::kNul));
    EXPECT_EQ(none[0], '#');
}

TEST(FixedField, ACutOnPurposeEndsOnACharacterBoundary) {
    // The 5-byte field holds 4 bytes of text under kNul: "abc" plus the 2-byte e acute would make
    // 5, so the cut falls back to 3 and the rest is NUL; a NUL inside the text also ends the cut.
    // The bool tells whether the text went in whole.
    const struct {
        std::string text;
        support::FieldPad pad;
        bool whole;
        std::string field;
    } cases[] = {
        {"abc", support::FieldPad::kNul, true, "abc\0\0"s},
        {"abcdef", support::FieldPad::kNul, false, "abcd\0"s},
        {"abc\xC3\xA9", support::FieldPad::kNul, false, "abc\0\0"s}, // e acute would need 2 more
        {"ab\xC3\xA9", support::FieldPad::kNul, true, "ab\xC3\xA9\0"s},
        {"a\0bc"s, support::FieldPad::kNul, false, "a\0\0\0\0"s},
        {"abcd\xC3\xA9", support::FieldPad::kSpace, false, "abcd "},
        {"abc\xC3\xA9", support::FieldPad::kSpace, true, "abc\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        char field[5];
        std::fill(std::begin(field), std::end(field), '#');
        EXPECT_EQ(support::CopyCutToField(field, c.text, c.pad), c.whole);
        EXPECT_EQ(std::string(field, sizeof field), c.field);
    }
}

TEST(Utf8, ValidatesStrictly) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x8E\xAC",
         true},                      // 2, 3 and 4 bytes
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong, 3 bytes
        {"\xF0\x80\x80\xAF", false}, // overlong, 4 bytes
        {"\xED\xA0\x80", false},     // surrogate U+D800
        {"\xED\xBF\xBF", false},     // surrogate U+DFFF
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"caf\xE9", false},          // Latin-1
        {"\xC3", false},             // cut short
        {"\x80", false},             // lone continuation
        {"\xC3\x28", false},         // bad continuation
    };
    for (const auto& c : cases)
        EXPECT_EQ(support::IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8, CutNeverSplitsACharacter) {
    // "a", e acute (2 bytes), euro sign (3 bytes), clapper board (4 bytes).
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC";
    // For each limit the expected cut is the longest prefix ending on one of these boundaries: a
    // limit of 5 keeps 3 bytes, since the euro sign ends only at 6, and limits past the end keep
    // the whole text.
    const std::size_t ends[] = {0, 1, 3, 6, 10}; // where whole characters end
    for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
        const std::string cut = support::CutUtf8(text, limit);
        std::size_t expected = 0;
        for (std::size_t e : ends)
            if (e <= limit) expected = e;
        EXPECT_EQ(cut, text.substr(0, expected)) << "limit " << limit;
        EXPECT_TRUE(support::IsValidUtf8(cut));
    }
}

TEST(IsoVolumeId, MakesDCharactersOfALabel) {
    // Letters become upper case with accents dropped, ß, Æ and Œ are spelled as two letters, and
    // every other character outside A-Z, 0-9 and '_', each stray non-UTF-8 byte included, becomes
    // one '_'. In the last case 31 letters come before ß, so only the first S of its SS fits in 32
    // bytes.
    const struct {
        std::string label, id;
    } cases[] = {
        {"MY_DISC_2026", "MY_DISC_2026"},
        {"My VCD", "MY_VCD"},
        {"Tom & Jerry", "TOM___JERRY"},
        {"Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e",
         "CAFE_CREME_BRULEE"},
        {"Stra\xC3\x9F"
         "e \xC3\x86ther \xC5\x92uvre \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "STRASSE_AETHER_OEUVRE_LODZ"},
        // An accent written as a combining mark after its letter, as some systems store names.
        {"Cafe\xCC\x81", "CAFE"},
        // A script without a simple Latin letter, a sign, and a byte that is not UTF-8.
        {"\xE6\x97\xA5\xE6\x9C\xAC 1\xC3\x97"
         "2 \xE9t\xE9",
         "___1_2__T_"},
        {"", ""},
        // 32 bytes at most, also where one character gave two letters.
        {"Sommerferien am Meer 2026 Teil zwei", "SOMMERFERIEN_AM_MEER_2026_TEIL_Z"},
        {std::string(31, 'a') + "\xC3\x9F", std::string(31, 'A') + "S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(support::IsoVolumeId(c.label), c.id) << c.label;
}

TEST(XmlEscape, ReferencesMarkupAndWhiteSpaceAndRefusesWhatXmlCannotCarry) {
    // These characters become decimal references three digits wide (& is &#038;), tab, newline and
    // carriage return are referenced too, and an existing entity is escaped again. Control
    // characters, NUL, U+FFFE, U+FFFF and any byte sequence that is not valid UTF-8 give no
    // result.
    const struct {
        std::string text;
        std::optional<std::string> xml;
    } cases[] = {
        {"", ""},
        {"Tom & Jerry", "Tom &#038; Jerry"},
        {"<a href=\"x\">'", "&#060;a href=&#034;x&#034;&#062;&#039;"},
        {"a\tb\nc\rd", "a&#009;b&#010;c&#013;d"},
        {"&amp;", "&#038;amp;"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"a\x01"
         "b",
         std::nullopt},
        {"a\0b"s, std::nullopt},
        {"\x1F", std::nullopt},
        {"\xEF\xBF\xBE", std::nullopt}, // U+FFFE
        {"\xEF\xBF\xBF", std::nullopt}, // U+FFFF
        {"caf\xE9", std::nullopt},
        {"\xC0\xBC", std::nullopt}, // an overlong '<' must not slip through unescaped
    };
    for (const auto& c : cases)
        EXPECT_EQ(support::XmlEscape(c.text), c.xml) << testing::PrintToString(c.text);

    // The optional second argument picks extra characters to reference: é (233) falls in the range
    // and becomes &#233;, while the euro sign stays as UTF-8.
    auto latin1 = [](char32_t c) { return c >= 0xA0 && c <= 0xFF; };
    EXPECT_EQ(support::XmlEscape("caf\xC3\xA9 \xE2\x82\xAC", latin1), "caf&#233; \xE2\x82\xAC");
}

TEST(StringFormat, FormatsWithoutALengthLimit) {
    EXPECT_EQ(support::StringPrintf("%s=%03d", "n", 7), "n=007");
    EXPECT_EQ(support::StringPrintf("%s", ""), "");
    // 10000 characters show that the result is not cut to a fixed buffer.
    const std::string wide(10000, 'x');
    EXPECT_EQ(support::StringPrintf("[%s]", wide.c_str()), "[" + wide + "]");
    std::string line = "  ";
    // StringAppendF adds to the existing text rather than replacing it; %% writes a single %.
    support::StringAppendF(line, "%d%%", 50);
    EXPECT_EQ(line, "  50%");
}

TEST(ScopeGuard, RunsAtScopeEndUnlessDismissed) {
    int runs = 0;
    {
        support::ScopeGuard guard([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    {
        // Dismiss before the scope ends keeps the callback from running, so the count stays at 1.
        support::ScopeGuard guard([&] { ++runs; });
        guard.Dismiss();
    }
    EXPECT_EQ(runs, 1);
}

} // namespace
