/*
 * Exercises the project object that gathers sequences, segments, entries, pauses, PBC lists,
 * custom files and directories, checking what each call stores, returns and logs. Each test builds
 * a project through NewProject, which empties the log after creation, and then compares exact
 * captured log lines by level. Streams come from StreamFiles paths, fixtures or temporary files
 * and are passed as unique_ptr arguments. The tests check that a refused call leaves the pointer
 * with the caller, while an accepted PBC list or file is moved out. Item, entry and PBC list ids
 * are checked against each other, so several tests add one id of each kind before probing
 * collisions.
 */
#include "log_capture.h"
#include "project_builder.h"
#include "vcd_project.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace projtest;

namespace {

std::unique_ptr<CVcdObj> NewProject(CapturedLog& cap, VcdType type) {
    auto project = CVcdObj::Create(cap, type);
    cap.Clear();
    return project;
}

// The lines logged at `level`, texts only.
std::vector<std::string> Lines(const CapturedLog& cap, int level) {
    std::vector<std::string> out;
    for (const LoggedLine& l : cap.lines())
        if (l.level == level) out.push_back(l.text);
    return out;
}

// Builds a read-mode stream for AddFile; the tests then check whether the project took this
// pointer or left it with the caller.
std::unique_ptr<CVcdStream> ReadStream(CVcdLog& log, const std::string& path) {
    return std::make_unique<CVcdStream>(log, path.c_str(), VCD_STREAM_READ);
}

} // namespace

TEST(VcdProjectCreate, TypesAndDefaults) {
    struct Case {
        VcdType type;
        bool valid;
        std::uint32_t front, rear;
        bool experimental;
    };
    // Values 6 and -1 lie outside the enum and must be refused just like Invalid; VCD 1.0 is
    // created but draws the experimental warning.
    const Case cases[] = {
        {VcdType::Invalid, false, 0, 0, false},
        {static_cast<VcdType>(6), false, 0, 0, false},
        {static_cast<VcdType>(-1), false, 0, 0, false},
        {VcdType::Vcd10, true, 30, 45, true},
        {VcdType::Vcd11, true, 30, 45, false},
        {VcdType::Vcd20, true, 30, 45, false},
        {VcdType::Svcd, true, 0, 0, false},
        {VcdType::Hqvcd, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CapturedLog cap;
        auto project = CVcdObj::Create(cap, c.type);
        // The initializing debug line appears even for types that are then refused.
        EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "initializing image builder 6.0.7.10 [win32]\n"));
        EXPECT_EQ(cap.Has(VCD_LOG_ERROR, "VCD type not supported"), !c.valid);
        EXPECT_EQ(cap.Has(VCD_LOG_WARN, "VCD 1.0 support is experimental -- user feedback needed!"),
                  c.experimental);
        // Create gives null for an unsupported type rather than a partly set project, so the field
        // checks run only for valid types.
        ASSERT_EQ(project != nullptr, c.valid);
        if (!project) continue;
        EXPECT_EQ(project->type, c.type);
        EXPECT_EQ(project->trackPregap, 150u);
        EXPECT_EQ(project->trackFrontMargin, c.front);
        EXPECT_EQ(project->trackRearMargin, c.rear);
        EXPECT_EQ(project->volumeCount, 1u);
        EXPECT_EQ(project->volumeNumber, 1u);
        EXPECT_EQ(project->restriction, 0u);
        EXPECT_FALSE(project->relaxedAps || project->updateScanOffsets || project->leadoutPause);
        EXPECT_TRUE(project->volumeLabel.empty());
    }
}

TEST(VcdProjectCreate, Capabilities) {
    // Bit t set: the cap holds for type t (types 0..6).
    const unsigned expected[8] = {
        0b0111110, // valid
        0b1001111, // MPEG-1: everything but SVCD and HQVCD, invalid types too
        0b0110000, // MPEG-2
        0b0111000, // PBC
        0b0001000, // extended PBC: VCD 2.0 only
        0b1001111, // margins
        0b0110000, // SVCD files
        0b0111000, // PAL accepted
    };
    // Worked example: the MPEG-1 row 0b1001111 has bits 0, 1, 2, 3 and 6 set, so the two invalid
    // types report it while bits 4 and 5 (the SVCD and HQVCD types, per the row comment) do not.
    // The margins row is the same mask.
    for (int cap = 0; cap < 8; ++cap)
        for (int type = 0; type <= 6; ++type)
            EXPECT_EQ(VcdTypeHasCap(static_cast<VcdType>(type), cap),
                      ((expected[cap] >> type) & 1) != 0)
                << "cap " << cap << " type " << type;
    // Cap number 8 lies past the eight rows; the call answers false instead of reporting a
    // capability.
    EXPECT_FALSE(VcdTypeHasCap(VcdType::Vcd20, 8));
}

