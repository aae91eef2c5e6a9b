// The DVD check on clips the common encoders make (ffmpeg, mpeg2enc with mplex, GStreamer), made
// at test time from detailed noisy sources and kept in the build folder, and on fixtures patched to
// break one rule each.
#include "engines/checks/mpeg_compat.h"
#include "engines/mpgtx/mpgtx.h"
#include "mpeg_probe_support.h"
#include "tests/command_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace engines;
using namespace mpegprobe;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// The clips' folder, kept between runs: a clip already made is not made again.
std::string ClipFolder() {
    // Relative to the working directory, so a run started elsewhere makes its clips again.
    const fs::path dir = fs::current_path() / "dvd_check_clips";
    fs::create_directories(dir);
    return dir.string();
}

// Makes `name` in the clip folder with `commands` (bash, sources.sh sourced, in that folder,
// writing "$out"); true when the clip is there.
bool MakeClip(const std::string& name, const std::string& commands) {
    const std::string dir = ClipFolder();
    // Only a non-empty file counts as made; an empty leftover is built again.
    if (fs::exists(dir + "/" + name) && fs::file_size(dir + "/" + name) > 0) return true;
    // The clip is written to name.part and renamed only at the end, and set -e stops at the first
    // failing step, so a failed build never leaves a file under the final name.
    const std::string script =
        "set -e; source '" PELLAM_SOURCE_DIR "/tests/corpus/sources.sh'; cd '" + dir + "'; out='" +
        name + ".part'; " + commands + "; mv \"$out\" '" + name + "'";
    std::string quoted;
    // Each ' becomes '\'' so the whole script survives inside bash -c '...'; for example cd 'x'
    // turns into cd '\''x'\''.
    for (char ch : script)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    const auto r = testcmd::RunCommand("bash -c '" + quoted + "'", testcmd::Stderr::Captured);
    // The failure is reported here, and the false return lets the caller skip just this clip.
    if (r.status != 0) ADD_FAILURE() << name << ": " << r.output;
    return r.status == 0;
}

// Expected sound: 48 kHz stereo for each codec, with the last field 0 except for LPCM's 16.
const AudioFormat kMp2{AudioCodec::Mpeg, 48000, 2, 0};
const AudioFormat kAc3{AudioCodec::Ac3, 48000, 2, 0};
const AudioFormat kLpcm{AudioCodec::Lpcm, 48000, 2, 16};

// -nostdin keeps ffmpeg from reading the terminal, and -y lets it overwrite a .part left by a
// failed run.
constexpr char kFf[] = "ffmpeg -nostdin -v error -y ";
// A second of source pictures and sound, then ffmpeg with the options that follow.
std::string Pal(const std::string& options) {
    // -f vob writes a program stream, and the options given go before it, so they can override
    // what -target sets.
    return std::string("make_source pal 720 576 25 1; ") + kFf + "-i pal.y4m -i pal.wav " +
           options + " -f vob \"$out\"";
}
std::string Ntsc(const std::string& options) {
    return std::string("make_source ntsc 720 480 30000/1001 1; ") + kFf +
           "-i ntsc.y4m -i ntsc.wav " + options + " -f vob \"$out\"";
}
constexpr char kFilmSource[] = "make_source film 720 480 24000/1001 1; ";
// mpeg2enc's DVD profile, MP2 sound, mplex's DVD format.
std::string MjpegTools(const std::string& encoderOptions) {
    // Video and sound are made into separate files, multiplexed into "$out", then removed, so only
    // "$out" is left for MakeClip to rename.
    return std::string(kFilmSource) + "mpeg2enc -v 0 -f 8 -F 1 " + encoderOptions +
           " -o \"$out.m2v\" < film.y4m; " + kFf +
           "-i film.wav -c:a mp2 -b:a 224k -f mp2 \"$out.mp2\"; "
           "mplex -v 0 -f 8 -o \"$out\" \"$out.m2v\" \"$out.mp2\"; rm \"$out.m2v\" \"$out.mp2\"";
}
// Shared by clips at 352 wide, which a DVD takes, and by Pal() at 720x576, which it refuses.
constexpr char kMpeg1Video[] =
    "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -g 12 -c:a mp2 -b:a 224k ";

// What the check must report for a clip it accepts; pulldown is true only for the mjpegtools film
// clip.
struct Accepted {
    const char* name;
    std::string commands;
    TvSystem tv;
    DisplayAspect aspect;
    std::vector<AudioFormat> audio;
    bool pulldown;
};

struct Refused {
    const char* name;
    std::string commands;
    const char* reason;
};

// Every one of the four is needed, because the case tables mix them.
bool HaveEncoders() {
    for (const char* tool : {"ffmpeg", "mpeg2enc", "mplex", "gst-launch-1.0"})
        if (!testcmd::HasProgram(tool)) return false;
    return true;
}

