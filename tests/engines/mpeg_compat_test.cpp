// The compatibility check on the fixture streams, their facts checked against ffprobe, and on
// copies patched to break one rule each.
#include "engines/checks/mpeg_compat.h"
#include "mpeg_probe_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>

using namespace engines;
using namespace mpegprobe;
using ::testing::HasSubstr;

namespace {

// Labels a kind for trace messages only; any kind other than Vcd or Svcd prints as "DVD".
const char* KindName(DiscKind kind) {
    return kind == DiscKind::Vcd ? "VCD" : kind == DiscKind::Svcd ? "SVCD" : "DVD";
}

// The order here is the index into each ValidCase's refusals array, so reordering it would pair
// each kind with another kind's expected reason.
constexpr DiscKind kKinds[] = {DiscKind::Vcd, DiscKind::Svcd, DiscKind::Dvd};

// The refusals are matched with HasSubstr, so an entry may be any part of the reason, as the
// shorter entries further down are.
struct ValidCase {
    const char* file;
    DiscKind kind;
    // Why the other two kinds refuse it, in the order of kKinds (the own kind's entry unused).
    const char* refusals[3];
};

// Each fixture must pass the check for its own kind with an empty reason, and fail the other two
// with a reason containing the listed text.
const ValidCase kValid[] = {
    // A DVD takes MPEG-1 video of these sizes, but not CD sound or film without pulldown.
    {"vcd_ntsc.mpg",
     DiscKind::Vcd,
     {"", "The file is an MPEG-1 program stream, but an SVCD needs MPEG-2.",
      "The audio stream 0xC0 is sampled at 44.1 kHz, but a DVD needs 48 kHz."}},
    {"vcd_pal.mpg", DiscKind::Vcd, {"", "but an SVCD needs MPEG-2.", "sampled at 44.1 kHz"}},
    {"vcd_film.mpg",
     DiscKind::Vcd,
     {"", "but an SVCD needs MPEG-2.", "The video runs at 23.976 frames/s without pulldown"}},
    {"svcd_ntsc.mpg",
     DiscKind::Svcd,
     {"The file is an MPEG-2 program stream, but a VCD needs MPEG-1.", "",
      "The picture is 480x480 at 29.97 frames/s, but a DVD needs"}},
    {"svcd_pal.mpg",
     DiscKind::Svcd,
     {"but a VCD needs MPEG-1.", "", "The picture is 480x576 at 25 frames/s, but a DVD needs"}},
    {"dvd_pal_mpa.mpg",
     DiscKind::Dvd,
     {"but a VCD needs MPEG-1.", "The picture is 720x576 at 25 frames/s, but an SVCD needs", ""}},
    {"dvd_ntsc_ac3.mpg",
     DiscKind::Dvd,
     {"but a VCD needs MPEG-1.", "The picture is 720x480 at 29.97 frames/s, but an SVCD needs",
      ""}},
};

// Checks each fixture against all three kinds, then compares the facts from its own kind's check
// with ffprobe's reading of the same file.
TEST(MpegCompat, EachValidFixtureSuitsItsDiscOnlyAndItsFactsAreFfprobes) {
    // Skipped rather than failed, since every fact below is compared with ffprobe output.
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    for (const ValidCase& c : kValid) {
        SCOPED_TRACE(c.file);
        const std::string path = Fixture(c.file);
        // k indexes kKinds and c.refusals together.
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(KindName(kKinds[k]));
            MpegCheckResult r = CheckMpegFile(path, kKinds[k]);
            if (kKinds[k] == c.kind) {
                EXPECT_TRUE(r.ok) << r.reason;
                EXPECT_EQ(r.reason, "");
            } else {
                EXPECT_FALSE(r.ok);
                EXPECT_THAT(r.reason, HasSubstr(c.refusals[k]));
            }
        }

        // Facts are read from the run under the fixture's own kind, the run that passed above.
        MpegFacts f = CheckMpegFile(path, c.kind).facts;
        const std::string v = "-select_streams v:0 -show_entries stream=";
        EXPECT_EQ(f.fileSize, static_cast<std::int64_t>(std::filesystem::file_size(path)));
        EXPECT_EQ(std::to_string(f.width), ProbeValue(v + "width", path));
        EXPECT_EQ(std::to_string(f.height), ProbeValue(v + "height", path));
        // ffprobe reports r_frame_rate as a fraction, which Rational turns into a double so it can
        // be compared within 1e-9.
        double rate = Rational(ProbeValue(v + "r_frame_rate", path));
        EXPECT_NEAR(f.frameRate, rate, 1e-9);
        long frames = std::atol(ProbeValue("-count_frames " + v + "nb_read_frames", path).c_str());
        ASSERT_GT(frames, 0);
        // The playing time must equal the decoded frame count over the frame rate; 300 frames at
        // 25 frames/s, for example, give 12 seconds.
        EXPECT_NEAR(f.seconds, frames / rate, 1e-6);
        // MPEG-1 video shows the header's rate as the stream's; MPEG-2 as its buffer's maximum.
        std::string headerRate = c.kind == DiscKind::Vcd
                                     ? ProbeValue(v + "bit_rate", path)
                                     : ProbeValue("-select_streams v:0 -show_entries "
                                                  "stream_side_data=max_bitrate",
                                                  path);
        // Compared as text, so the checker's integer must match ffprobe's digits exactly.
        EXPECT_EQ(std::to_string(f.bitRate), headerRate);
        // The fixtures declare a fixed header rate, so none of them should need the measured
        // fallback.
        EXPECT_FALSE(f.bitRateMeasured);
    }
}