TEST(VcdProjectParams, NumbersAndFlags) {
    using Field = std::function<std::uint32_t(const CVcdObj&)>;
    const Field pregap = [](const CVcdObj& p) { return p.trackPregap; };
    const Field front = [](const CVcdObj& p) { return p.trackFrontMargin; };
    const Field rear = [](const CVcdObj& p) { return p.trackRearMargin; };
    const Field count = [](const CVcdObj& p) { return p.volumeCount; };
    const Field number = [](const CVcdObj& p) { return p.volumeNumber; };
    const Field restriction = [](const CVcdObj& p) { return p.restriction; };
    // Flags are widened to uint32 so that every field can be read through the one Field type.
    const Field mpegav = [](const CVcdObj& p) { return std::uint32_t(p.vcd30MpegAvFolder); };
    const Field tracksvd = [](const CVcdObj& p) { return std::uint32_t(p.vcd30TrackSvd); };
    const Field scan = [](const CVcdObj& p) { return std::uint32_t(p.updateScanOffsets); };
    const Field relaxed = [](const CVcdObj& p) { return std::uint32_t(p.relaxedAps); };
    const Field lid2 = [](const CVcdObj& p) { return std::uint32_t(p.nextVolumeLid2); };

    // Both pregap warnings can fire for one call: 0 is clamped up to the minimum 1, which is still
    // below 150, so 'pregap 0' expects the clamp line followed by the below-150 line.
    const std::string clampPregap = "pregap out of range, clamping to allowed range\n";
    const std::string below150 =
        "track pre gap set below 150 sectors; created (s)vcd may be non-working\n";
    struct Case {
        const char* name;
        VcdType type;
        int key;
        std::uint32_t value;
        Field field;
        std::uint32_t stored;
        std::vector<std::string> warnings;
        std::vector<std::string> infos; // info and debug lines
    };
    // Ranges seen in the cases: pregap 1..300, volume count 1..65535, volume number from 1,
    // restriction up to 3, margins up to 150. The negative count reaches SetParam as 4294967293
    // after the cast, so it clamps to the top, 65535, not to 1. A value equal to the current one
    // logs nothing at all.
    const Case cases[] = {
        {"pregap 0",
         VcdType::Vcd20,
         VCD_PARAM_TRACK_PREGAP,
         0,
         pregap,
         1,
         {clampPregap, below150},
         {"changed pregap to 1\n"}},
        {"pregap 400",
         VcdType::Vcd20,
         VCD_PARAM_TRACK_PREGAP,
         400,
         pregap,
         300,
         {clampPregap},
         {"changed pregap to 300\n"}},
        {"pregap 100",
         VcdType::Vcd20,
         VCD_PARAM_TRACK_PREGAP,
         100,
         pregap,
         100,
         {below150},
         {"changed pregap to 100\n"}},
        {"pregap unchanged", VcdType::Vcd20, VCD_PARAM_TRACK_PREGAP, 150, pregap, 150, {}, {}},
        {"volume count 0",
         VcdType::Vcd20,
         VCD_PARAM_VOLUME_COUNT,
         0,
         count,
         1,
         {"volume count out of range, clamping to range\n"},
         {"changed volume count to 1\n"}},
        {"volume count 70000",
         VcdType::Vcd20,
         VCD_PARAM_VOLUME_COUNT,
         70000,
         count,
         65535,
         {"volume count out of range, clamping to range\n"},
         {"changed volume count to 65535\n"}},
        {"volume count negative",
         VcdType::Vcd20,
         VCD_PARAM_VOLUME_COUNT,
         static_cast<std::uint32_t>(-3),
         count,
         65535,
         {"volume count out of range, clamping to range\n"},
         {"changed volume count to 65535\n"}},
        {"volume count 7",
         VcdType::Vcd20,
         VCD_PARAM_VOLUME_COUNT,
         7,
         count,
         7,
         {},
         {"changed volume count to 7\n"}},
        {"volume number 0",
         VcdType::Vcd20,
         VCD_PARAM_VOLUME_NUMBER,
         0,
         number,
         1,
         {"volume number out of range, clamping to range\n"},
         {"changed volume number to 1\n"}},
        {"volume number unchanged", VcdType::Vcd20, VCD_PARAM_VOLUME_NUMBER, 1, number, 1, {}, {}},
        {"restriction 5",
         VcdType::Vcd20,
         VCD_PARAM_RESTRICTION,
         5,
         restriction,
         3,
         {"restriction out of range, clamping to range\n"},
         {"changed restriction number to 3\n"}},
        {"front margin 10 vcd",
         VcdType::Vcd20,
         VCD_PARAM_TRACK_FRONT_MARGIN,
         10,
         front,
         10,
         {"front margin set smaller than recommended (10 < 15 sectors) for disc type used\n"},
         {"changed front margin to 10\n"}},
        {"front margin 10 svcd",
         VcdType::Svcd,
         VCD_PARAM_TRACK_FRONT_MARGIN,
         10,
         front,
         10,
         {},
         {"changed front margin to 10\n"}},
        {"front margin 200",
         VcdType::Svcd,
         VCD_PARAM_TRACK_FRONT_MARGIN,
         200,
         front,
         150,
         {"front margin out of range, clamping to allowed range\n"},
         {"changed front margin to 150\n"}},
        {"front margin unchanged",
         VcdType::Vcd20,
         VCD_PARAM_TRACK_FRONT_MARGIN,
         30,
         front,
         30,
         {},
         {}},
        {"rear margin 3 vcd 1.1",
         VcdType::Vcd11,
         VCD_PARAM_TRACK_REAR_MARGIN,
         3,
         rear,
         3,
         {"rear margin set smaller than recommended (3 < 15 sectors) for disc type used\n"},
         {"changed rear margin to 3\n"}},
        {"rear margin 151 vcd",
         VcdType::Vcd20,
         VCD_PARAM_TRACK_REAR_MARGIN,
         151,
         rear,
         150,
         {"rear margin out of range, clamping to allowed range\n"},
         {"changed rear margin to 150\n"}},
        {"mpegav on vcd 2.0", VcdType::Vcd20, VCD_PARAM_VCD30_MPEGAV_FOLDER, 1, mpegav, 0, {}, {}},
        {"mpegav on svcd",
         VcdType::Svcd,
         VCD_PARAM_VCD30_MPEGAV_FOLDER,
         1,
         mpegav,
         1,
         {"!! enabling deprecated VCD3.0 MPEGAV folder -- SVCD will not be IEC62107 compliant "
          "!!\n"},
         {}},
        {"tracksvd on hqvcd", VcdType::Hqvcd, VCD_PARAM_VCD30_TRACK_SVD, 1, tracksvd, 0, {}, {}},
        {"scan offsets on vcd", VcdType::Vcd20, VCD_PARAM_UPDATE_SCAN_OFFSETS, 1, scan, 0, {}, {}},
        {"scan offsets on hqvcd",
         VcdType::Hqvcd,
         VCD_PARAM_UPDATE_SCAN_OFFSETS,
         1,
         scan,
         1,
         {},
         {"changing 'update scan offsets' to 1\n"}},
        {"relaxed aps",
         VcdType::Vcd11,
         VCD_PARAM_RELAXED_APS,
         1,
         relaxed,
         1,
         {},
         {"changing 'relaxed aps' to 1\n"}},
        {"relaxed aps unchanged", VcdType::Vcd11, VCD_PARAM_RELAXED_APS, 0, relaxed, 0, {}, {}},
        {"next volume lid 2",
         VcdType::Vcd20,
         VCD_PARAM_NEXT_VOLUME_LID2,
         1,
         lid2,
         1,
         {},
         {"changing 'next volume use lid 2' to 1\n"}},
    };
    // SetParam returns 0 even when it clamps or quietly stores 0 for a flag the type does not
    // allow (MPEG-AV folder on VCD 2.0, track SVD on HQVCD, scan offsets on VCD).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        auto project = NewProject(cap, c.type);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->SetParam(c.key, c.value), 0);
        EXPECT_EQ(c.field(*project), c.stored);
        EXPECT_EQ(Lines(cap, VCD_LOG_WARN), c.warnings);
        std::vector<std::string> infos = Lines(cap, VCD_LOG_INFO);
        // Info and debug lines are merged into one list because the cases do not tell the two
        // levels apart; order within each level is kept.
        for (const std::string& d : Lines(cap, VCD_LOG_DEBUG))
            infos.push_back(d);
        EXPECT_EQ(infos, c.infos);
        // The total count catches any line at another level, errors included, that the two
        // comparisons above would miss.
        EXPECT_EQ(cap.lines().size(), c.warnings.size() + c.infos.size()) << cap.Dump();
    }
}

