/*
 * Tests playback control: item lookup, PSD and LOT layout, and record bytes, checks and limits.
 * TestProject builds one project with two sequences, their entries and three segments, and adds
 * lists to it through Add. A test then calls AssignOffsets to give each list its id and offsets.
 * After that it writes the PSD or LOT into a buffer, or runs the reachability or limit checks. The
 * tests compare the bytes and the exact log lines. AssignOffsets must run before GetSize offsets,
 * Psd, Lot or CheckPbcLimits are read.
 */
#include "log_capture.h"
#include "pbc.h"
#include "project_builder.h"
#include "support/byte_order.h"
#include "vcd_project.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace projtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A project with play items of every kind:
//   sequences seq1 (PIN 2, default entry start1 = 100, entries e1 = 101, e2 = 102) and
//   seq2 (PIN 3, unnamed start = 103, entry e3 = 104);
//   segments big (151 packs, PIN 1000), still (0xE1 video, PIN 1002), motion (PIN 1003).
struct TestProject {
    // AddSequence and AddSegment return the new item's index, which is why seq2 gives 1; each
    // AddEntry returns 0. The Path arguments describe the streams StreamFiles generates; still
    // gets its 0xE1 video through the third value.
    TestProject(VcdType type) : project(CVcdObj::Create(cap, type)) {
        // The fourth argument names seq1's default entry (start1), so seq1 owns three entry ids,
        // while seq2's default entry stays unnamed.
        EXPECT_EQ(AddSequence(*project, files.Path({80}), "seq1", "start1"), 0);
        EXPECT_EQ(project->AddEntry("seq1", 1.0, "e1"), 0);
        EXPECT_EQ(project->AddEntry("seq1", 2.0, "e2"), 0);
        // seq2 is added without a name for its default entry.
        EXPECT_EQ(AddSequence(*project, files.Path({80}), "seq2"), 1);
        EXPECT_EQ(project->AddEntry("seq2", 1.0, "e3"), 0);
        // big has 151 packs, and still's PIN is 1002 rather than 1001, so big takes up two segment
        // PINs.
        EXPECT_EQ(AddSegment(*project, files.Path({151}), "big"), 0);
        EXPECT_EQ(AddSegment(*project, files.Path({1, 1, 0xE1}), "still"), 0);
        EXPECT_EQ(AddSegment(*project, files.Path({1}), "motion"), 0);
        // The log is cleared so each test sees only the messages its own steps produce.
        cap.Clear();
    }

    // The returned reference stays usable after ownership moves, because it points at the object
    // now held by the project. rejected marks a list that is written to the PSD but left out of
    // the LOT.
    template <class T> T& Add(const char* id, bool rejected = false) {
        auto list = std::make_unique<T>();
        list->id = id;
        list->rejected = rejected;
        T& ref = *list;
        // AddPbc takes a unique_ptr<CPbc>, so the derived pointer is converted to the base type
        // first.
        std::unique_ptr<CPbc> base = std::move(list);
        // A nonzero return means the project refused the list, for example because of its VCD type
        // or a clash of ids.
        EXPECT_EQ(project->AddPbc(base), 0) << id;
        // The reference is taken before the move, so it remains valid after ownership passes to
        // the project.
        return ref;
    }

    // The buffer is sized by GetPsdSize, so a writer that ran past the computed size would overrun
    // it; extended selects the extended PSD.
    Bytes Psd(bool extended) {
        Bytes buffer(GetPsdSize(*project, extended), 0);
        WritePsd(*project, buffer.data(), extended);
        return buffer;
    }

    // 65536 bytes hold the whole LOT: one 16-bit entry for each list id up to 32767, plus entry 0.
    Bytes Lot(bool extended) {
        // Zero-filled, so the 0xFF bytes the checks later find can only come from WriteLot.
        Bytes buffer(65536, 0);
        WriteLot(*project, buffer.data(), extended);
        return buffer;
    }

    CapturedLog cap;
    StreamFiles files;
    std::unique_ptr<CVcdObj> project;
};

// An out-of-range request yields an empty vector instead of reading past the end; callers assert
// on that.
Bytes Slice(const Bytes& data, std::size_t at, std::size_t length) {
    // A record that reaches past the PSD's end therefore compares as empty and fails the test.
    if (at + length > data.size()) return {};
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + length));
}

// The PSD and LOT store their 16-bit fields big-endian.
unsigned Get16(const Bytes& data, std::size_t at) {
    return support::LoadBE16(data.data() + at);
}

} // namespace