TEST(MpegCompat, BrokenFilesAreRefusedInEveryModeWithTheirReason) {
    ScratchDir dir;
    // A directory named like an MPEG file, so the refusal is about the file's type and not its
    // extension.
    std::filesystem::create_directory(dir / "folder.mpg");
    // The FIFO is only created here; the checker is expected to refuse it from its type without
    // opening it.
    ASSERT_EQ(::mkfifo((dir / "pipe.mpg").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {Fixture("empty.mpg"), "The file is empty."},
        {Fixture("zeros.mpg"), "The file is not an MPEG program stream."},
        {Fixture("not_mpeg.bin"), "The file is not an MPEG program stream."},
        {Fixture("elementary.m1v"), "The file is an elementary video stream"},
        {Fixture("riff.mpg"), "The file is a RIFF file"},
        {Fixture("truncated.mpg"), "The file is cut short inside the packet at byte"},
        {Fixture("two_video.mpg"), "The file has 2 video streams"},
        {dir / "missing.mpg", "The file cannot be opened."},
        {dir / "folder.mpg", "The file is a folder, not a regular file."},
        // Opening these would wait for a writer, or read without end.
        {dir / "pipe.mpg", "The file is a named pipe (FIFO), not a regular file."},
        {"/dev/zero", "The file is a character device, not a regular file."},
    };
    // These faults do not depend on the disc, so each one must be refused under every kind, with
    // the same reason.
    for (const auto& c : cases) {
        for (DiscKind kind : kKinds) {
            SCOPED_TRACE(c.path + " " + KindName(kind));
            MpegCheckResult r = CheckMpegFile(c.path, kind);
            EXPECT_FALSE(r.ok);
            EXPECT_THAT(r.reason, HasSubstr(c.reason));
        }
    }
    // What was read before the cut still counts.
    MpegFacts cut = CheckMpegFile(Fixture("truncated.mpg"), DiscKind::Vcd).facts;
    // The truncated fixture's 352x240 picture size must still be reported even though the check
    // failed.
    EXPECT_EQ(cut.width, 352);
    EXPECT_EQ(cut.height, 240);
}

TEST(MpegCompat, SvcdSubtitlesOutsideItsFourChannelsAreRefused) {
    MpegCheckResult r = CheckMpegFile(Fixture("ogt.mpg"), DiscKind::Svcd);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason,
              "The file carries subtitles on channel 5, but an SVCD has channels 0 to 3.");
}

// The flag is already nonzero before the call, so the check is expected to stop and report
// "Cancelled." even on a valid VCD fixture.
TEST(MpegCompat, ACancelledCheckIsRefused) {
    std::atomic<int> cancel{1};
    MpegCheckResult r = CheckMpegFile(Fixture("vcd_ntsc.mpg"), DiscKind::Vcd, &cancel);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "Cancelled.");
}