TEST(DvdCheck, ClipsOfTheCommonEncodersThatSuitADvdAreAcceptedWithTheirFormat) {
    if (!HaveEncoders()) GTEST_SKIP() << "ffmpeg, mjpegtools or GStreamer are not installed";
    const std::string cd = "make_source cd 352 240 30000/1001 1; ";
    const std::string cdPal = "make_source cdpal 352 288 25 1; ";
    // Aspect 3 gives Wide for both mpeg2enc and GStreamer; the film clip is 23.976 frames/s and
    // passes only because -p adds pulldown flags.
    const Accepted cases[] = {
        {"pal_wide_ac3.mpg",
         Pal("-target pal-dvd -aspect 16:9"),
         TvSystem::Pal,
         DisplayAspect::Wide,
         {kAc3},
         false},
        // Square pixels, as ffmpeg writes them without -aspect, play as 4:3.
        {"pal_square_ac3.mpg",
         Pal("-target pal-dvd"),
         TvSystem::Pal,
         DisplayAspect::Standard,
         {kAc3},
         false},
        {"ntsc_mp2_and_ac3.mpg",
         Ntsc("-map 0:v -map 1:a -map 1:a -target ntsc-dvd -aspect 4:3 -c:a:0 mp2 -b:a:0 224k "
              "-c:a:1 ac3"),
         TvSystem::Ntsc,
         DisplayAspect::Standard,
         {kMp2, kAc3},
         false},
        {"pal_lpcm.mpg",
         Pal("-c:v mpeg2video -b:v 5M -maxrate 8M -bufsize 1835k -g 12 -aspect 4:3 -c:a pcm_dvd"),
         TvSystem::Pal,
         DisplayAspect::Standard,
         {kLpcm},
         false},
        {"film_pulldown.mpg",
         MjpegTools("-p -a 3"),
         TvSystem::Ntsc,
         DisplayAspect::Wide,
         {kMp2},
         true},
        {"gstreamer_pal_wide.mpg",
         "make_source pal 720 576 25 1; gst-launch-1.0 -q filesrc location=pal.y4m ! y4mdec ! "
         "videoconvert ! mpeg2enc format=8 aspect=3 ! mpegvideoparse ! mpegpsmux name=m ! "
         "filesink location=\"$out\" filesrc location=pal.wav ! wavparse ! audioconvert ! "
         "twolamemp2enc bitrate=224 ! mpegaudioparse ! m.",
         TvSystem::Pal,
         DisplayAspect::Wide,
         {kMp2},
         false},
        {"mpeg1_352x288.mpg",
         cdPal + kFf + "-i cdpal.y4m -i cdpal.wav " + kMpeg1Video + "-f vob \"$out\"",
         TvSystem::Pal,
         DisplayAspect::Standard,
         {kMp2},
         false},
        // In an MPEG-1 program stream, as a VCD has it, but with DVD sound.
        {"mpeg1_352x240_ps1.mpg",
         cd + kFf + "-i cd.y4m -i cd.wav " + kMpeg1Video + "-f mpeg \"$out\"",
         TvSystem::Ntsc,
         DisplayAspect::Standard,
         {kMp2},
         false},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure was already recorded, and the other clips are still checked.
        if (!MakeClip(c.name, c.commands)) continue;
        const MpegCheckResult r = CheckMpegFile(ClipFolder() + "/" + c.name, DiscKind::Dvd);
        EXPECT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(r.facts.dvd.tv, c.tv);
        EXPECT_EQ(r.facts.dvd.aspect, c.aspect);
        EXPECT_EQ(r.facts.dvd.audio, c.audio);
        EXPECT_EQ(r.facts.pulldown, c.pulldown);
        EXPECT_FALSE(r.facts.pictureBeforeSequence);
        // What the check finds reaches the burner through the checker's record whole.
        _mpgtx_check_param_ record{};
        SetCheckDvdFormat(record, r.facts.dvd);
        const DvdFormat carried = CheckDvdFormat(record);
        EXPECT_EQ(carried.tv, c.tv);
        EXPECT_EQ(carried.aspect, c.aspect);
        EXPECT_EQ(carried.audio, c.audio);
    }
}

