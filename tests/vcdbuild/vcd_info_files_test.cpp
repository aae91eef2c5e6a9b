/*
 * Checks the writers of the disc's fixed files INFO, ENTRIES, TRACKS.SVD, SEARCH.DAT and
 * SCANDATA.DAT, and the helpers under them: stream-kind codes, the content byte, and sector and
 * time MSF. Each test builds a CVcdObj from MPEG fixtures through Disc, then sets the layout
 * fields by hand instead of running a layout: relStart, isoSize, trackFrontMargin, packet numbers,
 * playing times and access points. It then calls a Set* writer into a prefilled buffer and
 * compares bytes, the warnings in CapturedLog, the Get*Size results and the outcome of
 * CheckInfoLimits. Several writers take the per-sequence facts explicitly, so tests pass altered
 * copies without touching the sequences.
 */
#include "vcd_info_files.h"

#include "log_capture.h"
#include "mpeg_pack_builder_support.h"
#include "pbc.h"
#include "vcd_project.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes n raw bytes as text, keeping any zero bytes.
std::string Text(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Copies the half-open range [at, at + n).
Bytes Slice(const Bytes& b, std::size_t at, std::size_t n) {
    return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

// Writes two hex digits and a space per byte; t holds those three characters and the terminator.
std::string Hex(const Bytes& b) {
    std::string s;
    char t[4];
    for (std::uint8_t v : b) {
        std::snprintf(t, sizeof t, "%02X ", v);
        s += t;
    }
    return s;
}

// Checks the half-open range [from, to).
bool AllZero(const Bytes& b, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (b[i] != 0) return false;
    return true;
}

// A project of `type` whose sequences and segments come from the fixtures, with the layout
// numbers set by hand afterwards.
struct Disc {
    // Declared before obj so the log exists when the project is created and outlives it.
    CapturedLog cap;
    std::unique_ptr<CVcdObj> obj;

    // Create logs why it failed, so the dump goes into the failure message.
    explicit Disc(VcdType type) {
        obj = CVcdObj::Create(cap, type);
        EXPECT_TRUE(obj) << cap.Dump();
    }
    // Adds the fixture as a sequence, then overwrites relStart by hand. With isoSize set, the
    // writers place the track at isoSize + relStart, so 300 + 150 = 450 in the ENTRIES test. id
    // may be null.
    CMpegSequence& Sequence(const char* fixture, const char* id, std::uint32_t relStart) {
        auto src = std::make_unique<CVcdMpegSource>(
            cap.log(), (std::string(PELLAM_FIXTURES) + "/" + fixture).c_str());
        const int index = obj->AddSequence(src, id, nullptr);
        EXPECT_GE(index, 0) << fixture << "\n" << cap.Dump();
        CMpegSequence* seq = obj->sequences.At(static_cast<std::size_t>(index));
        seq->relStart = relStart;
        return *seq;
    }
    // AddSegment returns 0 on success, and the new segment is the last one.
    CMpegSegment& Segment(const char* fixture, const char* id) {
        auto src = std::make_unique<CVcdMpegSource>(
            cap.log(), (std::string(PELLAM_FIXTURES) + "/" + fixture).c_str());
        EXPECT_EQ(obj->AddSegment(src, id), 0) << fixture << "\n" << cap.Dump();
        return *obj->segments.Last();
    }
};

// ---- stream kinds and the content byte --------------------------------------------------

struct KindCase {
    // e0 to e2 mark video stream ids 0xE0 to 0xE2 as seen, a0 to a2 the audio streams, and ogt0 to
    // ogt3 the subtitle streams; video, audioVcd, audioSvcd and subtitleSvcd are the codes
    // expected back.
    const char* name;
    bool e0, e1, e2;
    std::uint32_t vsize;
    bool a0, a1, a2;
    MpegAudioMode mode;
    bool ogt0, ogt1, ogt2, ogt3;
    int video;
    int audioVcd, audioSvcd;
    int subtitleSvcd;
};

TEST(StreamKinds, VideoAudioSubtitleCodes) {
    const KindCase cases[] = {
        {"motion pal", true, false, false, 288, true, false, false, MPEG_AUDIO_STEREO, false, false,
         false, false, 7, 2, 1, 0},
        {"motion ntsc over still", true, true, false, 480, true, true, false,
         MPEG_AUDIO_JOINT_STEREO, true, false, false, false, 3, 2, 2, 1},
        {"still 576", false, true, false, 576, true, true, true, MPEG_AUDIO_DUAL_CHANNEL, true,
         true, false, false, 5, 3, 3, 2},
        {"still 240", false, true, false, 240, true, false, false, MPEG_AUDIO_SINGLE_CHANNEL, true,
         true, false, true, 1, 1, 1, 3},
        {"hires still 576", false, false, true, 576, true, false, false, MPEG_AUDIO_MODE_NONE,
         false, true, true, false, 6, 0, 1, 0},
        {"hires still 480", false, false, true, 480, false, true, false, MPEG_AUDIO_STEREO, true,
         true, true, true, 2, 0, 0, 3},
        {"nothing", false, false, false, 288, false, false, false, MPEG_AUDIO_MODE_NONE, false,
         false, false, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        MpegStreamInfo info;
        const bool video[3] = {c.e0, c.e1, c.e2};
        // Every video stream gets the same line count, so only which ids are seen tells the cases
        // apart.
        for (int i = 0; i < 3; ++i) {
            info.video[i].seen = video[i];
            info.video[i].vsize = c.vsize;
        }
        info.audio[0].seen = c.a0;
        info.audio[1].seen = c.a1;
        info.audio[2].seen = c.a2;
        // Only audio stream 0 carries the mode.
        info.audio[0].mode = c.mode;
        const bool ogt[4] = {c.ogt0, c.ogt1, c.ogt2, c.ogt3};
        for (int i = 0; i < 4; ++i)
            info.ogt[i] = ogt[i];

        // A fresh log per case, so the counts below belong to this case alone.
        CapturedLog cap;
        EXPECT_EQ(GetVideoKind(cap, info, false), c.video) << c.name;
        EXPECT_EQ(cap.lines().size(), 0u) << c.name << cap.Dump();
        EXPECT_EQ(GetVideoKind(cap, info, true), c.video) << c.name;
        // Only the SVCD call warns, once, when 0xE2 is seen without 0xE0.
        const bool e2Warns = !c.e0 && c.e2;
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, "stream with 0xE2 still stream id not allowed for "
                                          "IEC62107 compliant SVCDs"),
                  e2Warns ? 1 : 0)
            << c.name;
        EXPECT_EQ(GetAudioKind(info, false), c.audioVcd) << c.name;
        EXPECT_EQ(GetAudioKind(info, true), c.audioSvcd) << c.name;
        EXPECT_EQ(GetSubtitleKind(info, false), 0) << c.name;
        EXPECT_EQ(GetSubtitleKind(info, true), c.subtitleSvcd) << c.name;
        // The SVCD content byte is audio | video << 2 | subtitle << 6, so "still 576" gives 3 | 5
        // << 2 | 2 << 6 = 0x97.
        EXPECT_EQ(GetContentByte(cap, info, true, false),
                  c.audioSvcd | (c.video << 2) | (c.subtitleSvcd << 6))
            << c.name;
        // The VCD byte leaves out the subtitle bits, so "still 576" gives 3 | 5 << 2 = 0x17.
        EXPECT_EQ(GetContentByte(cap, info, false, false), c.audioVcd | (c.video << 2)) << c.name;
    }
}

// ---- disc addresses and times -----------------------------------------------------------

TEST(InfoMsf, SectorsAndTimes) {
    struct {
        std::uint32_t sector;
        Bytes msf;
    } sectors[] = {
        {0, {0x00, 0x02, 0x00}},
        {4349, {0x00, 0x59, 0x74}},
        {4350, {0x01, 0x00, 0x00}},
        {449849, {0x99, 0x59, 0x74}},
    };
    // SectorToMsf adds the 150-frame offset: 4349 + 150 = 4499 is 00:59:74, and 4350 becomes
    // 01:00:00, in BCD.
    for (const auto& c : sectors) {
        Bytes out(3);
        SectorToMsf(c.sector, out.data());
        EXPECT_EQ(out, c.msf) << c.sector;
    }
    struct {
        double time;
        Bytes msf;
    } times[] = {
        {0, {0x00, 0x00, 0x00}},      {10.25, {0x00, 0x10, 0x18}}, {75.999, {0x01, 0x15, 0x74}},
        {5999.5, {0x99, 0x59, 0x37}}, {61.5, {0x01, 0x01, 0x37}},  {-3, {0x00, 0x00, 0x00}},
    };
    // TimeToMsf adds no offset and drops fractions of a frame. 10.25 s gives 0.25 * 75 = 18.75, so
    // frame 18; 75.999 s gives 01:15:74; 5999.5 s gives frame 37; a negative time gives 00:00:00.
    for (const auto& c : times) {
        Bytes out(3);
        TimeToMsf(c.time, out.data());
        EXPECT_EQ(out, c.msf) << c.time;
    }
}

// ---- INFO -------------------------------------------------------------------------------

struct InfoCase {
    // fileId is the expected 8-byte identifier; version and profile are bytes 8 and 9, palByte is
    // byte 30 and status is byte 43.
    const char* name;
    VcdType type;
    std::vector<const char*> fixtures;
    const char* fileId;
    std::uint8_t version, profile;
    std::uint8_t palByte, status;
};

TEST(InfoFile, IdentificationPalBitsAndStatusByType) {
    const InfoCase cases[] = {
        {"vcd 2.0", VcdType::Vcd20, {"vcd_pal.mpg"}, "VIDEO_CD", 2, 0, 0x01, 0x24},
        {"vcd 2.0 ntsc then pal",
         VcdType::Vcd20,
         {"vcd_ntsc.mpg", "vcd_pal.mpg"},
         "VIDEO_CD",
         2,
         0,
         0x02,
         0x24},
        {"vcd 1.1", VcdType::Vcd11, {"vcd_pal.mpg"}, "VIDEO_CD", 1, 1, 0, 0},
        {"vcd 1.0", VcdType::Vcd10, {"vcd_ntsc.mpg"}, "VIDEO_CD", 1, 0, 0, 0},
        {"svcd", VcdType::Svcd, {"svcd_ntsc.mpg", "svcd_pal.mpg"}, "SUPERVCD", 1, 0, 0x02, 0x24},
        {"hqvcd", VcdType::Hqvcd, {"svcd_pal.mpg"}, "HQ-VCD  ", 1, 1, 0x01, 0x24},
    };
    for (const auto& c : cases) {
        Disc d(c.type);
        ASSERT_TRUE(d.obj);
        // Sequences start at 150 and sit 1000 sectors apart.
        std::uint32_t rel = 150;
        for (const char* f : c.fixtures) {
            d.Sequence(f, nullptr, rel);
            rel += 1000;
        }
        // These fields feed the album id, the volume fields and the status byte; isoSize and
        // isoHeadSize are set although no segment uses them.
        d.obj->albumId = "ALBUM_1";
        d.obj->volumeCount = 3;
        d.obj->volumeNumber = 2;
        d.obj->restriction = 2;
        d.obj->nextVolumeLid2 = true;
        d.obj->isoSize = 300;
        d.obj->isoHeadSize = 225;
        // Clears what adding fixtures logged, so the warning check below sees only SetInfo.
        d.cap.Clear();

        // The 0xEE fill shows any byte SetInfo leaves unwritten.
        Bytes b(kInfoFileSize, 0xEE);
        SetInfo(*d.obj, b.data());
        EXPECT_EQ(Text(b.data(), 8), c.fileId) << c.name;
        EXPECT_EQ(b[8], c.version) << c.name;
        EXPECT_EQ(b[9], c.profile) << c.name;
        // The album id is padded with spaces to 16 bytes.
        EXPECT_EQ(Text(b.data() + 10, 16), "ALBUM_1         ") << c.name;
        // Volume count 3 and volume number 2 are written as big-endian 16-bit values.
        EXPECT_EQ(Slice(b, 26, 4), (Bytes{0, 3, 0, 2})) << c.name;
        // Bit n is set when sequence n, counted from 0, is PAL: PAL alone gives 0x01, NTSC then
        // PAL gives 0x02, and VCD 1.x leaves the byte zero.
        EXPECT_EQ(b[30], c.palByte) << c.name;
        EXPECT_EQ(b[43], c.status) << c.name;
        // No PBC and no segments: PSD size, segment address, multiplier, counts all 0.
        EXPECT_TRUE(AllZero(b, 31, 43)) << c.name;
        EXPECT_TRUE(AllZero(b, 44, kInfoFileSize)) << c.name << "\n" << Hex(Slice(b, 44, 16));
        EXPECT_FALSE(d.cap.Has(VCD_LOG_WARN, "")) << c.name << d.cap.Dump();
    }
}

TEST(InfoFile, PalResolutionWithoutPalNormWarns) {
    Disc d(VcdType::Vcd20);
    ASSERT_TRUE(d.obj);
    d.Sequence("vcd_ntsc.mpg", "a", 150);
    d.Sequence("vcd_ntsc.mpg", "b", 1150);
    // Copies the second sequence's facts with 288 lines and passes them through the SetInfo
    // overload that takes the facts explicitly.
    MpegStreamInfo odd = d.obj->sequences.At(1)->info();
    odd.video[0].vsize = 288; // 352x288 at 29.97: no known norm
    d.cap.Clear();
    Bytes b(kInfoFileSize);
    SetInfo(*d.obj, {&d.obj->sequences.At(0)->info(), &odd}, b.data());
    // The sequence is still counted as PAL, bit 1, and the warning names it by its index from 0,
    // #1.
    EXPECT_EQ(b[30], 0x02);
    EXPECT_TRUE(d.cap.Has(VCD_LOG_WARN, "INFO.{VCD,SVD}: assuming PAL-type resolution for "
                                        "track #1 -- are we creating a X(S)VCD?"))
        << d.cap.Dump();
}

TEST(InfoFile, SegmentUnitsOfAMotionPalSegment) {
    Disc d(VcdType::Vcd20);
    ASSERT_TRUE(d.obj);
    d.Sequence("vcd_ntsc.mpg", nullptr, 150);
    CMpegSegment& seg = d.Segment("vcd_pal.mpg", "seg1");
    // Gives the one segment three units.
    seg.segmentCount = 3;
    d.obj->isoSize = 300;
    d.obj->isoHeadSize = 225;
    d.cap.Clear();

    Bytes b(kInfoFileSize);
    SetInfo(*d.obj, b.data());
    // The segment area starts at isoHeadSize: 225 + 150 = 375 frames, 00:05:00.
    EXPECT_EQ(Slice(b, 48, 3), (Bytes{0x00, 0x05, 0x00})) << "MSF of sector 225";
    EXPECT_EQ(b[51], 0);
    // Bytes 54 and 55 hold the unit count 3, then one byte per unit follows from 56. 0x1E is the
    // VCD content byte 2 | 7 << 2 of a motion PAL stream, and each following unit carries 0x3E,
    // the same byte with 0x20 added.
    EXPECT_EQ(Slice(b, 52, 7), (Bytes{0, 0, 0, 3, 0x1E, 0x3E, 0x3E}));
    EXPECT_TRUE(AllZero(b, 59, kInfoFileSize));
    // With segments present but no PBC, SetInfo warns.
    EXPECT_TRUE(d.cap.Has(VCD_LOG_WARN, "segment items available, but no PBC items set! SPIs "
                                        "will be unreachable"))
        << d.cap.Dump();
    EXPECT_FALSE(d.cap.Has(VCD_LOG_WARN, "seems contains neither video nor audio"));
}

TEST(InfoFile, PlaybackControlFields) {
    Disc d(VcdType::Vcd20);
    ASSERT_TRUE(d.obj);
    d.Sequence("vcd_pal.mpg", "seq", 150);
    auto play = std::make_unique<CPbcPlay>();
    play->id = "play";
    play->itemIds.push_back("seq");
    std::unique_ptr<CPbc> pbc = std::move(play);
    ASSERT_EQ(d.obj->AddPbc(pbc), 0) << d.cap.Dump();
    // Offsets must be assigned before the PSD size is taken and SetInfo runs.
    AssignOffsets(*d.obj);
    ASSERT_TRUE(IsPbcInUse(*d.obj));
    const std::uint32_t psd = GetPsdSize(*d.obj, false);
    ASSERT_GT(psd, 0u);

    Bytes b(kInfoFileSize);
    SetInfo(*d.obj, b.data());
    EXPECT_EQ(b[43], 0x80) << "extended PBC present";
    // The PSD size is stored big-endian at 44.
    EXPECT_EQ(Slice(b, 44, 4), (Bytes{std::uint8_t(psd >> 24), std::uint8_t(psd >> 16),
                                      std::uint8_t(psd >> 8), std::uint8_t(psd)}));
    // With PBC in use the multiplier becomes 8.
    EXPECT_EQ(b[51], 8);
    // Bytes 52 and 53 read 1, for the single list.
    EXPECT_EQ(Slice(b, 52, 2), (Bytes{0, 1}));

    // SVCD has no extended lists: the same PBC leaves bit 7 clear.
    Disc s(VcdType::Svcd);
    ASSERT_TRUE(s.obj);
    s.Sequence("svcd_pal.mpg", "seq", 150);
    auto splay = std::make_unique<CPbcPlay>();
    splay->id = "play";
    splay->itemIds.push_back("seq");
    std::unique_ptr<CPbc> spbc = std::move(splay);
    ASSERT_EQ(s.obj->AddPbc(spbc), 0) << s.cap.Dump();
    AssignOffsets(*s.obj);
    // b is reused without clearing; bytes 43 and 51 are written again.
    SetInfo(*s.obj, b.data());
    EXPECT_EQ(b[43], 0x00);
    EXPECT_EQ(b[51], 8);
}

// ---- ENTRIES ----------------------------------------------------------------------------

TEST(EntriesFile, TrackStartsAndEntryPointsByteByByte) {
    Disc d(VcdType::Vcd20);
    ASSERT_TRUE(d.obj);
    CMpegSequence& a = d.Sequence("vcd_pal.mpg", "a", 150);
    d.Sequence("vcd_ntsc.mpg", "b", 1000);
    // The later entry is added first, yet the 0.4 s entry ends up as At(0), so entries are kept in
    // time order.
    ASSERT_EQ(d.obj->AddEntry("a", 0.8, "late"), 0) << d.cap.Dump();
    ASSERT_EQ(d.obj->AddEntry("a", 0.4, "early"), 0) << d.cap.Dump();
    // Track 2 starts at 300 + 150 = 450 and track 3 at 300 + 1000 = 1300.
    d.obj->isoSize = 300;
    d.obj->trackFrontMargin = 15;
    // Packet numbers are set by hand, as a layout would set them.
    a.entries.At(0)->packetNo = 40; // 0.4 s
    a.entries.At(1)->packetNo = 90; // 0.8 s

    Bytes b(kInfoFileSize, 0xEE);
    SetEntries(*d.obj, b.data());
    // The file holds the identifier, version 2, 0 and a 16-bit count of 4 (two track starts and
    // two points). Each entry is then a track byte and the MSF of its sector plus 150: 450 gives
    // 600 frames, 00:08:00; 505 gives 00:08:55; 555 gives 00:09:30; 1300 gives 1450 frames,
    // 00:19:25. Track starts carry no front margin, while entry points add it.
    const Bytes expected = {
        'E',  'N',  'T',  'R',  'Y',  'V',  'C',  'D',
        2,    0,    0,    4,    0x02, 0x00, 0x08, 0x00, // track 2 at 450
        0x02, 0x00, 0x08, 0x55,                         // 450 + 15 + 40
        0x02, 0x00, 0x09, 0x30,                         // 450 + 15 + 90
        0x03, 0x00, 0x19, 0x25,                         // track 3 at 1300
    };
    EXPECT_EQ(Slice(b, 0, expected.size()), expected) << Hex(Slice(b, 0, expected.size()));
    EXPECT_TRUE(AllZero(b, expected.size(), kInfoFileSize));
}

struct EntriesIdCase {
    // entrySvd sets vcd30EntrySvd, and warns says whether the deprecation warning must appear
    // exactly once.
    VcdType type;
    bool entrySvd;
    const char* fileId;
    std::uint8_t version;
    bool warns;
};

TEST(EntriesFile, IdentificationByType) {
    const char* warning = "setting ENTRYSVD signature for *DEPRECATED* VCD 3.0 type SVCD";
    const EntriesIdCase cases[] = {
        {VcdType::Vcd11, false, "ENTRYVCD", 1, false},
        {VcdType::Vcd20, false, "ENTRYVCD", 2, false},
        {VcdType::Svcd, false, "ENTRYVCD", 1, false},
        {VcdType::Svcd, true, "ENTRYSVD", 1, true},
        {VcdType::Hqvcd, true, "ENTRYVCD", 1, false},
    };
    // Only SVCD with the flag gets ENTRYSVD and the warning; HQVCD ignores the flag, and only VCD
    // 2.0 writes version 2.
    for (const auto& c : cases) {
        Disc d(c.type);
        ASSERT_TRUE(d.obj);
        d.obj->vcd30EntrySvd = c.entrySvd;
        Bytes b(kInfoFileSize);
        SetEntries(*d.obj, b.data());
        EXPECT_EQ(Text(b.data(), 8), c.fileId) << c.type;
        EXPECT_EQ(b[8], c.version) << c.type;
        EXPECT_EQ(b[9], 0) << c.type;
        EXPECT_EQ(d.cap.Count(VCD_LOG_WARN, warning), c.warns ? 1 : 0) << c.type;
    }
}

// ---- TRACKS.SVD -------------------------------------------------------------------------

TEST(TracksFile, PlayingTimesClipAndContentBytes) {
    Disc d(VcdType::Svcd);
    ASSERT_TRUE(d.obj);
    d.Sequence("svcd_pal.mpg", "a", 150);
    d.Sequence("svcd_ntsc.mpg", "b", 1000);
    d.Sequence("svcd_ntsc.mpg", "c", 2000);
    // Copies of the fixture facts are changed below and passed explicitly; the sequences keep
    // their own.
    MpegStreamInfo a = d.obj->sequences.At(0)->info();
    MpegStreamInfo b = d.obj->sequences.At(1)->info();
    MpegStreamInfo c = b;
    a.playingTime = 6000.5;
    b.playingTime = 10.25;
    b.ogt[0] = b.ogt[1] = true;
    c.playingTime = 5.0;
    c.video[0].seen = false;
    c.video[1].seen = true; // a still only
    d.cap.Clear();

    Bytes out(kInfoFileSize, 0xEE);
    SetTracksSvd(*d.obj, {&a, &b, &c}, out.data());
    // The file holds the identifier, 1, 0, the track count 3, the three times, then one content
    // byte per track. a's 6000.5 s is clipped to 99:59:74, b's 10.25 s gives 00:10:18 and c's 5 s
    // gives 00:05:00. b's subtitle streams 0 and 1 add 2 << 6 to its byte, turning 0x0D into 0x8D.
    const Bytes expected = {'T',  'R',  'A',  'C',  'K',  'S',  'V',  'D',  1,    0,    3,   0x99,
                            0x59, 0x74, 0x00, 0x10, 0x18, 0x00, 0x05, 0x00, 0x1D, 0x8D, 0x05};
    EXPECT_EQ(Slice(out, 0, expected.size()), expected) << Hex(Slice(out, 0, expected.size()));
    EXPECT_TRUE(AllZero(out, expected.size(), kInfoFileSize));
    // The warning gives only the whole seconds.
    EXPECT_TRUE(d.cap.Has(VCD_LOG_WARN, "SVCD/TRACKS.SVD: playing time value (6000 seconds) to "
                                        "great, clipping to 100 minutes"))
        << d.cap.Dump();
    // Only c, a still without motion video, warns, and the warning names it #2, its index from 0.
    EXPECT_EQ(d.cap.Count(VCD_LOG_WARN, "No MPEG motion video"), 1);
    EXPECT_TRUE(d.cap.Has(VCD_LOG_WARN, "SVCD/TRACKS.SVCD: No MPEG motion video for track #2?"));
}

TEST(TracksFile, Vcd30FormWithWrappedCumulativeTime) {
    Disc d(VcdType::Svcd);
    ASSERT_TRUE(d.obj);
    d.Sequence("svcd_pal.mpg", "a", 150);
    d.Sequence("svcd_ntsc.mpg", "b", 1000);
    // vcd30TrackSvd selects the other layout of the file.
    d.obj->vcd30TrackSvd = true;
    MpegStreamInfo a = d.obj->sequences.At(0)->info();
    MpegStreamInfo b = d.obj->sequences.At(1)->info();
    a.playingTime = 5999.5;
    b.playingTime = 1.0;
    b.ogt[0] = b.ogt[2] = true;
    b.audio[1].seen = true;
    Bytes out(kInfoFileSize, 0xEE);
    SetTracksSvd(*d.obj, {&a, &b}, out.data());
    // Here each track takes five bytes, its time followed by two bytes from its streams. The times
    // are cumulative less 6000 s: a ends at 5999.5 s (99:59:37), and b ends at 6000.5 s, written
    // as 0.5 s, 00:00:37.
    const Bytes expected = {'T',  'R',  'A',  'C',  'K',  'S',  'V',  'D',
                            1,    0,    2,    0x99, 0x59, 0x37, 0x00, 0x02, // 5999.5 s, audio 0
                            0x00, 0x00, 0x37, 0x11, 0x22};                  // 6000.5 - 6000
    EXPECT_EQ(Slice(out, 0, expected.size()), expected) << Hex(Slice(out, 0, expected.size()));
    EXPECT_TRUE(AllZero(out, expected.size(), kInfoFileSize));
}

// ---- SEARCH.DAT and SCANDATA.DAT --------------------------------------------------------

// Two SVCD sequences with access points set by hand; the layout numbers as the layout would.
struct ScanDisc : Disc {
    // Copies of the two sequences' facts with playing times and access points set. Facts hands out
    // pointers to them, so the ScanDisc must outlive what Facts returns.
    MpegStreamInfo a, b;
    ScanDisc(double timeA, std::vector<ApsEntry> apsA, double timeB, std::vector<ApsEntry> apsB)
        : Disc(VcdType::Svcd) {
        // If Create failed, the constructor stops here and the test's ASSERT_TRUE(d.obj) reports
        // it.
        if (!obj) return;
        Sequence("svcd_pal.mpg", "a", 150);
        Sequence("svcd_ntsc.mpg", "b", 1000);
        // With isoSize 300 and a 15-sector front margin, the tracks start at 450 and 1300 and
        // their first packs at 465 and 1315.
        obj->isoSize = 300;
        obj->trackFrontMargin = 15;
        a = obj->sequences.At(0)->info();
        b = obj->sequences.At(1)->info();
        a.playingTime = timeA;
        // Each access point pairs a packet number with a time within its track.
        a.video[0].apsList = std::move(apsA);
        b.playingTime = timeB;
        b.video[0].apsList = std::move(apsB);
        cap.Clear();
    }
    VcdSequenceFacts Facts() const { return {&a, &b}; }
};

// Gives the MSF of a sector, with the same 150 offset SectorToMsf adds.
Bytes Msf(std::uint32_t sector) {
    Bytes m(3);
    SectorToMsf(sector, m.data());
    return m;
}

// Concatenates the 3-byte MSF of each sector in order.
Bytes Points(std::initializer_list<std::uint32_t> sectors) {
    Bytes out;
    for (std::uint32_t s : sectors) {
        const Bytes m = Msf(s);
        out.insert(out.end(), m.begin(), m.end());
    }
    return out;
}

TEST(ScanFiles, NearestAccessPointWithTieKeepsTheEarlier) {
    // Track a starts at 465, b at 1315. Absolute access point times: 0, 0.25, 0.75 | 1.0, 1.6.
    ScanDisc d(1.0, {{0, 0.0}, {10, 0.25}, {20, 0.75}}, 1.0, {{0, 0.0}, {30, 0.6}});
    ASSERT_TRUE(d.obj);
    const auto facts = d.Facts();
    // Points fall every 0.5 s of the 2.0 s total: 0, 0.5, 1.0 and 1.5.
    ASSERT_EQ(GetScanPointCount(*d.obj, facts), 4u);
    // 13 header bytes plus 3 per point.
    ASSERT_EQ(GetSearchDatSize(*d.obj, facts), 13u + 12u);

    Bytes search(GetSearchDatSize(*d.obj, facts), 0xEE);
    SetSearchDat(*d.obj, facts, search.data());
    Bytes expected = {'S', 'E', 'A', 'R', 'C', 'H', 'S', 'V', 1, 0, 0, 4, 1};
    // t = 0.5 lies between 0.25 and 0.75: the earlier stays.
    const Bytes searchPoints = Points({465, 475, 1315, 1345});
    expected.insert(expected.end(), searchPoints.begin(), searchPoints.end());
    EXPECT_EQ(search, expected) << Hex(search);

    // 16 header bytes, 3-byte times for both tracks, a 2-byte table start and 3-byte table entries
    // for both tracks make 16 + 6 + 2 + 6 = 30 bytes before the 12 bytes of points.
    ASSERT_EQ(GetScandataDatSize(*d.obj, facts), 18u + 12u + 12u);
    Bytes scan(GetScandataDatSize(*d.obj, facts), 0xEE);
    SetScandataDat(*d.obj, facts, scan.data());
    // Each track-table entry is a track number and a 16-bit offset; 6 and 12 differ by a's two
    // 3-byte points.
    expected = {'S',  'C',  'A',  'N',  '_',  'V',  'C',  'D',  1,    0,    0,
                4,    0,    2,    0,    0,    0x00, 0x01, 0x00, 0x00, 0x02, 0x00, // 1.0 s, 2.0 s
                0x00, 0x06, // start of the track table
                0x02, 0x00, 0x06, 0x03, 0x00, 0x0C};
    const Bytes scanPoints = Points({465, 475, 1315, 1345});
    expected.insert(expected.end(), scanPoints.begin(), scanPoints.end());
    EXPECT_EQ(scan, expected) << Hex(scan);
    EXPECT_FALSE(d.cap.Has(VCD_LOG_WARN, "")) << d.cap.Dump();
}

struct CountCase {
    // timeB is b's playing time, header the disc-wide point count, and pointsB the count in b's
    // own table.
    double timeB;
    std::uint32_t header;
    std::uint32_t pointsB;
};

TEST(ScanFiles, DiscCountAgainstPerTrackCounts) {
    // Per track the count is time / 0.5 rounded up: a's 10.2 s gives 21, b's 5.0 s 10 and 5.1 s
    // 11. The header counts from the total of 15.2 or 15.3 s, both 31, so with 5.1 s the track
    // tables hold 32 points against a header of 31.
    const CountCase cases[] = {{5.0, 31, 10}, {5.1, 31, 11}};
    for (const auto& c : cases) {
        // Track b has no access points: every one of its points is its first pack.
        ScanDisc d(10.2, {{0, 0.0}, {50, 5.0}, {99, 10.0}}, c.timeB, {});
        ASSERT_TRUE(d.obj);
        const auto facts = d.Facts();
        EXPECT_EQ(GetScanPointCount(*d.obj, facts), c.header) << c.timeB;
        EXPECT_EQ(GetSearchDatSize(*d.obj, facts), 13 + 3 * c.header) << c.timeB;
        const std::uint32_t size = GetScandataDatSize(*d.obj, facts);
        // 18 + 12 fixed bytes plus 3 per point of both tracks' tables.
        ASSERT_EQ(size, 18 + 12 + 3 * (21 + c.pointsB)) << c.timeB;

        // One spare 0xEE byte past the size catches any write beyond it.
        Bytes search(GetSearchDatSize(*d.obj, facts) + 1, 0xEE);
        SetSearchDat(*d.obj, facts, search.data());
        EXPECT_EQ(Slice(search, 10, 2), (Bytes{0, std::uint8_t(c.header)}));
        EXPECT_EQ(search.back(), 0xEE) << "wrote past SEARCH.DAT";
        // t = 10.0 takes a's last point (10.0); t = 10.5 is nearer b's start at 10.2.
        EXPECT_EQ(Slice(search, 13 + 3 * 20, 6), Points({465 + 99, 1315}));

        Bytes scan(size + 1, 0xEE);
        SetScandataDat(*d.obj, facts, scan.data());
        EXPECT_EQ(scan.back(), 0xEE) << "wrote past SCANDATA.DAT";
        EXPECT_EQ(Slice(scan, 10, 2), (Bytes{0, std::uint8_t(c.header)}));
        // b's table starts after a's 21 points: 6 + 3 * 21 = 69.
        const std::uint32_t second = 6 + 3 * 21;
        EXPECT_EQ(Slice(scan, 24, 6), (Bytes{2, 0, 6, 3, 0, std::uint8_t(second)}));
        // Points follow the 30 bytes of header, times and table.
        const std::size_t pointsAt = 30;
        Bytes tableB = Slice(scan, pointsAt + 3 * 21, 3 * c.pointsB);
        Bytes firstPack;
        // b has no access points, so every point in its table is its first pack, 1315.
        for (std::uint32_t i = 0; i < c.pointsB; ++i) {
            const Bytes m = Msf(1315);
            firstPack.insert(firstPack.end(), m.begin(), m.end());
        }
        EXPECT_EQ(tableB, firstPack) << c.timeB;
        // a's own points: at t = 2.5 and 7.5 (ties) the earlier point stays; 8.0 takes 10.0.
        EXPECT_EQ(Slice(scan, pointsAt + 3 * 5, 3), Msf(465));
        EXPECT_EQ(Slice(scan, pointsAt + 3 * 15, 3), Msf(465 + 50));
        EXPECT_EQ(Slice(scan, pointsAt + 3 * 16, 3), Msf(465 + 99));
    }
}

TEST(ScanFiles, CumulativePlayingTime) {
    ScanDisc d(10.2, {}, 5.1, {});
    ASSERT_TRUE(d.obj);
    const auto facts = d.Facts();
    // This is the time before track index n: 0, 10.2, then 10.2 + 5.1 = 15.3.
    EXPECT_DOUBLE_EQ(GetCumulativePlayingTime(*d.obj, facts, 0), 0.0);
    EXPECT_DOUBLE_EQ(GetCumulativePlayingTime(*d.obj, facts, 1), 10.2);
    EXPECT_DOUBLE_EQ(GetCumulativePlayingTime(*d.obj, facts, 2), 15.3);
    // Indices within range log nothing.
    EXPECT_FALSE(d.cap.Has(VCD_LOG_WARN, ""));
    // Index 3 is past the two tracks; it still yields the full 15.3, plus an internal-error
    // warning.
    EXPECT_DOUBLE_EQ(GetCumulativePlayingTime(*d.obj, facts, 3), 15.3);
    EXPECT_TRUE(d.cap.Has(VCD_LOG_WARN, "internal error in <InfoFiles> at function "
                                        "\"GetCumulativePlayingTime\""))
        << d.cap.Dump();
}

// ---- limits of the 2048-byte files ------------------------------------------------------

TEST(InfoLimits, OversizedProjectsAreRefusedAndNeverOverrun) {
    {
        Disc d(VcdType::Vcd20);
        ASSERT_TRUE(d.obj);
        d.Sequence("vcd_ntsc.mpg", nullptr, 150);
        CMpegSegment& seg = d.Segment("vcd_pal.mpg", "seg1");
        // The maximum itself is accepted.
        seg.segmentCount = kInfoMaxSegmentUnits;
        EXPECT_EQ(CheckInfoLimits(*d.obj), 0) << d.cap.Dump();
        seg.segmentCount = kInfoMaxSegmentUnits + 1;
        d.cap.Clear();
        EXPECT_EQ(CheckInfoLimits(*d.obj), -1);
        EXPECT_TRUE(d.cap.Has(VCD_LOG_ERROR, "segment units")) << d.cap.Dump();
        Bytes b(kInfoFileSize); // ASan catches a write past the end
        // SetInfo still writes what fits and stops at the end of the file.
        SetInfo(*d.obj, b.data());
        // Unit bytes start at 56, so 2048 - 56 = 1992 fit; the last one is a following unit's
        // 0x3E.
        EXPECT_EQ(b[kInfoFileSize - 1], 0x3E);
        EXPECT_EQ(Slice(b, 54, 2), (Bytes{0x07, 0xC8})) << "1992 units written";
    }
    {
        Disc d(VcdType::Vcd20);
        ASSERT_TRUE(d.obj);
        // Six sequences with 84 extra entries each give 85 entries per track, counting its start.
        for (int i = 0; i < 6; ++i) {
            CMpegSequence& seq = d.Sequence("vcd_ntsc.mpg", nullptr, 150 + 1000 * i);
            for (int e = 0; e < 84; ++e)
                seq.entries.Append(std::make_unique<CVcdEntry>());
        }
        d.cap.Clear();
        EXPECT_EQ(CheckInfoLimits(*d.obj), -1) << "6 x 85 = 510 entries";
        EXPECT_TRUE(d.cap.Has(VCD_LOG_ERROR, "ENTRIES")) << d.cap.Dump();
        Bytes b(kInfoFileSize); // ASan catches a write past the end
        d.cap.Clear();
        SetEntries(*d.obj, b.data());
        // 12 header bytes plus 4 per entry give 12 + 509 * 4 = 2048, so 509 is all that fits, and
        // the error is logged while writing too.
        EXPECT_EQ(Slice(b, 10, 2), (Bytes{0x01, 0xFD})) << "509 entries written";
        // Track 7 is the sixth sequence, since tracks are numbered from 2.
        EXPECT_EQ(b[kInfoFileSize - 4], 0x07) << "the last one is of track 7";
        EXPECT_TRUE(d.cap.Has(VCD_LOG_ERROR, "ENTRIES")) << d.cap.Dump();

        CMpegSequence& last = *d.obj->sequences.Last();
        // Dropping one entry from the last track brings the total to 5 * 85 + 84 = 509.
        last.entries.FreeAll();
        for (int e = 0; e < 83; ++e)
            last.entries.Append(std::make_unique<CVcdEntry>());
        d.cap.Clear();
        // Exactly 509 passes, and SetEntries then writes them all without error.
        EXPECT_EQ(CheckInfoLimits(*d.obj), 0) << d.cap.Dump();
        SetEntries(*d.obj, b.data());
        EXPECT_EQ(Slice(b, 10, 2), (Bytes{0x01, 0xFD}));
        EXPECT_FALSE(d.cap.Has(VCD_LOG_ERROR, "")) << d.cap.Dump();
    }
}

} // namespace