// Offset of the first sequence header's code in the file.
std::size_t FirstSequenceHeader(const std::vector<unsigned char>& d) {
    // If no sequence header is found, the result is d.size(); the callers' ASSERT_LT on i plus an
    // offset then fails instead of writing past the end.
    static const unsigned char code[] = {0, 0, 1, 0xB3};
    return static_cast<std::size_t>(std::search(d.begin(), d.end(), code, code + 4) - d.begin());
}

// Writes the 18-bit bit_rate field that starts at byte 8 after the sequence header code. Byte 8
// takes bits 17..10, byte 9 bits 9..2, and the top two bits of byte 10 take bits 1..0; the 0x3F
// mask keeps byte 10's other six bits. For 2880: byte 8 = 2, byte 9 = 208, top bits 0, and 2*1024
// + 208*4 = 2880.
void SetHeaderBitRate(std::vector<unsigned char>& d, std::uint32_t field) {
    std::size_t i = FirstSequenceHeader(d);
    ASSERT_LT(i + 11, d.size());
    d[i + 8] = static_cast<unsigned char>(field >> 10);
    d[i + 9] = static_cast<unsigned char>(field >> 2);
    d[i + 10] = static_cast<unsigned char>((d[i + 10] & 0x3F) | ((field & 3) << 6));
}

// An all-ones bit_rate field, 0x3FFFF, is the MPEG marker for a variable rate, so the checker must
// measure the rate from the stream instead.
TEST(MpegCompat, AVariableHeaderRateIsMeasuredOverThePlayingTime) {
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    ScratchDir dir;
    for (const char* file : {"vcd_ntsc.mpg", "svcd_pal.mpg"}) {
        SCOPED_TRACE(file);
        std::vector<unsigned char> d = ReadBytes(Fixture(file));
        SetHeaderBitRate(d, 0x3FFFF);
        const std::string path = dir / file;
        WriteBytes(path, d);
        // Only the two files in the loop above are handled; a name starting with 'v' is a VCD,
        // anything else an SVCD.
        DiscKind kind = file[0] == 'v' ? DiscKind::Vcd : DiscKind::Svcd;
        MpegCheckResult r = CheckMpegFile(path, kind);
        EXPECT_TRUE(r.ok) << r.reason;
        EXPECT_TRUE(r.facts.bitRateMeasured);
        long frames = std::atol(
            ProbeValue("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames",
                       path)
                .c_str());
        double rate =
            Rational(ProbeValue("-select_streams v:0 -show_entries stream=r_frame_rate", path));
        // Expected rate: the video bytes PacketBytes counts for v:0, times 8, over the playing
        // time of frames / rate.
        double expected = PacketBytes("v:0", path) * 8.0 / (frames / rate);
        // A tolerance of 0.5% of the expected rate.
        EXPECT_NEAR(static_cast<double>(r.facts.bitRate), expected, expected * 0.005);
    }
}