// Lookup ignores case, as SEQ2, E2 and List show. A PBC list has PIN 0 but its own kind, and
// unknown or empty ids give kind NONE.
TEST(PbcItems, PinsAndKinds) {
    TestProject t(VcdType::Vcd20);
    t.Add<CPbcEnd>("list");
    struct Case {
        const char* id;
        int pin;
        int kind;
    };
    // The ids follow the ranges the limit test names: tracks 2 and 3, entries from 100, segments
    // from 1000.
    const Case cases[] = {
        {"seq1", 2, VCD_ITEM_SEQUENCE},     {"SEQ2", 3, VCD_ITEM_SEQUENCE},
        {"start1", 100, VCD_ITEM_ENTRY},    {"e1", 101, VCD_ITEM_ENTRY},
        {"E2", 102, VCD_ITEM_ENTRY},        {"e3", 104, VCD_ITEM_ENTRY},
        {"big", 1000, VCD_ITEM_SEGMENT},    {"still", 1002, VCD_ITEM_SEGMENT},
        {"motion", 1003, VCD_ITEM_SEGMENT}, {"List", 0, VCD_ITEM_PBC},
        {"nothing", 0, VCD_ITEM_NONE},      {"", 0, VCD_ITEM_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupPin(*t.project, c.id), c.pin) << c.id;
        EXPECT_EQ(ItemKind(*t.project, c.id), c.kind) << c.id;
    }
    // List ids start at 1; a name that is not a list, such as seq1, gives 0.
    EXPECT_EQ(t.project->pbcList.Position("LIST"), 1);
    // seq1 is a sequence, not a list, so Position returns 0 for it.
    EXPECT_EQ(t.project->pbcList.Position("seq1"), 0);
    // An empty id matches no list.
    EXPECT_EQ(t.project->pbcList.FindItem(""), nullptr);
    // Compare is case-insensitive but needs the whole id to match: "LIS" is not "list".
    EXPECT_EQ(t.project->pbcList.FindItem("list")->Compare("LIST"), 0);
    EXPECT_NE(t.project->pbcList.FindItem("list")->Compare("lis"), 0);
}

// Vcd11 cannot carry PBC. PbcItemCount is 0 before any list is added and counts lists once some
// are added.
TEST(PbcItems, InUseAndCounts) {
    CapturedLog cap;
    auto vcd11 = CVcdObj::Create(cap, VcdType::Vcd11);
    EXPECT_FALSE(IsPbcInUse(*vcd11));
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0);
    // The project refuses lists on this type; a list that got there anyway is not used.
    vcd11->pbcList.Append(std::make_unique<CPbcEnd>());
    AssignOffsets(*vcd11);
    cap.Clear();
    EXPECT_FALSE(IsPbcInUse(*vcd11));
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "PBC list not empty but VCD type not capable of PBC!\n"));
    // Where PBC is not in use, the list counts for nothing and no PSD is sized.
    EXPECT_EQ(PbcItemCount(*vcd11), 0);
    EXPECT_EQ(GetPsdSize(*vcd11, false), 0u);

    TestProject t(VcdType::Hqvcd);
    EXPECT_EQ(PbcItemCount(*t.project), 0);
    t.Add<CPbcEnd>("a");
    t.Add<CPbcEnd>("b");
    AssignOffsets(*t.project);
    EXPECT_TRUE(IsPbcInUse(*t.project));
    EXPECT_EQ(PbcItemCount(*t.project), 2);
    // Two end lists of 8 bytes each give 16 bytes.
    EXPECT_EQ(GetPsdSize(*t.project, false), 16u);
    // Hqvcd produces no extended PSD; in these tests only Vcd20 does.
    EXPECT_EQ(GetPsdSize(*t.project, true), 0u);
}

// A play list takes 14 bytes plus 2 per item, and each record starts on a multiple of 8. For two
// items, 18 rounds up to 24; for three, 20 rounds up to 24, ending at 48; for 100, 214 rounds up
// to 216, giving a total of 264.
TEST(PbcOffsets, SizesRoundedAndPlaced) {
    for (VcdType type : {VcdType::Vcd20, VcdType::Svcd}) {
        SCOPED_TRACE(type);
        TestProject t(type);
        const std::size_t counts[] = {2, 3, 100};
        const char* ids[] = {"p2", "p3", "p100"};
        for (int i = 0; i < 3; ++i)
            t.Add<CPbcPlay>(ids[i]).itemIds.assign(counts[i], "seq1");
        AssignOffsets(*t.project);
        // Sizes are the bytes actually written, before the rounding to a multiple of 8.
        const std::uint32_t sizes[] = {18, 20, 214};
        // Each offset is the sum of the rounded sizes before it.
        const std::uint32_t offsets[] = {0, 24, 48};
        for (int i = 0; i < 3; ++i) {
            const CPbc& list = *t.project->pbcList.At(i);
            EXPECT_EQ(list.GetSize(*t.project, false), sizes[i]);
            EXPECT_EQ(list.lid, i + 1);
            EXPECT_EQ(list.offset, offsets[i]);
        }
        // The total includes the rounding of the last record (214 to 216).
        EXPECT_EQ(t.project->pbcList.psdSize, 264u);
        const bool ext = type == VcdType::Vcd20;
        // Vcd20 lays out an extended PSD, identical here because play lists are the same size in
        // both forms; Svcd leaves it at 0.
        EXPECT_EQ(t.project->pbcList.extPsdSize, ext ? 264u : 0u);
        EXPECT_EQ(t.project->pbcList.At(2)->offsetExt, ext ? 48u : 0u);
        EXPECT_TRUE(t.cap.Has(VCD_LOG_DEBUG, ext ? "pbc: psd size 264 (extended psd 264)\n"
                                                 : "pbc: psd size 264 (extended psd 0)\n"));
    }
}