// Texts are cut to a per-key maximum (label 32, album ID 16, publisher and application ID 128)
// with a warning only when something is cut.
TEST(VcdProjectParams, TextsAndUnknownKeys) {
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    const std::string forty(40, 'L');
    EXPECT_EQ(project->SetParam(VCD_PARAM_VOLUME_LABEL, forty.c_str()), 0);
    EXPECT_EQ(project->volumeLabel, std::string(32, 'L'));
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "Volume label too long, will be truncated (max=32)\n"));
    EXPECT_TRUE(cap.Has(VCD_LOG_INFO, "changed volume label to '" + std::string(32, 'L') + "'"));

    EXPECT_EQ(project->SetParam(VCD_PARAM_ALBUM_ID, std::string(17, 'a').c_str()), 0);
    EXPECT_EQ(project->albumId, std::string(16, 'a'));
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "Album ID too long, will be truncated (max=16)\n"));
    EXPECT_EQ(project->SetParam(VCD_PARAM_PUBLISHER_ID, std::string(129, 'p').c_str()), 0);
    EXPECT_EQ(project->publisherId.size(), 128u);
    // Exactly 128 characters fits, so no warning names the application ID.
    EXPECT_EQ(project->SetParam(VCD_PARAM_APPLICATION_ID, std::string(128, 'x').c_str()), 0);
    EXPECT_EQ(project->applicationId.size(), 128u);
    EXPECT_FALSE(cap.Has(VCD_LOG_WARN, "Application ID"));

    // Texts always apply, even unchanged.
    cap.Clear();
    // Unlike numbers, a text is applied and logged even when it equals the stored value.
    EXPECT_EQ(project->SetParam(VCD_PARAM_ALBUM_ID, std::string(16, 'a').c_str()), 0);
    EXPECT_EQ(Lines(cap, VCD_LOG_INFO),
              std::vector<std::string>{"changed album id to 'aaaaaaaaaaaaaaaa'\n"});

    cap.Clear();
    // Keys 10 and 20 are not parameters, and a value of the wrong kind for a known key (a number
    // for the label, a string for the count) is refused with -1 and leaves the stored value as it
    // was.
    EXPECT_EQ(project->SetParam(10, 1u), -1);
    EXPECT_EQ(project->SetParam(20, 1u), -1);
    EXPECT_EQ(project->SetParam(VCD_PARAM_VOLUME_LABEL, 1u), -1);
    EXPECT_EQ(project->SetParam(VCD_PARAM_VOLUME_COUNT, "2"), -1);
    EXPECT_EQ(project->volumeCount, 1u);
    EXPECT_EQ(project->volumeLabel, std::string(32, 'L'));
}