// The header counts 400 bit/s units rounded up, so a disc's limit is written as the next unit.
TEST(MpegCompat, TheHeaderRateIsJudgedInItsOwnUnits) {
    // Each case writes its field into a copy of the fixture and expects a reported rate of field *
    // 400 bit/s. The VCD limit, 1,151,929 / 400 = 2879.8, rounds up to 2880 units, so 2880 passes
    // and 2881 (1,152,400) fails. The SVCD limit is exactly 6500 units, so 6501 (2,600,400) fails.
    ScratchDir dir;
    const struct {
        const char* file;
        DiscKind kind;
        std::uint32_t field;
        const char* reason; // empty: accepted
    } cases[] = {
        {"vcd_ntsc.mpg", DiscKind::Vcd, 2879, ""},
        {"vcd_ntsc.mpg", DiscKind::Vcd, 2880, ""}, // 1,151,929 rounded up: 1,152,000
        {"vcd_ntsc.mpg", DiscKind::Vcd, 2881,
         "The video bit rate is 1152400 bit/s, but a VCD allows at most 1151929 bit/s."},
        {"svcd_pal.mpg", DiscKind::Svcd, 6500, ""},
        {"svcd_pal.mpg", DiscKind::Svcd, 6501,
         "The video bit rate is 2600400 bit/s, but an SVCD allows at most 2600000 bit/s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.field));
        std::vector<unsigned char> d = ReadBytes(Fixture(c.file));
        SetHeaderBitRate(d, c.field);
        WriteBytes(dir / "rate.mpg", d);
        MpegCheckResult r = CheckMpegFile(dir / "rate.mpg", c.kind);
        // The rate is reported from the header's units even when the file is refused.
        EXPECT_EQ(r.facts.bitRate, static_cast<std::int64_t>(c.field) * 400);
        EXPECT_EQ(r.reason, c.reason);
        // ok must hold exactly when no reason is given.
        EXPECT_EQ(r.ok, std::string(c.reason).empty());
    }
}

// Offsets of every pack header in a stream.
std::vector<std::size_t> PackOffsets(const std::vector<unsigned char>& d) {
    // After each hit, the iterator steps one byte past it before the next search, so every pack
    // start code is collected, including the first at offset 0.
    static const unsigned char code[] = {0, 0, 1, 0xBA};
    std::vector<std::size_t> offsets;
    for (auto it = d.begin(); (it = std::search(it, d.end(), code, code + 4)) != d.end(); ++it)
        offsets.push_back(static_cast<std::size_t>(it - d.begin()));
    return offsets;
}

// A pack the image builder cannot lay into one sector, wherever it is, and a stream that does
// not begin with a pack: refused, saying where.
TEST(MpegCompat, PacksLargerThanASectorAndJunkInFrontAreRefusedSayingWhere) {
    ScratchDir dir;
    const std::vector<unsigned char> source = ReadBytes(Fixture("vcd_pal.mpg"));
    const std::vector<std::size_t> packs = PackOffsets(source);
    ASSERT_GT(packs.size(), 10u);
    // Joins pack `k` to the one before it by taking out its 12-byte MPEG-1 pack header.
    auto joined = [&](std::size_t k) {
        std::vector<unsigned char> d = source;
        d.erase(d.begin() + static_cast<std::ptrdiff_t>(packs[k]),
                d.begin() + static_cast<std::ptrdiff_t>(packs[k] + 12));
        return d;
    };
    // 220 bytes of 'x' followed by the whole fixture, so the first pack header sits at byte 220.
    std::vector<unsigned char> junk(220 + source.size(), 'x');
    std::copy(source.begin(), source.end(), junk.begin() + 220);
    const std::size_t mid = packs.size() / 2, last = packs.size() - 1;
    // The joined pack runs from packs[mid-1] to packs[mid+1], less the 12 bytes removed; packs at
    // 1000, 3000 and 5000 would give 5000 - 1000 - 12 = 3988.
    const long long midLength = static_cast<long long>(packs[mid + 1] - packs[mid - 1] - 12);
    // The last pack has no successor, so the joined pack runs to the end of the file.
    const long long lastLength = static_cast<long long>(source.size() - packs[last - 1] - 12);
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string reason;
    } cases[] = {
        {"middle", joined(mid),
         "The pack at byte " + std::to_string(packs[mid - 1]) + " is " + std::to_string(midLength) +
             " bytes long, larger than the 2324 bytes one sector of"},
        {"last", joined(last),
         "The pack at byte " + std::to_string(packs[last - 1]) + " is " +
             std::to_string(lastLength) + " bytes long, larger than the 2324 bytes one sector of"},
        {"junk", junk,
         "The file does not start with an MPEG pack: its first pack header is at byte 220."},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / "bad.mpg", c.bytes);
        // Only VCD and SVCD are checked against the 2324-byte sector limit here.
        for (DiscKind kind : {DiscKind::Vcd, DiscKind::Svcd}) {
            SCOPED_TRACE(std::string(c.name) + " " + KindName(kind));
            MpegCheckResult r = CheckMpegFile(dir / "bad.mpg", kind);
            EXPECT_FALSE(r.ok);
            EXPECT_THAT(r.reason, HasSubstr(c.reason));
        }
    }
    // An end code or zeros after the last whole pack make no larger pack: the builder leaves
    // them out or writes them as empty sectors.
    for (std::size_t zeros : {0, 5000}) {
        std::vector<unsigned char> ended = source;
        ended.resize(ended.size() + zeros, 0);
        for (unsigned char b : {0x00, 0x00, 0x01, 0xB9})
            ended.push_back(b);
        WriteBytes(dir / "ended.mpg", ended);
        MpegCheckResult r = CheckMpegFile(dir / "ended.mpg", DiscKind::Vcd);
        EXPECT_TRUE(r.ok) << zeros << " zeros: " << r.reason;
    }
}