// A record that would cross a 2048-byte boundary moves to the next sector; one that ends exactly
// on the boundary stays.
TEST(PbcOffsets, RecordsNeverCrossASector) {
    TestProject t(VcdType::Vcd20);
    // Nine records of 216 bytes end at 1944, one of 96 at 2040; an 8-byte end list still fits
    // exactly, the next record does not and starts the second sector.
    for (int i = 0; i < 9; ++i)
        t.Add<CPbcPlay>(("p" + std::to_string(i)).c_str()).itemIds.assign(100, "");
    t.Add<CPbcPlay>("fill").itemIds.assign(41, "");
    t.Add<CPbcEnd>("end");
    t.Add<CPbcPlay>("next").itemIds.assign(2, "");
    AssignOffsets(*t.project);
    const CPbcList& lists = t.project->pbcList;
    // p8 is the ninth 216-byte record: 8 × 216 = 1728.
    EXPECT_EQ(lists.FindItem("p8")->offset, 1728u);
    EXPECT_EQ(lists.FindItem("fill")->offset, 1944u);
    EXPECT_EQ(lists.FindItem("end")->offset, 2040u);
    // next needs 18 bytes, so starting at 2048 it takes 24, ending the PSD at 2072.
    EXPECT_EQ(lists.FindItem("next")->offset, 2048u);
    // psdSize counts the rounded size of the last record.
    EXPECT_EQ(lists.psdSize, 2072u);

    const Bytes lot = t.Lot(false);
    // The LOT holds each list's PSD offset divided by 8, at 2 × list id.
    EXPECT_EQ(Get16(lot, 2 * 11), 255u); // end: 2040 / 8
    EXPECT_EQ(Get16(lot, 2 * 12), 256u); // next: 2048 / 8
    const Bytes psd = t.Psd(false);
    ASSERT_EQ(psd.size(), 2072u);
    EXPECT_EQ(psd[2040], 0x1F);
    EXPECT_EQ(psd[2048], 0x10);
    // The 16-bit value after the record's first two bytes is 12, the id of next, the twelfth list.
    EXPECT_EQ(Get16(psd, 2050), 12u);
}

// A negative wait time codes as 255. Times up to 60 s code as themselves, and above that 60 + (s -
// 60) / 10 rounded down: 70 gives 61, 1999 gives 60 + 193 = 253 and 2000 gives 254.
TEST(PbcWaitTime, Coding) {
    TestProject t(VcdType::Vcd20);
    // 61 and 69 both code as 60, because of the truncating division.
    const std::pair<std::int32_t, int> cases[] = {
        {-1, 255}, {-7, 255}, {0, 0},   {1, 1},      {60, 60},
        {61, 60},  {69, 60},  {70, 61}, {1999, 253}, {2000, 254},
    };
    for (auto [seconds, code] : cases)
        EXPECT_EQ(CodeWaitTime(*t.project, seconds), code) << seconds;
    EXPECT_EQ(t.cap.Count(VCD_LOG_WARN, ""), 0);
    // Values above 2000 are clipped to 2000, and a warning is logged.
    EXPECT_EQ(CodeWaitTime(*t.project, 2001), 254);
    EXPECT_TRUE(t.cap.Has(VCD_LOG_WARN, "wait time of 2001s clipped to 2000s\n"));
}

// The play list is rejected and refers to an unknown item and an unknown list; both references are
// logged as errors, and the record is written anyway.
TEST(PbcRecords, PlayList) {
    TestProject t(VcdType::Vcd20);
    CPbcPlay& play = t.Add<CPbcPlay>("play", true);
    // Five items of 2 bytes each make the record exactly 24 bytes, so menu starts at 24 with no
    // padding.
    play.itemIds = {"seq2", "e1", "", "nothing", "still"};
    play.prevId = "menu";
    play.returnId = "ghost";
    play.playingTime = 2.5;
    play.waitTime = 70;
    play.autoPauseWaitTime = -1;
    t.Add<CPbcSelect>("menu").selectIds = {"play"};
    AssignOffsets(*t.project);
    // The rejected list still occupies its place in the PSD.
    EXPECT_EQ(t.project->pbcList.FindItem("menu")->offset, 24u);

    const Bytes expected = {0x10, 0x05, 0x80, 0x01, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x25,
                            0x3D, 0xFF, 0x00, 0x03, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x03, 0xEA};
    // The standard and extended PSD hold the same bytes for this list, and each write logs the two
    // errors again.
    for (bool ext : {false, true}) {
        SCOPED_TRACE(ext);
        t.cap.Clear();
        const Bytes psd = t.Psd(ext);
        EXPECT_EQ(Slice(psd, 0, 24), expected);
        EXPECT_EQ(t.cap.Count(VCD_LOG_ERROR, "PSD: referenced play item 'nothing' not found\n"), 1);
        EXPECT_EQ(t.cap.Count(VCD_LOG_ERROR, "PSD: referenced PSD 'ghost' not found\n"), 1);
        EXPECT_EQ(t.cap.Count(VCD_LOG_ERROR, ""), 2) << t.cap.Dump();
    }
    // The rejected list is written but left out of the LOT.
    const Bytes lot = t.Lot(false);
    // Entry 0 holds 0, the rejected list 1 gets 0xFFFF, and menu at offset 24 gets 24 / 8 = 3.
    EXPECT_EQ(Slice(lot, 0, 6), (Bytes{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x03}));
    // Every unused LOT entry is filled with 0xFF.
    for (std::size_t i = 6; i < lot.size(); ++i)
        ASSERT_EQ(lot[i], 0xFF) << i;
}