TEST(VcdProjectSequences, PlacementFollowsPregapAndMargins) {
    StreamFiles files;
    const std::string& thousand = files.Path({1000});
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    // The helper returns the new sequence's position, 0 for the first and 1 for the second.
    EXPECT_EQ(AddSequence(*project, thousand, "s1"), 0) << cap.Dump();
    EXPECT_EQ(AddSequence(*project, thousand, "s2"), 1) << cap.Dump();
    ASSERT_EQ(project->sequences.Size(), 2u);
    // With VCD 2.0 defaults each 1000-packet track takes pregap 150 + front 30 + 1000 + rear 45 =
    // 1225 sectors, so s1 starts at 150, s2 at 1225 + 150 = 1375, and the total is 2 × 1225 =
    // 2450.
    EXPECT_EQ(project->sequences.At(0)->relStart, 150u);
    EXPECT_EQ(project->sequences.At(1)->relStart, 1375u);
    EXPECT_EQ(project->sequenceSectors, 2450u);
    EXPECT_EQ(project->sequences.At(1)->info().packets, 1000u);
    EXPECT_TRUE(cap.Has(VCD_LOG_INFO, "added sequence #01...\n"));
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0) << cap.Dump(VCD_LOG_WARN);

    // SVCD: no margins; a pregap set before the sequence is used for it.
    CapturedLog cap2;
    // SVCD has zero margins, so the single track is 200 + 1000 = 1200 sectors and starts at 200.
    auto svcd = NewProject(cap2, VcdType::Svcd);
    svcd->SetParam(VCD_PARAM_TRACK_PREGAP, 200u);
    EXPECT_EQ(AddSequence(*svcd, thousand, nullptr), 0);
    EXPECT_EQ(svcd->sequences.At(0)->relStart, 200u);
    EXPECT_EQ(svcd->sequenceSectors, 1200u);
}

TEST(VcdProjectSequences, Warnings) {
    const std::string shortText = "mpeg stream shorter than 75 sectors";
    const std::string norm =
        "VCD 1.x should contain only NTSC/FILM video (may work with PAL nevertheless)";
    const std::string mpeg1 = "this VCD type should not contain MPEG1 streams";
    const std::string mpeg2 = "this VCD type should not contain MPEG2 streams";
    const std::string motion = "sequence items should contain a motion video stream!";
    struct Case {
        const char* name;
        VcdType type;
        std::string path; // a fixture, or empty for `spec`
        StreamSpec spec;
        std::vector<std::string> warnings;
    };
    // A 74-pack stream warns as short and a 75-pack one does not. VCD 1.1 warns about PAL and also
    // about a stream with no video; VCD 2.0 accepts PAL. A stream of the wrong MPEG kind for the
    // type adds its own warning.
    const Case cases[] = {
        {"ntsc vcd 1.1", VcdType::Vcd11, Fixture("vcd_ntsc.mpg"), {}, {}},
        {"film vcd 1.1", VcdType::Vcd11, Fixture("vcd_film.mpg"), {}, {}},
        {"pal vcd 1.1", VcdType::Vcd11, Fixture("vcd_pal.mpg"), {}, {norm}},
        {"pal vcd 2.0", VcdType::Vcd20, Fixture("vcd_pal.mpg"), {}, {}},
        {"svcd on vcd 2.0", VcdType::Vcd20, Fixture("svcd_ntsc.mpg"), {}, {shortText, mpeg2}},
        {"svcd on svcd", VcdType::Svcd, Fixture("svcd_ntsc.mpg"), {}, {shortText}},
        {"vcd on hqvcd", VcdType::Hqvcd, Fixture("vcd_ntsc.mpg"), {}, {mpeg1}},
        {"short", VcdType::Vcd20, "", {74}, {shortText}},
        {"75 packs", VcdType::Vcd20, "", {75}, {}},
        {"no video", VcdType::Vcd20, "", {100, 1, 0}, {motion}},
        {"no video vcd 1.1", VcdType::Vcd11, "", {100, 1, 0}, {norm, motion}},
        {"still stream only", VcdType::Vcd20, "", {100, 1, 0xE1}, {motion}},
    };
    StreamFiles files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        auto project = NewProject(cap, c.type);
        // Fixture cases read a prepared file; spec cases write a generated stream through the one
        // StreamFiles shared by all cases.
        const std::string path = c.path.empty() ? files.Path(c.spec) : c.path;
        ASSERT_EQ(AddSequence(*project, path, "seq"), 0) << cap.Dump();
        // Only the project's own warnings; the scanner has its own about the stream.
        const std::string ours[] = {shortText, norm, mpeg1, mpeg2, motion};
        // Matching keeps the log order, so 'no video vcd 1.1' expects the norm warning before the
        // motion warning.
        std::vector<std::string> warnings;
        for (const std::string& w : Lines(cap, VCD_LOG_WARN))
            for (const std::string& o : ours)
                if (w == o + "\n") warnings.push_back(o);
        EXPECT_EQ(warnings, c.warnings) << cap.Dump();
    }
}