// Rates outside the header's table: an unofficial MPEG-1 code and an MPEG-2 extension.
TEST(MpegCompat, RefusalsNameTheFrameRateTheStreamDeclares) {
    ScratchDir dir;
    std::vector<unsigned char> vcd = ReadBytes(Fixture("vcd_pal.mpg"));
    std::size_t i = FirstSequenceHeader(vcd);
    ASSERT_LT(i + 8, vcd.size());
    // The frame rate code is the low four bits of byte 7; the aspect ratio in the high four bits
    // is kept.
    vcd[i + 7] = static_cast<unsigned char>((vcd[i + 7] & 0xF0) | 13); // 15 frames/s
    WriteBytes(dir / "vcd15.mpg", vcd);

    std::vector<unsigned char> svcd = ReadBytes(Fixture("svcd_pal.mpg"));
    static const unsigned char ext[] = {0, 0, 1, 0xB5};
    auto at = std::search(svcd.begin() + static_cast<std::ptrdiff_t>(FirstSequenceHeader(svcd)),
                          svcd.end(), ext, ext + 4);
    ASSERT_LT(at + 10, svcd.end());
    // The top four bits of the byte after the extension start code are the extension's identifier;
    // 1 marks a sequence extension.
    ASSERT_EQ(at[4] >> 4, 1) << "a sequence extension";
    // Byte 9 of the sequence extension holds low_delay, then frame_rate_extension_n (2 bits), then
    // frame_rate_extension_d (5 bits). This keeps low_delay and sets n = 0 and d = 1, so the rate
    // becomes 25 * (0+1)/(1+1) = 12.5.
    at[9] = static_cast<unsigned char>((at[9] & 0x80) | 1); // 25 x 1/2
    WriteBytes(dir / "svcd12.mpg", svcd);

    const struct {
        const char* file;
        DiscKind kind;
        double rate;
        const char* reason;
    } cases[] = {
        {"vcd15.mpg", DiscKind::Vcd, 15, "The picture is 352x288 at 15 frames/s, but a VCD"},
        {"svcd12.mpg", DiscKind::Svcd, 12.5,
         "The picture is 480x576 at 12.5 frames/s, but an SVCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MpegCheckResult r = CheckMpegFile(dir / c.file, c.kind);
        EXPECT_FALSE(r.ok);
        // Compared exactly, since 15 and 12.5 are both exact in a double.
        EXPECT_EQ(r.facts.frameRate, c.rate);
        EXPECT_THAT(r.reason, HasSubstr(c.reason));
    }
}

TEST(MpegCompat, DvdAudioAt44100HzIsRefused) {
    ScratchDir dir;
    std::vector<unsigned char> d = ReadBytes(Fixture("dvd_pal_mpa.mpg"));
    static const unsigned char audio[] = {0, 0, 1, 0xC0};
    std::size_t i =
        static_cast<std::size_t>(std::search(d.begin(), d.end(), audio, audio + 4) - d.begin());
    ASSERT_LT(i + 9, d.size());
    // Byte 8 of an MPEG-2 PES header is its header data length, so the payload begins 9 bytes plus
    // that length after the start code.
    std::size_t frame = i + 9 + d[i + 8]; // after the MPEG-2 PES header
    ASSERT_LT(frame + 3, d.size());
    ASSERT_EQ(d[frame], 0xFF) << "the first audio packet starts with a frame";
    // In an MPEG audio frame header, bits 3..2 of the third byte are the sampling frequency code;
    // 1 means 48 kHz.
    ASSERT_EQ((d[frame + 2] >> 2) & 3, 1) << "48 kHz";
    // Clearing both bits sets the code to 0, which is 44.1 kHz; the other bits of the byte are
    // kept.
    d[frame + 2] &= 0xF3; // 44.1 kHz
    WriteBytes(dir / "cd_rate.mpg", d);
    MpegCheckResult r = CheckMpegFile(dir / "cd_rate.mpg", DiscKind::Dvd);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "The audio stream 0xC0 is sampled at 44.1 kHz, but a DVD needs 48 kHz.");
}

} // namespace