// On SVCD the selection record carries area fields for prev, next, return, default and each
// selection. Areas whose corners are out of order are logged as errors but written anyway.
TEST(PbcRecords, SelectionListOnSvcd) {
    TestProject t(VcdType::Svcd);
    t.Add<CPbcPlay>("play").itemIds = {"seq1", "seq2", "e1", "big", "still"};
    CPbcSelect& menu = t.Add<CPbcSelect>("menu");
    menu.nextId = "end";
    menu.returnId = "play";
    menu.defaultId = "play";
    menu.timeoutId = "end";
    menu.waitTime = 5;
    menu.loopCount = 3;
    menu.jumpDelayed = true;
    menu.itemId = "still";
    menu.bsn = 2;
    menu.selectIds = {"play", "end", "ghost"};
    menu.prevArea = {true, 10, 20, 30, 40};
    menu.nextArea = {true, 50, 0, 50, 10};
    menu.returnArea = {true, 1, 9, 2, 9};
    menu.defaultArea = {false, 1, 2, 3, 4};
    menu.selectAreas = {{true, 1, 2, 3, 4}, {}};
    t.Add<CPbcEnd>("end");
    AssignOffsets(*t.project);
    // 54 bytes, rounded up to 56, so end starts at 24 + 56 = 80.
    EXPECT_EQ(menu.GetSize(*t.project, false), 54u);
    EXPECT_EQ(menu.offset, 24u);
    // end is the third list, placed directly after menu's rounded record.
    EXPECT_EQ(t.project->pbcList.FindItem("end")->offset, 80u);

    const Bytes expected = {0x18, 0x01, 0x03, 0x02, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x0A, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x0A, 0x05, 0x83, 0x03, 0xEA, 0x00, 0x00, 0x00, 0x0A,
                            0xFF, 0xFF,
                            // areas prev, next (x1 >= x2), return (y1 >= y2), default (absent)
                            0x0A, 0x14, 0x1E, 0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            // one per selection; the third has none
                            1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes psd = t.Psd(false);
    EXPECT_EQ(Slice(psd, 24, 54), expected);
    // An area is checked for x1 >= x2 and y1 >= y2; equal corners count as errors too.
    EXPECT_TRUE(t.cap.Has(VCD_LOG_ERROR, "selection 'menu': area x1 >= x2 (50 >= 50)\n"));
    EXPECT_TRUE(t.cap.Has(VCD_LOG_ERROR, "selection 'menu': area y1 >= y2 (9 >= 9)\n"));
    EXPECT_TRUE(t.cap.Has(VCD_LOG_ERROR, "PSD: referenced PSD 'ghost' not found\n"));
    EXPECT_EQ(t.cap.Count(VCD_LOG_ERROR, ""), 3) << t.cap.Dump();
    EXPECT_EQ(t.cap.Count(VCD_LOG_WARN, ""), 0) << t.cap.Dump();
    // An end list on SVCD with no next disc and no image writes zeros after its header byte.
    EXPECT_EQ(Slice(psd, 80, 8), (Bytes{0x1F, 0, 0, 0, 0, 0, 0, 0}));
}

// On Vcd20 the standard record has no area fields (26 bytes) while the extended one has them (54
// bytes). The two PSDs therefore place the following list at different offsets: 32 and 56.
TEST(PbcRecords, SelectionListSizesOnVcd20) {
    TestProject t(VcdType::Vcd20);
    CPbcSelect& menu = t.Add<CPbcSelect>("menu");
    menu.selectIds = {"menu", "after", "menu"};
    menu.prevArea = {true, 1, 2, 3, 4};
    t.Add<CPbcEnd>("after");
    AssignOffsets(*t.project);
    // Three selections; the prev area adds bytes only in the extended form.
    EXPECT_EQ(menu.GetSize(*t.project, false), 26u);
    EXPECT_EQ(menu.GetSize(*t.project, true), 54u);
    const CPbc& after = *t.project->pbcList.FindItem("after");
    // 26 rounds to 32 in the PSD, and 54 rounds to 56 in the extended PSD.
    EXPECT_EQ(after.offset, 32u);
    EXPECT_EQ(after.offsetExt, 56u);

    const Bytes psd = t.Psd(false);
    const Bytes psdx = t.Psd(true);
    ASSERT_EQ(psd.size(), 40u);
    ASSERT_EQ(psdx.size(), 64u);
    EXPECT_EQ(psd[0], 0x18);
    // The header byte differs between the standard and extended record.
    EXPECT_EQ(psdx[0], 0x1A);
    EXPECT_EQ(psd[1], 0x00);
    EXPECT_EQ(psdx[1], 0x00);
    // Targets point into their own file.
    EXPECT_EQ(Slice(psd, 20, 6), (Bytes{0x00, 0x00, 0x00, 0x04, 0x00, 0x00}));
    EXPECT_EQ(Slice(psdx, 20, 6), (Bytes{0x00, 0x00, 0x00, 0x07, 0x00, 0x00}));
    EXPECT_EQ(Slice(psd, 26, 6), Bytes(6, 0)); // padding, no areas
    EXPECT_EQ(Slice(psdx, 26, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(psd[32], 0x1F);
    EXPECT_EQ(psdx[56], 0x1F);
    // Each LOT gives the offset in its own PSD divided by 8: 32 / 8 = 4 and 56 / 8 = 7.
    EXPECT_EQ(Get16(t.Lot(false), 4), 4u);
    EXPECT_EQ(Get16(t.Lot(true), 4), 7u);
}

// Each case starts from an SVCD selection s with one target t and changes it. The case then
// expects exactly the listed warnings and errors, once each, and no others, and optionally one
// byte of the written record.
TEST(PbcRecords, SelectionChecks) {
    using Setup = std::function<void(CPbcSelect&)>;
    struct Message {
        int level;
        std::string text;
    };
    struct Case {
        const char* name;
        Setup setup;
        std::vector<Message> messages; // all warnings and errors, in any order
        // byte indexes the record of s, not the whole PSD.
        int byte = -1;                 // offset of a byte to check, and its value
        int value = 0;
    };
    const std::string sel = "selection 's': ";
    // Ids that the project has: t is a play list; seq2, e1, e3 and still are items from
    // TestProject.
    const Case cases[] = {
        {"clean", [](CPbcSelect&) {}, {}},
        {"bsn 0 nos 100",
         [](CPbcSelect& s) {
             s.bsn = 0;
             s.selectIds.assign(100, "t");
         },
         {{VCD_LOG_ERROR, sel + "BSN (0) not in range [1..99]"},
          {VCD_LOG_ERROR, sel + "too many selections (100 > 99)"}},
         2,
         100},
        {"bsn 2 nos 99",
         [](CPbcSelect& s) {
             s.bsn = 2;
             s.selectIds.assign(99, "t");
         },
         {{VCD_LOG_ERROR, sel + "(BSN (2) + NOS (99)) > 100"}}},
        {"loop 200 delayed",
         [](CPbcSelect& s) {
             s.loopCount = 200;
             s.jumpDelayed = true;
         },
         {{VCD_LOG_WARN, "loop count 200 > 127"}},
         17,
         0xFF},
        {"multi default with target",
         [](CPbcSelect& s) {
             s.defaultKind = PBC_DEFAULT_MULTI;
             s.defaultId = "t";
             s.itemId = "seq2";
             s.selectIds.assign(2, "t");
         },
         {{VCD_LOG_WARN, "ignoring default target 't' for multi default selection 's'"}},
         13,
         0xFE},
        {"multi default w/o num",
         [](CPbcSelect& s) {
             s.defaultKind = PBC_DEFAULT_MULTI_NO_NUMERIC;
             s.defaultId = "t";
             s.itemId = "e3";
             s.selectIds.assign(2, "t");
         },
         {{VCD_LOG_WARN, "ignoring default target 't' for multi default (w/o num) selection 's'"}},
         13,
         0xFD},
        {"no way out",
         [](CPbcSelect& s) {
             s.selectIds.clear();
             s.loopCount = 1;
         },
         {{VCD_LOG_WARN, "PSD: selection 's': neither timeout nor select target available, but "
                         "neither loop count is infinite nor timeout wait time"}}},
        {"timeout never used: infinite wait",
         [](CPbcSelect& s) {
             s.timeoutId = "t";
             s.waitTime = -1;
             s.loopCount = 2;
         },
         {{VCD_LOG_WARN, "PSD: selection 's': timeout target 't' is never used due to loop "
                         "count or timeout wait time given"}},
         16,
         0xFF},
        {"timeout never used: infinite loop",
         [](CPbcSelect& s) { s.timeoutId = "t"; },
         {{VCD_LOG_WARN, "PSD: selection 's': timeout target 't' is never used due to loop "
                         "count or timeout wait time given"}}},
        {"timeout used",
         [](CPbcSelect& s) {
             s.timeoutId = "t";
             s.loopCount = 1;
         },
         {}},
        {"unknown play item",
         [](CPbcSelect& s) { s.itemId = "zz"; },
         {{VCD_LOG_ERROR, "PSD: referenced play item 'zz' not found"}},
         19,
         0},
        {"multi default basics",
         [](CPbcSelect& s) {
             s.defaultKind = PBC_DEFAULT_MULTI;
             s.jumpDelayed = true;
             s.bsn = 2;
         },
         {{VCD_LOG_WARN, sel + "jump timing shall be immediate"},
          {VCD_LOG_ERROR, sel + "(BSN != 1) for multi default selection"},
          {VCD_LOG_ERROR, sel + "play nothing play item not allowed for multidefault list"}}},
        {"multi default on a segment",
         [](CPbcSelect& s) {
             s.defaultKind = PBC_DEFAULT_MULTI;
             s.itemId = "still";
         },
         {{VCD_LOG_ERROR, sel + "play item 'still' is requried to be sequence or entry point "
                                "item for multi default selecton"}}},
        {"multi default entry count",
         [](CPbcSelect& s) {
             s.defaultKind = PBC_DEFAULT_MULTI;
             s.itemId = "e1";
             s.selectIds.assign(2, "t");
         },
         {{VCD_LOG_ERROR, sel + "number of entrypoints (3 for sequence 'seq1') != number of "
                                "selections (2)"}}},
        {"multi default entry count matches",
         [](CPbcSelect& s) {
             s.defaultKind = PBC_DEFAULT_MULTI;
             s.itemId = "seq1";
             s.selectIds.assign(3, "t");
         },
         {}},
    };
    // A new project per case keeps the log and the lists of one case from affecting the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProject t(VcdType::Svcd);
        t.Add<CPbcPlay>("t");
        CPbcSelect& s = t.Add<CPbcSelect>("s");
        s.selectIds = {"t"};
        c.setup(s);
        AssignOffsets(*t.project);
        // Messages logged while the lists are added or laid out are discarded; only those from
        // writing the PSD are counted.
        t.cap.Clear();
        const Bytes psd = t.Psd(false);
        // The record is cut out using the list's offset and its unrounded size.
        const Bytes record = Slice(psd, s.offset, s.GetSize(*t.project, false));
        ASSERT_FALSE(record.empty());
        for (const Message& m : c.messages)
            EXPECT_EQ(t.cap.Count(m.level, m.text + "\n"), 1) << m.text << "\n" << t.cap.Dump();
        // The total count makes any message not in the list fail the case.
        EXPECT_EQ(t.cap.Count(VCD_LOG_WARN, "") + t.cap.Count(VCD_LOG_ERROR, ""),
                  static_cast<int>(c.messages.size()))
            << t.cap.Dump();
        if (c.byte >= 0) {
            EXPECT_EQ(record[c.byte], c.value);
        }
    }
}

// Lists longer than the count byte can hold are written with a count of 255, and their records are
// sized to match it.
TEST(PbcRecords, OversizedListsStayInsideTheirRecords) {
    TestProject t(VcdType::Svcd);
    CPbcSelect& s = t.Add<CPbcSelect>("s");
    s.selectIds.assign(300, "p");
    s.selectAreas.assign(300, {true, 1, 1, 2, 2});
    CPbcPlay& p = t.Add<CPbcPlay>("p");
    p.itemIds.assign(300, "seq1");
    // The count bytes cut both lists at 255, so each record keeps to its count byte.
    EXPECT_EQ(s.GetSize(*t.project, false), 36u + 6 * 255);
    EXPECT_EQ(p.GetSize(*t.project, false), 14u + 2 * 255);
    AssignOffsets(*t.project);
    // s is 36 + 1530 = 1566 bytes and rounds to 1568; adding p's 524 bytes would cross 2048, so p
    // moves to the next sector.
    EXPECT_EQ(p.offset, 2048u);

    Bytes record(s.GetSize(*t.project, false), 0xEE);
    s.Write(*t.project, record.data(), false);
    // The count byte of the selection record is capped at 255 even though 300 ids are set.
    EXPECT_EQ(record[2], 255);
    // The record ends with the area of the 255th selection.
    EXPECT_EQ(Slice(record, record.size() - 4, 4), (Bytes{1, 1, 2, 2}));
    EXPECT_TRUE(t.cap.Has(VCD_LOG_ERROR, "selection 's': too many selections (300 > 99)\n"));
    Bytes play(p.GetSize(*t.project, false), 0xEE);
    p.Write(*t.project, play.data(), false);
    // The play list's last field is the PIN of seq1, 2.
    EXPECT_EQ(play[1], 255);
    EXPECT_EQ(Get16(play, play.size() - 2), 2u);
}

// Only SVCD and HQVCD write the next-disc and image fields; on Vcd20 the fields are ignored with a
// warning, and the record is the same as a plain end list.
TEST(PbcRecords, EndList) {
    struct Case {
        const char* name;
        VcdType type;
        std::int32_t nextDisc;
        const char* image;
        Bytes record;
        std::vector<std::pair<int, std::string>> messages;
    };
    const std::string pre = "PSD: endlist 'end': ";
    // Images must be segment stills: a motion segment draws a warning, a sequence draws another,
    // and an unknown id draws an error as well as the segment warning.
    const Case cases[] = {
        {"svcd still", VcdType::Svcd, 2, "still", {0x1F, 2, 0x03, 0xEA, 0, 0, 0, 0}, {}},
        {"svcd no picture", VcdType::Svcd, 3, "", {0x1F, 3, 0, 0, 0, 0, 0, 0}, {}},
        {"svcd motion",
         VcdType::Hqvcd,
         2,
         "motion",
         {0x1F, 2, 0x03, 0xEB, 0, 0, 0, 0},
         {{VCD_LOG_WARN, pre + "referenced play item 'motion' should be a still picture"}}},
        {"svcd sequence, next volume 0",
         VcdType::Svcd,
         0,
         "seq1",
         {0x1F, 0, 0, 2, 0, 0, 0, 0},
         {{VCD_LOG_WARN, pre + "change disc picture given, but next volume is 0"},
          {VCD_LOG_WARN, pre + "referenced play item 'seq1' is not a segment play item"}}},
        {"svcd missing",
         VcdType::Svcd,
         1,
         "zz",
         {0x1F, 1, 0, 0, 0, 0, 0, 0},
         {{VCD_LOG_ERROR, "PSD: referenced play item 'zz' not found"},
          {VCD_LOG_WARN, pre + "referenced play item 'zz' is not a segment play item"}}},
        {"vcd 2.0",
         VcdType::Vcd20,
         2,
         "still",
         {0x1F, 0, 0, 0, 0, 0, 0, 0},
         {{VCD_LOG_WARN, "extended end list attributes ignored for non-SVCD"}}},
        {"vcd 2.0 plain", VcdType::Vcd20, 0, "", {0x1F, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The end list is the only list, so the PSD is exactly its 8-byte record.
        TestProject t(c.type);
        CPbcEnd& end = t.Add<CPbcEnd>("end");
        end.nextDisc = c.nextDisc;
        end.imageId = c.image;
        AssignOffsets(*t.project);
        t.cap.Clear();
        // Comparing the whole PSD also checks that nothing follows the record.
        EXPECT_EQ(t.Psd(false), c.record);
        for (const auto& [level, text] : c.messages)
            EXPECT_EQ(t.cap.Count(level, text + "\n"), 1) << text << "\n" << t.cap.Dump();
        EXPECT_EQ(t.cap.Count(VCD_LOG_WARN, "") + t.cap.Count(VCD_LOG_ERROR, ""),
                  static_cast<int>(c.messages.size()))
            << t.cap.Dump();
    }
}

// Lists that are not rejected are roots. References are followed from them, including across
// rejected lists and cycles. Items reached this way are marked, and anything never reached is
// reported.
TEST(PbcReachability, RootsReferencesAndMarks) {
    TestProject t(VcdType::Svcd);
    CPbcPlay& a = t.Add<CPbcPlay>("a");
    a.itemIds = {"seq1", "e3"}; // an entry point marks nothing
    a.nextId = "b";
    // b is rejected but reached through a's next link, so it is not reported as unreachable.
    CPbcSelect& b = t.Add<CPbcSelect>("b", true); // rejected but reached from a
    b.prevId = "a";                               // a cycle
    b.itemId = "still";
    b.selectIds = {"c"};
    t.Add<CPbcEnd>("c", true);
    t.Add<CPbcPlay>("lonely", true).itemIds = {"seq2", "motion"};
    t.Add<CPbcPlay>("root");
    CPbcSelect& m = t.Add<CPbcSelect>("m");
    m.defaultKind = PBC_DEFAULT_MULTI;
    // For a multi-default selection the default target is not followed, so hidden stays
    // unreachable.
    m.defaultId = "hidden"; // not followed for multi-default
    m.timeoutId = "t";
    t.Add<CPbcPlay>("hidden", true);
    t.Add<CPbcEnd>("t", true);

    // A second round must log the same warnings and marks, so any marks from the first round are
    // reset or rebuilt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t.cap.Clear();
        CheckReachability(*t.project);
        // The warnings arrive in this order: lists first, then sequences, then segments.
        const std::vector<std::string> expected = {
            "PSD item 'lonely' is unreachable\n",        "PSD item 'hidden' is unreachable\n",
            "sequence 'seq2' is not reachable by PBC\n", "segment item 'big' is unreachable\n",
            "segment item 'motion' is unreachable\n",
        };
        std::vector<std::string> warnings;
        for (const LoggedLine& l : t.cap.lines())
            if (l.level == VCD_LOG_WARN) warnings.push_back(l.text);
        EXPECT_EQ(warnings, expected);
        // seq1 is reached through a; seq2 is only named by the unreachable list lonely, and the
        // entry e3 does not mark its sequence.
        EXPECT_TRUE(t.project->sequences.At(0)->reachable);
        EXPECT_FALSE(t.project->sequences.At(1)->reachable);
        // Segment 1 is still, reached through b's play item.
        EXPECT_TRUE(t.project->segments.At(1)->reachable);
        // c is rejected but is reached as b's selection, and gets marked as visited.
        EXPECT_TRUE(t.project->pbcList.FindItem("c")->visited);
    }
}

// 32768 end lists of 8 bytes each; WriteLot must stop at list id 32767, the last entry in a
// 65536-byte table.
TEST(PbcLot, EveryListIdFitsTheTable) {
    CapturedLog cap;
    auto project = CVcdObj::Create(cap, VcdType::Svcd);
    // More lists than the LOT has entries, put there behind the project's back.
    for (int i = 0; i < 32768; ++i)
        project->pbcList.Append(std::make_unique<CPbcEnd>());
    AssignOffsets(*project);
    Bytes lot(65536, 0);
    WriteLot(*project, lot.data(), false);
    // Entry 0 is not used by any list and stays 0.
    EXPECT_EQ(Get16(lot, 0), 0u);
    EXPECT_EQ(Get16(lot, 2), 0u);
    // List 32767 begins at 8 × 32766, which the LOT stores divided by 8.
    EXPECT_EQ(Get16(lot, 65534), 32766u); // lid 32767 at 8 * 32766
}

// CheckPbcLimits returns -1 and logs an error when a count or offset would not fit its PSD or LOT
// field; each case pairs the largest value that fits with the first that does not.
TEST(PbcLimits, WhatThePsdAndLotFieldsCannotHoldIsRefused) {
    // Each list holds items copies of seq1.
    auto lists = [](TestProject& t, int count, std::size_t items) {
        for (int i = 0; i < count; ++i)
            t.Add<CPbcPlay>(("p" + std::to_string(i)).c_str()).itemIds.assign(items, "seq1");
    };
    // Extra entries go into seq1 until the project has total entry points.
    auto entries = [](TestProject& t, int total) {
        // The project has five entry points: two tracks and three entries.
        for (int i = 5; i < total; ++i)
            t.project->sequences.First()->entries.Append(std::make_unique<CVcdEntry>());
    };
    struct Case {
        const char* name;
        std::function<void(TestProject&)> make;
        const char* error; // empty when the project fits
    } cases[] = {
        {"play list of 255", [&](TestProject& t) { lists(t, 1, 255); }, ""},
        {"play list of 256", [&](TestProject& t) { lists(t, 1, 256); },
         "PSD: play list 'p0' has 256 items, but a list holds at most 255\n"},
        {"selection of 99",
         [](TestProject& t) { t.Add<CPbcSelect>("s").selectIds.assign(99, "s"); }, ""},
        {"selection of 100",
         [](TestProject& t) { t.Add<CPbcSelect>("s").selectIds.assign(100, "s"); },
         "selection 's': too many selections (100 > 99)\n"},
        {"psd offsets within 16 bits", [&](TestProject& t) { lists(t, 300, 255); }, ""},
        {"psd offsets beyond 16 bits", [&](TestProject& t) { lists(t, 1000, 255); },
         "pbc: psd too large (682512 bytes), list offsets exceed 16 bits\n"},
        {"32767 lists",
         [](TestProject& t) {
             for (int i = 0; i < 32767; ++i)
                 t.project->pbcList.Append(std::make_unique<CPbcEnd>());
         },
         ""},
        {"32768 lists",
         [](TestProject& t) {
             for (int i = 0; i < 32768; ++i)
                 t.project->pbcList.Append(std::make_unique<CPbcEnd>());
         },
         "LOT: 32768 lists, but the LOT holds at most 32767\n"},
        {"500 entry points", [&](TestProject& t) { lists(t, 1, 1), entries(t, 500); }, ""},
        {"501 entry points", [&](TestProject& t) { lists(t, 1, 1), entries(t, 501); },
         "PSD: 501 entry points, but play item numbers 100-599 name at most 500\n"},
        {"1980 segment units",
         [&](TestProject& t) {
             // segmentCount 1978 for big, plus one unit each for still and motion, gives 1980
             // units.
             lists(t, 1, 1);
             // The limit counts units, not segments: play item numbers 1000 to 2979.
             t.project->segments.First()->segmentCount = 1978;
         },
         ""},
        {"1981 segment units",
         [&](TestProject& t) {
             lists(t, 1, 1);
             // One more unit than the previous case, 1981, exceeds the range.
             t.project->segments.First()->segmentCount = 1979;
         },
         "PSD: 1981 segment units, but play item numbers 1000-2979 name at most 1980\n"},
    };
    // Play lists of 255 items take 14 + 510 = 524 bytes, rounded to 528, so three fit per sector.
    // 1000 lists then end at 333 × 2048 + 528 = 682512 bytes, and 682512 / 8 exceeds 65535; 300
    // lists end at 204336, which fits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProject t(VcdType::Svcd);
        c.make(t);
        AssignOffsets(*t.project);
        t.cap.Clear();
        // Every case starts from a clean log, so the error must come from CheckPbcLimits itself.
        EXPECT_EQ(CheckPbcLimits(*t.project), *c.error ? -1 : 0);
        if (*c.error) {
            EXPECT_TRUE(t.cap.Has(VCD_LOG_ERROR, c.error)) << t.cap.Dump();
        } else {
            EXPECT_EQ(t.cap.Count(VCD_LOG_ERROR, ""), 0) << t.cap.Dump();
        }
    }
}