TEST(VcdProjectSequences, IdsAreCheckedBeforeTheScan) {
    StreamFiles files;
    const std::string& path = files.Path({10});
    struct Case {
        const char* id;
        const char* defaultEntry;
        const char* error;
    };
    // Before each probe the project holds sequence 'seq' with default entry 'entry', segment 'seg'
    // and PBC list 'list'. Collisions are found regardless of case ('SEQ', 'ENTRY'), and an id of
    // any kind blocks the others.
    const Case cases[] = {
        {"SEQ", nullptr, "item id (SEQ) exist already\n"},
        {"seg", nullptr, "item id (seg) exist already\n"},
        {"new", "ENTRY", "default entry id (ENTRY) exist already\n"},
        {"new", "list", "default entry id (list) exist already\n"},
        {"new", "new", "default entry id == item id (new)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CapturedLog cap;
        auto project = NewProject(cap, VcdType::Vcd20);
        ASSERT_EQ(AddSequence(*project, path, "seq", "entry"), 0);
        ASSERT_EQ(AddSegment(*project, path, "seg"), 0);
        std::unique_ptr<CPbc> list = std::make_unique<CPbcEnd>();
        list->id = "list";
        ASSERT_EQ(project->AddPbc(list), 0);
        cap.Clear();

        auto source = std::make_unique<CVcdMpegSource>(cap, path.c_str());
        // A refusal brings exactly one error line and no change to the sequence list.
        EXPECT_EQ(project->AddSequence(source, c.id, c.defaultEntry), -1);
        EXPECT_EQ(Lines(cap, VCD_LOG_ERROR), std::vector<std::string>{c.error});
        // Refused before scanning, and the caller keeps the source.
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->scanned());
        EXPECT_EQ(project->sequences.Size(), 1u);
        // The 85-sector track is padded to 300.
        EXPECT_EQ(project->sequenceSectors, 150u + 300);
    }

    // Equality of the two ids is exact: differing case passes.
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    EXPECT_EQ(AddSequence(*project, path, "a", "A"), 0) << cap.Dump();
}

// A stream that fails to scan gives -1; a cancel flag set to nonzero before the call gives -2.
// Either way the source stays with the caller.
TEST(VcdProjectSequences, ScanFailureAndCancel) {
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    auto bad = std::make_unique<CVcdMpegSource>(cap, Fixture("not_mpeg.bin").c_str());
    EXPECT_EQ(project->AddSequence(bad, "bad", nullptr), -1);
    EXPECT_TRUE(bad);

    int cancel = 1;
    // The log holds a pointer to the flag, so the local must outlive every call made through this
    // log.
    cap.log().cancelFlag = &cancel;
    auto source = std::make_unique<CVcdMpegSource>(cap, Fixture("vcd_ntsc.mpg").c_str());
    EXPECT_EQ(project->AddSequence(source, "s", nullptr), -2);
    EXPECT_TRUE(source);
    // A cancelled add leaves no sequence behind and counts no sectors.
    EXPECT_TRUE(project->sequences.Empty());
    EXPECT_EQ(project->sequenceSectors, 0u);

    CapturedLog cap2;
    auto project2 = NewProject(cap2, VcdType::Vcd20);
    int cancel2 = 1;
    cap2.log().cancelFlag = &cancel2;
    auto seg = std::make_unique<CVcdMpegSource>(cap2, Fixture("vcd_ntsc.mpg").c_str());
    // Segments honour the same cancel flag and also return -2.
    EXPECT_EQ(project2->AddSegment(seg, "g"), -2);
    EXPECT_TRUE(seg);
}