namespace {

// One track whose time stamps run from 0 to `seconds`: two video packs.
mpegtest::Bytes TwoPictureStream(double seconds) {
    using namespace mpegtest;
    // Builds two packs, each padded to kMpegPackSize. The first carries a sequence header, a
    // system header for stream 0xE0 and a PES stamped 0.0; the second carries only a PES stamped
    // `seconds`.
    const Bytes es = Concat({SequenceHeader(480, 480, 2, 4), GopHeader(), PictureHeader(1)});
    Bytes out =
        PadTo(Concat({PackHeaderV2(), SystemHeader({0xE0}), Pes(0xE0, 2, 0.0, es)}), kMpegPackSize);
    const Bytes second =
        PadTo(Concat({PackHeaderV2(), Pes(0xE0, 2, seconds, PictureHeader(1))}), kMpegPackSize);
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

} // namespace

TEST(InfoLimits, ScanPointCountsMustFitTheirSixteenBits) {
    struct Case {
        double seconds;
        bool fits;
    } cases[] = {{32767.0, true}, {32767.6, false}, {40000.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Each case writes its own stream to a temporary file.
        mpegtest::TempFile file(TwoPictureStream(c.seconds));
        Disc d(VcdType::Svcd);
        ASSERT_TRUE(d.obj);
        auto src = std::make_unique<CVcdMpegSource>(d.cap.log(), file.path().c_str());
        ASSERT_EQ(d.obj->AddSequence(src, "long", nullptr), 0) << d.cap.Dump();
        d.cap.Clear();
        // At two points a second, the SEARCH.DAT count must fit its 16-bit field: 32767.0 s still
        // fits, 32767.6 s does not.
        EXPECT_EQ(CheckInfoLimits(*d.obj), c.fits ? 0 : -1);
        EXPECT_EQ(d.cap.Has(VCD_LOG_ERROR, "SEARCH.DAT: "), !c.fits) << d.cap.Dump();
        // The layout stops before it sizes the files.
        if (!c.fits) {
            // An oversized project makes GetImageSize return -1.
            EXPECT_EQ(d.obj->GetImageSize(), -1);
        }
    }
}