TEST(DvdCheck, ClipsOfTheCommonEncodersThatDoNotSuitADvdAreRefusedWithTheReason) {
    if (!HaveEncoders()) GTEST_SKIP() << "ffmpeg, mjpegtools or GStreamer are not installed";
    // Reasons are compared word for word, so any change to a message's wording must be made here
    // as well.
    const Refused cases[] = {
        {"film_no_pulldown.mpg", MjpegTools("-a 2"),
         "The video runs at 23.976 frames/s without pulldown flags, but a DVD needs 25 or 29.97 "
         "frames/s (film only with 3:2 pulldown flags)."},
        {"film_24.mpg",
         std::string(kFilmSource) + kFf +
             "-i film.y4m -i film.wav -r 24 -c:v mpeg2video -b:v 5M -aspect 4:3 -c:a mp2 -ar "
             "48000 -f vob \"$out\"",
         "The video runs at 24 frames/s without pulldown flags, but a DVD needs 25 or 29.97 "
         "frames/s (film only with 3:2 pulldown flags)."},
        {"mpeg1_720x576.mpg", Pal(kMpeg1Video),
         "The video is MPEG-1 at 720x576 and 25 frames/s, but a DVD takes MPEG-1 video only at "
         "352x240 and 29.97 frames/s or 352x288 and 25."},
        {"mpeg1_352x288_fast.mpg",
         std::string("make_source cdpal 352 288 25 1; ") + kFf +
             "-i cdpal.y4m -i cdpal.wav -c:v mpeg1video -b:v 2500k -maxrate 2500k -bufsize "
             "327680 -c:a mp2 -b:a 224k -f vob \"$out\"",
         "The MPEG-1 video bit rate is 2500000 bit/s, but a DVD takes MPEG-1 video of at most "
         "1856000 bit/s."},
        {"ntsc_44k.mpg", Ntsc("-target ntsc-dvd -c:a mp2 -ar 44100 -b:a 224k"),
         "The audio stream 0xC0 is sampled at 44.1 kHz, but a DVD needs 48 kHz."},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        if (!MakeClip(c.name, c.commands)) continue;
        const MpegCheckResult r = CheckMpegFile(ClipFolder() + "/" + c.name, DiscKind::Dvd);
        EXPECT_FALSE(r.ok);
        // The pulldown and rate cases show the check tells film without pulldown apart from 24
        // frames/s.
        EXPECT_EQ(r.reason, c.reason);
    }
}

TEST(DvdCheck, AFileCutAtAPackBoundaryInsideAGroupOfPicturesIsRefused) {
    if (!testcmd::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    // Reuses the first test's clip; with no clip nothing here can be checked, so this stops the
    // test.
    ASSERT_TRUE(MakeClip("pal_wide_ac3.mpg", Pal("-target pal-dvd -aspect 16:9")));
    std::vector<unsigned char> d = ReadBytes(ClipFolder() + "/pal_wide_ac3.mpg");
    // From the pack holding the second picture on: that picture comes before the next
    // sequence header.
    static const unsigned char picture[] = {0, 0, 1, 0};
    auto first = std::search(d.begin(), d.end(), picture, picture + 4);
    ASSERT_NE(first, d.end());
    auto second = std::search(first + 4, d.end(), picture, picture + 4);
    ASSERT_NE(second, d.end());
    // Rounds down to a 2048-byte pack; a second picture at byte 5000 gives a cut at 4096, so the
    // file still starts with a whole pack.
    const std::size_t at = static_cast<std::size_t>(second - d.begin()) / 2048 * 2048;
    // At 0 the cut would keep the whole file, sequence header included.
    ASSERT_GT(at, 0u);
    ScratchDir dir;
    WriteBytes(dir / "cut.mpg",
               std::vector<unsigned char>(d.begin() + static_cast<long>(at), d.end()));
    const MpegCheckResult r = CheckMpegFile(dir / "cut.mpg", DiscKind::Dvd);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.facts.pictureBeforeSequence);
    EXPECT_EQ(r.reason, "The video starts in the middle of a stream: its first picture comes "
                        "before any sequence header.");
}

// Sets the aspect code of every sequence header.
void SetAspectCode(std::vector<unsigned char>& d, int code) {
    // The sequence header start code 00 00 01 B3.
    static const unsigned char header[] = {0, 0, 1, 0xB3};
    for (auto it = std::search(d.begin(), d.end(), header, header + 4); it != d.end();
         it = std::search(it + 4, d.end(), header, header + 4)) {
        // ASSERT in a void function returns at once, so a header cut short by the end of the file
        // is never written past.
        ASSERT_LT(static_cast<std::size_t>(it - d.begin()) + 8, d.size());
        // Byte 7 of a sequence header holds the aspect code in its high four bits and the frame
        // rate code in its low four, which are kept; code 3 turns 0x23 into 0x33.
        it[7] = static_cast<unsigned char>((it[7] & 0x0F) | (code << 4));
    }
}

TEST(DvdCheck, TheSequenceHeadersAspectCodeGivesTheDisplayAspect) {
    // An empty reason means the whole check passed; codes 1 and 2 both play as 4:3.
    const struct {
        int code;
        DisplayAspect aspect;
        const char* reason;
    } cases[] = {
        {1, DisplayAspect::Standard, ""},
        {2, DisplayAspect::Standard, ""},
        {3, DisplayAspect::Wide, ""},
        {4, DisplayAspect::Unknown,
         "The video's display aspect is 2.21:1, but a DVD shows 4:3 or 16:9."},
        {0, DisplayAspect::Unknown,
         "The video's aspect code 0 is not defined, but a DVD needs 4:3 or 16:9."},
    };
    ScratchDir dir;
    // Read once; each case rewrites the code in every sequence header, so no earlier case's code
    // survives into the next.
    std::vector<unsigned char> d = ReadBytes(Fixture("dvd_pal_mpa.mpg"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetAspectCode(d, c.code);
        WriteBytes(dir / "aspect.mpg", d);
        const MpegCheckResult r = CheckMpegFile(dir / "aspect.mpg", DiscKind::Dvd);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.facts.aspectCode, c.code);
        EXPECT_EQ(r.facts.dvd.aspect, c.aspect);
    }
}

} // namespace