TEST(VcdProjectSegments, UnitsAndRefusals) {
    StreamFiles files;
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Svcd);
    EXPECT_EQ(AddSegment(*project, files.Path({150}), "a"), 0) << cap.Dump();
    EXPECT_EQ(AddSegment(*project, files.Path({151}), "b"), 0) << cap.Dump();
    EXPECT_EQ(AddSegment(*project, files.Path({1}), "c"), 0) << cap.Dump();
    ASSERT_EQ(project->segments.Size(), 3u);
    // Segments are allocated in units of 150 sectors, rounded up: 150 sectors gives 1, 151 gives
    // 2, as the debug line reports, and 1 gives 1.
    EXPECT_EQ(project->segments.At(0)->segmentCount, 1u);
    EXPECT_EQ(project->segments.At(1)->segmentCount, 2u);
    EXPECT_EQ(project->segments.At(2)->segmentCount, 1u);
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "SPI length is 151 sector(s), allocated 2 segment(s)\n"));
    EXPECT_TRUE(cap.Has(VCD_LOG_INFO, "added segment #02...\n"));
    EXPECT_EQ(project->segments.At(1)->id, "b");

    struct Case {
        const char* name;
        VcdType type;
        const char* id;
        std::string path;
        int rc;
        const char* error;
    };
    // The type check comes first: VCD 1.1 reports 'not supported' even with a null id. On SVCD a
    // segment 'b' is added beforehand, so 'B' collides regardless of case; null and empty ids
    // share one message.
    const Case cases[] = {
        {"vcd 1.1 before the id", VcdType::Vcd11, nullptr, files.Path({1}), -1,
         "segment play items not supported for this vcd type\n"},
        {"no id", VcdType::Svcd, nullptr, files.Path({1}), -1,
         "no id given for segment play item\n"},
        {"empty id", VcdType::Svcd, "", files.Path({1}), -1, "no id given for segment play item\n"},
        {"taken", VcdType::Svcd, "B", files.Path({1}), -1, "item id (B) exists already\n"},
        {"empty stream", VcdType::Svcd, "e", Fixture("empty.mpg"), -1, "mpeg is empty?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog capc;
        auto p = NewProject(capc, c.type);
        if (c.type == VcdType::Svcd) {
            ASSERT_EQ(AddSegment(*p, files.Path({1}), "b"), 0);
        }
        capc.Clear();
        auto source = std::make_unique<CVcdMpegSource>(capc, c.path.c_str());
        EXPECT_EQ(p->AddSegment(source, c.id), c.rc);
        EXPECT_TRUE(capc.Has(VCD_LOG_ERROR, c.error)) << capc.Dump();
        // Each refusal logs exactly one error, and only the segment added beforehand remains.
        EXPECT_EQ(capc.Count(VCD_LOG_ERROR, ""), 1) << capc.Dump();
        EXPECT_TRUE(source);
        EXPECT_EQ(p->segments.Size(), c.type == VcdType::Svcd ? 1u : 0u);
    }
}

TEST(VcdProjectEntries, LimitOrderAndLookups) {
    StreamFiles files;
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    ASSERT_EQ(AddSequence(*project, files.Path({10}), "first"), 0);
    ASSERT_EQ(AddSequence(*project, files.Path({10}), nullptr), 1);

    // A null id means the sequence added last.
    EXPECT_EQ(project->AddEntry(nullptr, 5.0, "x"), 0);
    EXPECT_EQ(project->AddEntry(nullptr, 2.0, "y"), 0);
    EXPECT_EQ(project->AddEntry(nullptr, 5.0, "z"), 0);
    // Entries are kept sorted by time; x and z both have 5.0 and stay in the order they were
    // added, giving y, x, z.
    const CMpegSequence& last = *project->sequences.At(1);
    ASSERT_EQ(last.entries.Size(), 3u);
    EXPECT_EQ(last.entries.At(0)->id, "y");
    EXPECT_EQ(last.entries.At(1)->id, "x");
    EXPECT_EQ(last.entries.At(2)->id, "z");
    EXPECT_EQ(last.entries.At(0)->time, 2.0);
    EXPECT_TRUE(project->sequences.At(0)->entries.Empty());

    cap.Clear();
    // Sequence ids match regardless of case ('FIRST' finds 'first'), so the entry id 'X' collides
    // with the existing 'x'; an entry id equal to a sequence id is refused as well.
    EXPECT_EQ(project->AddEntry("FIRST", 1.0, "X"), -1);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "item id (X) exists already\n"));
    EXPECT_EQ(project->AddEntry("first", 1.0, "first"), -1);
    EXPECT_EQ(project->AddEntry("nope", 1.0, nullptr), -1);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "sequence id `nope' not found\n"));

    // Falling times 9.9, 9.8, … 0.1 are each put in place; the hundredth entry is refused and the
    // list stays in ascending order.
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(project->AddEntry("first", 0.1 * (99 - i), nullptr), 0) << i;
    cap.Clear();
    EXPECT_EQ(project->AddEntry("first", 1.0, nullptr), -1);
    EXPECT_EQ(Lines(cap, VCD_LOG_ERROR),
              std::vector<std::string>{"only 99 entries per sequence allowed!\n"});
    const CVcdList<CVcdEntry>& entries = project->sequences.At(0)->entries;
    EXPECT_EQ(entries.Size(), 99u);
    for (std::size_t i = 1; i < entries.Size(); ++i)
        EXPECT_LE(entries.At(i - 1)->time, entries.At(i)->time);

    CapturedLog empty;
    auto none = NewProject(empty, VcdType::Vcd20);
    // With no sequence at all a null id has nothing to name; the error prints it as '(null)'.
    EXPECT_EQ(none->AddEntry(nullptr, 1.0, nullptr), -1);
    EXPECT_TRUE(empty.Has(VCD_LOG_ERROR, "sequence id `(null)' not found"));
}

