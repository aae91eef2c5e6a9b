/*
 * Table tests for the readers of the DVD tools' output. ParseMediaInfo turns dvd+rw-mediainfo
 * transcripts into a state, profile, disc status and capacities, and FactsOfProfile maps a profile
 * number to a type code and flags. DoubleLayerBreak picks a layer break for a recording of a given
 * size from those capacities. The rest feed single lines to the progress, closing and error
 * recognizers of the burner's and the formatter's output. SCOPED_TRACE in each loop names the
 * failing row.
 */
#include "dvd_fake_tools_support.h"
#include "engines/dvd/dvd_disc_types.h"
#include "engines/dvd/dvd_engine.h"
#include "engines/dvd/dvd_mediainfo.h"
#include "engines/dvd/dvd_tool_output.h"

#include <gtest/gtest.h>

using namespace engines;
using dvdtools::TranscriptLines;

namespace {

using State = DvdMediaInfo::State;

// One row per recording: the exit status the run ended with, then what should be read from it,
// with -1 for the profile and empty text when no medium was identified.
TEST(DvdMediaInfoTest, ReadsTheRecordedDiscs) {
    struct Case {
        const char* transcript;
        int status;
        State state;
        int profile;
        const char* discStatus;
        std::uint64_t readCapacity;
        std::int32_t typeCode;
        bool erasable;
    };
    const Case cases[] = {
        {"dvd+rw-mediainfo-dvd+r-blank-public.txt", 0, State::kMedium, 0x1B, "blank", 0, 9, false},
        {"dvd+rw-mediainfo-dvd+r-appendable-public.txt", 0, State::kMedium, 0x1B, "appendable", 192,
         9, false},
        {"dvd+rw-mediainfo-dvd+r-complete-public.txt", 0, State::kMedium, 0x1B, "complete", 0, 9,
         false},
        {"dvd+rw-mediainfo-dvd+rw-with-data-public.txt", 0, State::kMedium, 0x1A, "complete",
         2295104, 8, true},
        {"dvd+rw-mediainfo-dvd-r-blank-public.txt", 0, State::kMedium, 0x11, "blank", 0, 5, false},
        {"dvd+rw-mediainfo-dvd-r-appendable-public.txt", 0, State::kMedium, 0x11, "appendable", 16,
         5, false},
        {"dvd+rw-mediainfo-dvd-rw-sequential-blank-public.txt", 0, State::kMedium, 0x14, "blank", 0,
         7, true},
        {"dvd+rw-mediainfo-dvd-rw-sequential-appendable-public.txt", 0, State::kMedium, 0x14,
         "appendable", 4294770689ull, 7, true},
        {"dvd+rw-mediainfo-no-media-public.txt", 251, State::kNoMedium, -1, "", 0, 0, false},
        {"dvd+rw-mediainfo-no-device-node.txt", 130, State::kFailed, -1, "", 0, 0, false},
        {"dvd+rw-mediainfo-error-block-device-not-mmc.txt", 150, State::kFailed, -1, "", 0, 0,
         false},
        {"dvd+rw-mediainfo-usage.txt", 150, State::kFailed, -1, "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transcript);
        // Stops the row when the transcript cannot be read, instead of failing every field for
        // that one cause.
        std::vector<std::string> lines = TranscriptLines(c.transcript);
        ASSERT_FALSE(lines.empty());
        DvdMediaInfo info = ParseMediaInfo(lines, c.status);
        EXPECT_EQ(info.state, c.state);
        EXPECT_EQ(info.profile, c.profile);
        EXPECT_EQ(info.discStatus, c.discStatus);
        EXPECT_EQ(info.readCapacity, c.readCapacity);
        DvdProfileFacts facts = FactsOfProfile(info.profile);
        EXPECT_EQ(facts.typeCode, c.typeCode);
        // Writability must follow the state exactly: the failed and no-medium rows have profile
        // -1, whose type code 0 must not count as writable.
        EXPECT_EQ(IsWritableDvdType(facts.typeCode), c.state == State::kMedium);
        EXPECT_EQ(facts.erasable, c.erasable);
        // A failed run keeps the tool's first line as its error text.
        if (c.state == State::kFailed) {
            EXPECT_EQ(info.errorText, lines.front());
        }
    }
}

// Builds three media from transcripts and two changed copies, then checks the layer break
// DoubleLayerBreak chooses for recordings of various sizes.
TEST(DvdMediaInfoTest, DoubleLayerBreakKeepsGrowisofsFromRefusingASmallRecording) {
    const DvdMediaInfo plusDl =
        ParseMediaInfo(TranscriptLines("dvd+rw-mediainfo-dvd+r-dl-blank-documented.txt"), 0);
    const DvdMediaInfo minusDl =
        ParseMediaInfo(TranscriptLines("dvd+rw-mediainfo-dvd-r-dl-blank-documented.txt"), 0);
    const DvdMediaInfo single =
        ParseMediaInfo(TranscriptLines("dvd+rw-mediainfo-dvd+r-blank-public.txt"), 0);
    // DVD+R DL reports its boundary as layer0Capacity and DVD-R DL as legacyLeadOut; the table
    // below depends on these values, so they are asserted first.
    ASSERT_EQ(plusDl.layer0Capacity, 2086912u);
    ASSERT_EQ(minusDl.legacyLeadOut, 2086912u);
    EXPECT_EQ(single.layer0Capacity, 0u);
    // Each copy changes one field of the DVD+R DL medium, so each shows on its own one condition
    // under which no break is chosen.
    DvdMediaInfo written = plusDl;
    written.discStatus = "appendable";
    DvdMediaInfo unknown = plusDl;
    unknown.layer0Capacity = 0;
    struct Case {
        const char* name;
        // Held by reference to the locals above, which outlive the table.
        const DvdMediaInfo& media;
        std::uint64_t blocks;
        std::uint64_t layerBreak;
    };
    // The DVD+R DL break stays the same up to layer 0 and within its last 16 blocks (2086912 - 15
    // = 2086897); one block past layer 0 gives 0. For DVD-R DL, 1141760 is half of 2283520, the
    // block after the layer-0 end.
    const Case cases[] = {
        {"DVD+R DL, one block", plusDl, 1, 1043472},
        {"DVD+R DL, layer 0 exactly", plusDl, 2086912, 1043472},
        {"DVD+R DL, in the last ECC block of layer 0", plusDl, 2086897, 1043472},
        {"DVD+R DL, past layer 0", plusDl, 2086913, 0},
        // The layer-0 end address is 2086912 + 30000h - 1 = 2283519.
        {"DVD-R DL, one block", minusDl, 1, 1141760},
        {"DVD-R DL, the layer-0 end", minusDl, 2283519, 1141760},
        {"DVD-R DL, past the layer-0 end", minusDl, 2283520, 0},
        {"DVD+R", single, 1, 0},
        {"DVD+R DL already written", written, 1, 0},
        {"DVD+R DL without its layer boundary", unknown, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DoubleLayerBreak(c.media, c.blocks), c.layerBreak);
    }
}

// A CD in the drive ends with 252 and reads as not a DVD; a run exiting 0 with unreadable Mounted
// Media lines still counts as failed, with no profile and some error text.
TEST(DvdMediaInfoTest, OtherMediaAndDamagedOutput) {
    // A CD in the drive, and a run that printed no profile although it exited 0.
    EXPECT_EQ(ParseMediaInfo({"INQUIRY:                [ACER    ][DVD-RW AXD001   ][LD11]",
                              ":-( non-DVD media mounted, exiting..."},
                             252)
                  .state,
              State::kNotDvd);
    DvdMediaInfo cut = ParseMediaInfo({"INQUIRY:  [ACER    ][DVD-RW AXD001   ][LD11]",
                                       " Mounted Media:         1B", " Mounted Media: h, DVD+R"},
                                      0);
    EXPECT_EQ(cut.state, State::kFailed);
    EXPECT_EQ(cut.profile, -1);
    EXPECT_FALSE(cut.errorText.empty());
    DvdMediaInfo speeds =
        ParseMediaInfo(TranscriptLines("dvd+rw-mediainfo-dvd+rw-with-data-public.txt"), 0);
    // Write speeds are expected in the order the tool prints them, highest first.
    EXPECT_EQ(speeds.writeSpeeds, (std::vector<std::int32_t>{8467, 7056, 5645, 4234, 2822, 1411}));
    EXPECT_EQ(speeds.mediaId, "RICOHJPN/W11");
}

// -1 and the unknown profile 0x77 both give code 0; several profiles share a code (0x11 and 0x15
// give 5, 0x13 and 0x14 give 7, 0x1A and 0x2A give 8). Overwritable is a separate fact from
// erasable: 0x14 is erasable above but not overwritable here.
TEST(DvdDiscTypesTest, TheWritableCodesAreTheRecordableDvds) {
    struct Case {
        int profile;
        std::int32_t code;
        bool overwritable;
    };
    const Case cases[] = {{-1, 0, false},   {0x08, 1, false},  {0x09, 2, false},  {0x0A, 3, false},
                          {0x10, 4, false}, {0x11, 5, false},  {0x12, 6, true},   {0x13, 7, false},
                          {0x14, 7, false}, {0x15, 5, false},  {0x1A, 8, true},   {0x1B, 9, false},
                          {0x2A, 8, true},  {0x2B, 13, false}, {0x41, 11, false}, {0x51, 14, false},
                          {0x77, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(FactsOfProfile(c.profile).typeCode, c.code);
        EXPECT_EQ(FactsOfProfile(c.profile).overwritable, c.overwritable);
    }
}

// A counter line is done/total before the parenthesis; leading blanks and anything after are
// ignored. Rejected: no counter, a zero total, done over total, a number without its total, and an
// empty line.
TEST(DvdToolOutputTest, GrowisofsCounters) {
    struct Case {
        std::string line;
        bool ok;
        std::uint64_t done, total;
    };
    const std::vector<Case> cases = {
        {"    3964928/1095487488 ( 0.4%) @0.9x, remaining 22:56 RBU 100.0% UBU   2.9%", true,
         3964928, 1095487488},
        {"          0/4449134592 ( 0.0%) @0x, remaining ??:?? RBU 100.0% UBU   0.0%", true, 0,
         4449134592},
        {"4980736/4700372992 ( 0.1%) @1.1x, remaining 251:23 RBU 100.0% UBU -12.5%", true, 4980736,
         4700372992},
        {"216236032/216250368 (100.0%) @0.0x, remaining 0:00 RBU 0.1% UBU 100.0%", true, 216236032,
         216250368},
        {" 1074823168/1095487488 (98.1%) @4.0x, remaining 0:03 RBU  61.6% UBU 100", true,
         1074823168, 1095487488},
        {"builtin_dd: 1224256*2KB out @ average 258.7x1352KBps", false, 0, 0},
        {"5/0 ( 0.0%)", false, 0, 0},
        {"12/10 (120.0%)", false, 0, 0},
        {"12/", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starting at 7 catches a parser that reports success without writing both numbers; they
        // are checked only on success.
        std::uint64_t done = 7, total = 7;
        EXPECT_EQ(ParseGrowisofsProgress(c.line, done, total), c.ok);
        if (c.ok) {
            EXPECT_EQ(done, c.done);
            EXPECT_EQ(total, c.total);
        }
    }
}

// ParsePercentDone reports hundredths (0.41% gives 41, 99.65% gives 9965) and refuses values over
// 100.
TEST(DvdToolOutputTest, PercentagesOfTheFormatterAndTheBlanker) {
    std::uint32_t h = 0;
    EXPECT_TRUE(ParsePercentDone("  0.41% done, estimate finish Fri Dec 11 13:43:12 2026", h));
    EXPECT_EQ(h, 41u);
    EXPECT_TRUE(ParsePercentDone(" 99.65% done, estimate finish Fri Dec 11 13:43:19 2026", h));
    EXPECT_EQ(h, 9965u);
    EXPECT_FALSE(ParsePercentDone("Total extents scheduled to be written = 21222", h));
    EXPECT_FALSE(ParsePercentDone("250.00% done", h));

    // Without -gui the percentage is rewritten in place with backspaces, then a spinner.
    std::uint32_t t = 0;
    // The formatter's figure is in tenths and the last one rewritten wins: 0.0, 1.2, then 12.5
    // gives 125; a figure followed at once by an error still reads, 9.4 giving 94.
    EXPECT_TRUE(ParseFormatProgress("* blanking 0.0%\b\b\b\b1.2%\b\b\b\b12.5%\b\b\b\b\b|", t));
    EXPECT_EQ(t, 125u);
    EXPECT_TRUE(ParseFormatProgress("* blanking 9.4%:-( unable to TEST UNIT READY: Input/output "
                                    "error",
                                    t));
    EXPECT_EQ(t, 94u);
    // A size such as 4.7GB is no percentage, and percent signs without digits are refused.
    EXPECT_FALSE(ParseFormatProgress("* 4.7GB DVD-RW media in Sequential mode detected.", t));
    EXPECT_FALSE(ParseFormatProgress("%%", t));
}

TEST(DvdToolOutputTest, ClosingAndErrorLines) {
    // The drive's finishing steps count as closing lines; a tray reload, a speed notice and the
    // builtin_dd summary do not.
    for (const char* line :
         {"/dev/sr0: flushing cache", "/dev/sr0: closing track", "/dev/sr0: closing session",
          "/dev/cdrw: updating RMA", "/dev/sr0: writing lead-out"})
        EXPECT_TRUE(IsClosingLine(line)) << line;
    for (const char* line : {"/dev/sr0: reloading tray",
                             "/dev/sr0: \"Current Write Speed\" is "
                             "8.2x1352KBps.",
                             "builtin_dd: 192*2KB out @ average 0.0x1352KBps"})
        EXPECT_FALSE(IsClosingLine(line)) << line;
    // The frowning markers mark errors even after a leading dash, and FATAL does too; WARNING does
    // not.
    EXPECT_TRUE(IsErrorLine(":-( write failed: Input/output error"));
    EXPECT_TRUE(IsErrorLine(":-[ WRITE@LBA=10h failed with SK=5h/ASC=21h/ACQ=02h]: Invalid "
                            "argument"));
    EXPECT_TRUE(IsErrorLine("FATAL: /tmp/t/out.img already carries isofs!"));
    EXPECT_TRUE(IsErrorLine("-:-( unable to BLANK: Input/output error"));
    EXPECT_FALSE(IsErrorLine("WARNING: /tmp/t/out.img already carries isofs!"));
}

} // namespace