TEST(VcdProjectEntries, Pauses) {
    StreamFiles files;
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Svcd);
    ASSERT_EQ(AddSequence(*project, files.Path({10}), "seq"), 0);
    ASSERT_EQ(AddSegment(*project, files.Path({10}), "seg"), 0);
    cap.Clear();

    // Pauses follow the entry lookup rules: ids match regardless of case ('SEQ'), null means the
    // last item, and times are kept sorted. A pause id is accepted but dropped, with one warning.
    EXPECT_EQ(project->AddSequencePause("SEQ", 2.5, nullptr), 0);
    EXPECT_EQ(project->AddSequencePause(nullptr, 1.0, "p"), 0);
    EXPECT_EQ(project->AddSegmentPause(nullptr, 0.5, nullptr), 0);
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "added autopause point at 2.500000\n"));
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "pause id ignored...\n"), 1);
    const auto& pauses = project->sequences.At(0)->pauses;
    ASSERT_EQ(pauses.Size(), 2u);
    EXPECT_EQ(pauses.At(0)->time, 1.0);
    EXPECT_EQ(pauses.At(1)->time, 2.5);
    EXPECT_EQ(project->segments.At(0)->pauses.Size(), 1u);

    EXPECT_EQ(project->AddSequencePause("x", 1.0, nullptr), -1);
    // Each pause call looks only among its own kind: 'seq' is a sequence, so AddSegmentPause does
    // not find it.
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "sequence id 'x' not found\n"));
    EXPECT_EQ(project->AddSegmentPause("seq", 1.0, nullptr), -1);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "segment id 'seq' not found\n"));
}

TEST(VcdProjectPbc, AddRules) {
    StreamFiles files;
    CapturedLog cap;
    auto vcd11 = NewProject(cap, VcdType::Vcd11);
    std::unique_ptr<CPbc> list = std::make_unique<CPbcPlay>();
    list->id = "p";
    // VCD 1.1 lacks the PBC capability, so the list is refused and stays with the caller; it is
    // added again below to a VCD 2.0 project.
    EXPECT_EQ(vcd11->AddPbc(list), -1);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "PBC not supported for current VCD type\n"));
    ASSERT_TRUE(list);

    auto project = NewProject(cap, VcdType::Vcd20);
    ASSERT_EQ(AddSequence(*project, files.Path({10}), "seq", "start"), 0);
    EXPECT_EQ(project->AddPbc(list), 0);
    // Success moves the list into pbcList and leaves the caller's pointer null.
    EXPECT_FALSE(list);
    ASSERT_EQ(project->pbcList.Size(), 1u);
    EXPECT_EQ(project->pbcList.At(0)->id, "p");

    // 'P' repeats the list id in another case, 'Start' an entry id and 'seq' a sequence id; all
    // three fail with the same 'pbc id' message and keep ownership.
    for (const char* id : {"P", "Start", "seq"}) {
        std::unique_ptr<CPbc> dup = std::make_unique<CPbcEnd>();
        dup->id = id;
        cap.Clear();
        EXPECT_EQ(project->AddPbc(dup), -1) << id;
        EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, std::string("pbc id (") + id + ") exists already\n"));
        EXPECT_TRUE(dup);
    }
    // Lists without an id are taken as they come.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CPbc> anonymous = std::make_unique<CPbcEnd>();
        EXPECT_EQ(project->AddPbc(anonymous), 0);
    }
    // One named list plus the two anonymous ones.
    EXPECT_EQ(project->pbcList.Size(), 3u);
    EXPECT_TRUE(project->IdTaken("p"));
    // Empty and null ids are reported as free.
    EXPECT_FALSE(project->IdTaken(""));
    EXPECT_FALSE(project->IdTaken(nullptr));
}

TEST(VcdProjectPbc, ListIdsAreBoundedByTheLot) {
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    // 32767 anonymous lists are accepted; the 32768th is refused with a single error, and the
    // caller keeps it.
    for (int i = 0; i < 32767; ++i) {
        std::unique_ptr<CPbc> list = std::make_unique<CPbcEnd>();
        ASSERT_EQ(project->AddPbc(list), 0) << i;
    }
    std::unique_ptr<CPbc> list = std::make_unique<CPbcEnd>();
    EXPECT_EQ(project->AddPbc(list), -1);
    EXPECT_TRUE(list);
    EXPECT_EQ(cap.Count(VCD_LOG_ERROR, ""), 1);
}

TEST(VcdProjectFiles, SizesAndPaths) {
    struct Case {
        const char* name;
        std::size_t size;
        bool raw;
        const char* path;
        int rc;
        std::uint32_t sectors;
        const char* error; // the whole error line, or null
    };
    // Raw files must be a non-empty multiple of 2336 bytes and count one sector per 2336 (4672
    // gives 2). Plain files count 2048-byte sectors rounded up (2049 gives 2, 2048 gives 1, 0
    // gives 0). The raw size check runs before the path check, so the last case reports the size.
    const Case cases[] = {
        {"raw 2 sectors", 4672, true, "DATA/RAW.BIN", 0, 2, nullptr},
        {"raw 4673", 4673, true, "DATA/RAW.BIN", 1, 0,
         "raw mode2 file must have size multiple of 2336 \n"},
        {"raw empty", 0, true, "DATA/RAW.BIN", 1, 0, "raw mode2 file must not be empty\n"},
        {"plain 2049", 2049, false, "DATA/A.TXT", 0, 2, nullptr},
        {"plain 2048", 2048, false, "DATA/A.TXT", 0, 1, nullptr},
        {"plain empty", 0, false, "DATA/A.TXT", 0, 0, nullptr},
        {"bad path", 10, false, "DATA/.A", 1, 0,
         "pathname 'DATA/.A' is not a valid iso pathname\n"},
        {"raw bad size before path", 5, true, "DATA/.A", 1, 0,
         "raw mode2 file must have size multiple of 2336 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mpegtest::TempFile file(mpegtest::Bytes(c.size, 0x5A), "custom.bin");
        CapturedLog cap;
        auto project = NewProject(cap, VcdType::Vcd20);
        auto stream = ReadStream(cap, file.path());
        // A rejected size or path returns 1; an unreadable stream returns -1, as tested at the
        // end.
        EXPECT_EQ(project->AddFile(c.path, stream, c.raw), c.rc);
        if (c.error) {
            const std::vector<std::string> errors = Lines(cap, VCD_LOG_ERROR);
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.back(), c.error);
        } else {
            EXPECT_EQ(cap.Count(VCD_LOG_ERROR, ""), 0) << cap.Dump();
        }
        // On refusal the stream stays with the caller, closed, and no file is recorded.
        if (c.rc != 0) {
            ASSERT_TRUE(stream);
            EXPECT_FALSE(stream->isOpen());
            EXPECT_TRUE(project->customFiles.Empty());
            continue;
        }
        // On success the project owns the stream and records the path, size, sector count and raw
        // flag.
        EXPECT_FALSE(stream);
        ASSERT_EQ(project->customFiles.Size(), 1u);
        const CCustomFile& f = *project->customFiles.At(0);
        EXPECT_EQ(f.path, c.path);
        EXPECT_EQ(f.size, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(f.sectors, c.sectors);
        EXPECT_EQ(f.raw, c.raw);
        ASSERT_TRUE(f.stream);
        EXPECT_FALSE(f.stream->isOpen()); // closed until it is written
    }

    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    auto missing = ReadStream(cap, "/nonexistent/pellam/file.bin");
    EXPECT_EQ(project->AddFile("DATA/A.TXT", missing, false), -1);
    EXPECT_TRUE(missing);
}

TEST(VcdProjectFiles, Directories) {
    CapturedLog cap;
    auto project = NewProject(cap, VcdType::Vcd20);
    // Both valid directories are kept and end with DATA ahead of Extras/more, although DATA was
    // added second.
    EXPECT_EQ(project->AddDirectory("Extras/more"), 0);
    EXPECT_EQ(project->AddDirectory("DATA"), 0);
    EXPECT_EQ(project->AddDirectory("SEGMENT/toolong123"), 1);
    EXPECT_TRUE(
        cap.Has(VCD_LOG_ERROR, "pathname 'SEGMENT/toolong123' is not a valid iso pathname\n"));
    // 'SEGMENT/toolong123' fails the ISO path check and the empty path is refused too; both return
    // 1.
    EXPECT_EQ(project->AddDirectory(""), 1);
    ASSERT_EQ(project->customDirs.Size(), 2u);
    EXPECT_EQ(*project->customDirs.At(0), "DATA");
    EXPECT_EQ(*project->customDirs.At(1), "Extras/more");
}
