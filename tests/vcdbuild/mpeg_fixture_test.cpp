// The scanner on the committed fixture streams, checked against ffprobe run at test time.
#include "command_output.h"
#include "log_capture.h"
#include "mpeg_pack_builder_support.h"
#include "mpeg_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace mpegtest;

namespace {

// Joins the directory given by PELLAM_FIXTURES with a fixture file name.
std::string Fixture(const std::string& name) {
    return std::string(PELLAM_FIXTURES) + "/" + name;
}

// Output of a shell command; stderr is dropped unless the command redirects it itself.
std::string Shell(const std::string& command) {
    using testcmd::Stderr;
    // A command containing '2>', such as the '2>&1' used further down, routes stderr itself and is
    // left alone; otherwise stderr is dropped, so diagnostics do not mix into the parsed output.
    bool redirects = command.find("2>") != std::string::npos;
    return testcmd::RunCommand(command, redirects ? Stderr::LeftAlone : Stderr::Dropped).output;
}

bool HaveFfprobe() {
    // The output must start with the version banner; anything else, including no output, counts as
    // ffprobe being absent.
    return Shell("ffprobe -version").find("ffprobe version") == 0;
}

// Skips, rather than fails, the current test when ffprobe is absent; it is used as the first
// statement of a test body.
#define REQUIRE_FFPROBE()                                                                          \
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed"

// Splits on line feeds and drops empty lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// key=value lines of ffprobe's default writer without section wrappers.
std::map<std::string, std::string> Fields(const std::string& args, const std::string& path) {
    std::map<std::string, std::string> fields;
    for (const std::string& line :
         Lines(Shell("ffprobe -v error -of default=nw=1 " + args + " '" + path + "'"))) {
        std::size_t eq = line.find('=');
        // The first occurrence of a key wins, so a repeated key cannot overwrite the value of the
        // first stream shown.
        if (eq != std::string::npos && !fields.count(line.substr(0, eq)))
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// CSV rows (no section name) of ffprobe, split at commas.
std::vector<std::vector<std::string>> Rows(const std::string& args, const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line :
         Lines(Shell("ffprobe -v error -of csv=p=0 " + args + " '" + path + "'"))) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        // Cells are split at every comma, with no quoting.
        for (std::string cell; std::getline(in, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Parses ffprobe's "num/den" form, so "25/1" gives 25. A parse failure or a zero denominator
// returns -1, which matches no real frame rate.
double Rational(const std::string& text) {
    double num = 0, den = 1;
    if (std::sscanf(text.c_str(), "%lf/%lf", &num, &den) != 2 || den == 0) return -1;
    return num / den;
}

std::size_t CountBytes(const Bytes& data, const Bytes& pattern) {
    std::size_t n = 0;
    // The search resumes one byte past the start of each match, so overlapping matches are each
    // counted.
    for (auto it = data.begin();
         (it = std::search(it, data.end(), pattern.begin(), pattern.end())) != data.end(); ++it)
        ++n;
    return n;
}

// Three packed-BCD bytes become minutes * 4500 + seconds * 75 + frames, with the top bit of the
// last two bytes masked off; for example, 0x00 0x02 0x10 gives 160. Three 0xFF bytes mean there is
// no offset and give -1. Tests compare the result with pack numbers.
long DecodeScanOffset(const std::uint8_t* f) {
    if (f[0] == 0xFF && f[1] == 0xFF && f[2] == 0xFF) return -1;
    auto bcd = [](std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); };
    return bcd(f[0]) * 4500L + bcd(f[1] & 0x7F) * 75L + bcd(f[2] & 0x7F);
}

struct StreamFixture {
    const char* name;
    std::size_t packSize; // bytes per pack in the file
    bool svcd;            // carries scan offsets in every picture
};

// Fixtures whose packs are shorter than kMpegPackSize are expected to draw an "autopadding
// requires" warning and to read back zero-filled.
const StreamFixture kStreams[] = {
    {"vcd_ntsc.mpg", 2324, false},     {"vcd_film.mpg", 2324, false},
    {"vcd_pal.mpg", 2324, false},      {"svcd_ntsc.mpg", 2324, true},
    {"svcd_pal.mpg", 2324, true},      {"dvd_pal_mpa.mpg", 2048, false},
    {"dvd_ntsc_ac3.mpg", 2048, false}, {"packs_2048.mpg", 2048, false},
};

// Reads every pack in order; the buffers handed out, concatenated.
Bytes ReadAllPacks(CVcdMpegSource& src, bool fixScanInfo,
                   std::vector<MpegPacketInfo>* infos = nullptr) {
    Bytes all;
    std::uint8_t buf[kMpegPackSize];
    for (std::uint32_t i = 0; i < src.GetInfo().packets; ++i) {
        MpegPacketInfo pi;
        // The first failed GetPacket ends the read, so the caller sees a short result instead of
        // an error code.
        if (src.GetPacket(i, buf, &pi, fixScanInfo) != 0) break;
        // A full kMpegPackSize is appended for each pack, including any zero fill after shorter
        // file packs.
        all.insert(all.end(), buf, buf + kMpegPackSize);
        if (infos) infos->push_back(pi);
    }
    return all;
}

} // namespace

TEST(MpegFixture, ScannedFactsAgreeWithFfprobe) {
    REQUIRE_FFPROBE();
    for (const StreamFixture& f : kStreams) {
        SCOPED_TRACE(f.name);
        const std::string path = Fixture(f.name);
        const Bytes data = ReadFile(path);
        ASSERT_FALSE(data.empty());
        CapturedLog cap;
        CVcdMpegSource src(cap, path.c_str());
        // Scan returns 0 on success; on failure, only warnings and above are printed, to keep the
        // failure message short.
        ASSERT_EQ(src.Scan(false, false, f.name), 0) << cap.Dump(VCD_LOG_WARN);
        const MpegStreamInfo& info = src.GetInfo();

        // Video: the stream 0xE0.
        auto v = Fields("-select_streams v:0 -show_streams", path);
        // The video checks apply only when ffprobe's first video stream is stream 0x1E0, which the
        // scanner stores in video[0].
        ASSERT_EQ(v["id"], "0x1e0");
        const MpegVideoInfo& video = info.video[0];
        ASSERT_TRUE(video.seen);
        const MpegVersion version = v["codec_name"] == "mpeg1video"   ? MPEG_VERSION_1
                                    : v["codec_name"] == "mpeg2video" ? MPEG_VERSION_2
                                                                      : MPEG_VERSION_UNKNOWN;
        EXPECT_EQ(info.version, version) << v["codec_name"];
        EXPECT_EQ(std::to_string(video.hsize), v["width"]);
        EXPECT_EQ(std::to_string(video.vsize), v["height"]);
        // The frame rate is compared as a double against ffprobe's rational value.
        EXPECT_NEAR(video.frameRate, Rational(v["r_frame_rate"]), 1e-9) << v["r_frame_rate"];
        // The sequence header's bit rate and buffer size: ffprobe gives them as the stream bit
        // rate for MPEG-1 and in the CPB side data for MPEG-2.
        if (version == MPEG_VERSION_1) {
            EXPECT_EQ(std::to_string(video.bitRate), v["bit_rate"]);
        } else {
            EXPECT_EQ(std::to_string(video.bitRate), v["max_bitrate"]);
            EXPECT_EQ(std::to_string(video.vbvSize), v["buffer_size"]);
        }

        // Audio: MPEG audio on 0xC0; the AC-3 of the DVD fixture is not MPEG audio.
        auto a = Fields("-select_streams a:0 -show_streams", path);
        const MpegAudioInfo& audio = info.audio[0];
        if (a["codec_name"] == "ac3") {
            EXPECT_FALSE(audio.seen);
            EXPECT_FALSE(info.audio[1].seen || info.audio[2].seen);
        } else {
            ASSERT_EQ(a["id"], "0x1c0");
            ASSERT_TRUE(audio.seen);
            const std::map<std::string, std::uint32_t> layers = {
                {"mp1", 1}, {"mp2", 2}, {"mp3", 3}};
            ASSERT_TRUE(layers.count(a["codec_name"])) << a["codec_name"];
            EXPECT_EQ(audio.layer, layers.at(a["codec_name"]));
            EXPECT_EQ(std::to_string(audio.samplingRate), a["sample_rate"]);
            // The scanner's audio bitRate is divided by 1024 and multiplied by 1000 before the
            // compare; for example, 229376 becomes 224000. The integer division drops any
            // remainder.
            EXPECT_EQ(std::to_string(audio.bitRate / 1024 * 1000), a["bit_rate"]);
            if (a["channels"] == "1") {
                EXPECT_EQ(audio.mode, MPEG_AUDIO_SINGLE_CHANNEL);
            } else {
                // Any two-channel ffprobe stream is accepted as one of the three two-channel
                // modes.
                EXPECT_TRUE(audio.mode == MPEG_AUDIO_STEREO ||
                            audio.mode == MPEG_AUDIO_JOINT_STEREO ||
                            audio.mode == MPEG_AUDIO_DUAL_CHANNEL)
                    << audio.mode;
            }
        }

        // A fixture must hold whole packs, and the scanner must count every one of them.
        EXPECT_EQ(data.size() % f.packSize, 0u);
        EXPECT_EQ(info.packets, data.size() / f.packSize);

        // Access points: one per I-picture, in the pack where ffprobe finds the picture's
        // packet, at the picture's PTS.
        constexpr std::uint32_t kUnknownPack = ~0u;
        std::vector<std::pair<std::uint32_t, double>> iFrames;
        // The cells are read as pts_time, pkt_pos, pict_type. A byte position becomes a pack index
        // by dividing by the fixture's pack size; for example, 4648 with 2324-byte packs is pack
        // 2.
        for (const auto& row :
             Rows("-select_streams v:0 -show_entries frame=pict_type,pts_time,pkt_pos", path))
            if (row.size() >= 3 && row[2] == "I")
                iFrames.push_back(
                    {row[1] == "N/A" ? kUnknownPack
                                     : static_cast<std::uint32_t>(std::stoll(row[1]) / f.packSize),
                     std::stod(row[0])});
        const std::vector<ApsEntry>& aps = video.apsList;
        ASSERT_EQ(aps.size(), iFrames.size());
        for (std::size_t i = 0; i < aps.size(); ++i) {
            // ffprobe leaves the position out for a picture that does not start its PES
            // packet. Such a pack's time stamp belongs to the picture before it, which the
            // access point takes as its time: one frame early.
            const double tolerance =
                iFrames[i].first == kUnknownPack ? 1.0 / video.frameRate + 2e-6 : 2e-6;
            if (iFrames[i].first != kUnknownPack) {
                EXPECT_EQ(aps[i].packetNo, iFrames[i].first) << i;
            }
            // Access-point timestamps are relative to minPts, so minPts is added back to compare
            // with ffprobe's absolute PTS.
            EXPECT_NEAR(aps[i].timestamp + info.minPts, iFrames[i].second, tolerance) << i;
        }

        // PTS range over all PES packets as the demuxer reads them, without frame parsing or
        // interpolation.
        double lo = 1e30, hi = -1e30;
        // noparse and nofillin keep the PTS exactly as demuxed; packets without a PTS are skipped.
        for (const auto& row :
             Rows("-fflags +noparse+nofillin -show_entries packet=pts_time", path)) {
            if (row.empty() || row[0] == "N/A") continue;
            lo = std::min(lo, std::stod(row[0]));
            hi = std::max(hi, std::stod(row[0]));
        }
        ASSERT_TRUE(info.seenPts);
        EXPECT_NEAR(info.minPts, lo, 2e-6);
        EXPECT_NEAR(info.maxPts, hi, 2e-6);
        // The tolerance is doubled because both ends of the range carry error.
        EXPECT_NEAR(info.playingTime, hi - lo, 4e-6);

        // Scan information: a plain byte search, and ffprobe's picture count.
        const std::size_t tags = CountBytes(data, {0, 0, 1, 0xB2, 0x10, 0x0E});
        EXPECT_EQ(info.scanData, tags);
        if (f.svcd) {
            auto count = Fields("-select_streams v:0 -count_frames -show_entries "
                                "stream=nb_read_frames",
                                path);
            // In the SVCD fixtures every picture carries a tag, so the count must equal ffprobe's
            // decoded frame count.
            EXPECT_EQ(std::to_string(info.scanData), count["nb_read_frames"]);
            EXPECT_GT(info.scanData, 0u);
        }
        // The "no scan information" warning is expected only for MPEG-2 without any tag, and never
        // for MPEG-1.
        EXPECT_EQ(cap.Has(VCD_LOG_WARN, "mpeg stream contained no scan information (user data)."),
                  version == MPEG_VERSION_2 && tags == 0);
        EXPECT_EQ(cap.Has(VCD_LOG_WARN, "autopadding requires"), f.packSize != kMpegPackSize);
    }
}

TEST(MpegFixture, PacksReadBackAsTheFileBytes) {
    for (const StreamFixture& f : kStreams) {
        SCOPED_TRACE(f.name);
        const std::string path = Fixture(f.name);
        const Bytes data = ReadFile(path);
        CapturedLog cap;
        CVcdMpegSource src(cap, path.c_str());
        ASSERT_EQ(src.Scan(false, false, f.name), 0);
        Bytes expected;
        // Each file pack is copied and padded with zeros to kMpegPackSize; std::min allows a short
        // final pack.
        for (std::size_t pos = 0; pos < data.size(); pos += f.packSize) {
            std::size_t n = std::min(f.packSize, data.size() - pos);
            expected.insert(expected.end(), data.begin() + pos, data.begin() + pos + n);
            expected.insert(expected.end(), kMpegPackSize - n, 0);
        }
        Bytes got = ReadAllPacks(src, false);
        EXPECT_TRUE(got == expected) << got.size() << " vs " << expected.size();
        // Packs are read in order, so no "rewinding" warning may appear.
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, "rewinding"), 0);
        EXPECT_EQ(cap.Count(VCD_LOG_ERROR, ""), 0) << cap.Dump(VCD_LOG_ERROR);
    }
}

TEST(MpegFixture, RewrittenScanOffsetsPointAtAccessPoints) {
    for (const char* name : {"svcd_ntsc.mpg", "svcd_pal.mpg"}) {
        SCOPED_TRACE(name);
        const std::string path = Fixture(name);
        CapturedLog cap;
        CVcdMpegSource src(cap, path.c_str());
        // The second Scan flag is true here, and GetPacket below is asked to rewrite the scan
        // tags.
        ASSERT_EQ(src.Scan(false, true, name), 0);
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, "mpeg user scan data"), 0);
        std::set<long> aps;
        for (const ApsEntry& e : src.GetInfo().video[0].apsList)
            aps.insert(e.packetNo);
        // At least two access points are needed so that packs both between and outside them occur.
        ASSERT_GE(aps.size(), 2u);

        std::vector<MpegPacketInfo> infos;
        Bytes all = ReadAllPacks(src, true, &infos);
        ASSERT_EQ(infos.size(), src.GetInfo().packets);
        std::size_t rewritten = 0;
        for (std::size_t i = 0; i < infos.size(); ++i) {
            if (!infos[i].HasScanInfo()) continue;
            SCOPED_TRACE(i);
            const MpegPacketInfo& pi = infos[i];
            ASSERT_GE(pi.scanInfoCount, 1);
            // The last record offset equals scanInfo, which is used as the reference tag.
            EXPECT_EQ(pi.scanInfoOffsets[pi.scanInfoCount - 1], pi.scanInfo);
            rewritten += pi.scanInfoCount;
            // Every record of the pack carries the same offsets.
            const std::uint8_t* tag = &all[i * kMpegPackSize + pi.scanInfo];
            for (int r = 0; r < pi.scanInfoCount; ++r)
                EXPECT_EQ(std::memcmp(&all[i * kMpegPackSize + pi.scanInfoOffsets[r]], tag, 14), 0);
            // The tag's first two bytes are the same 0x10 0x0E that the byte search in the first
            // test looks for.
            ASSERT_EQ(tag[0], 0x10);
            ASSERT_EQ(tag[1], 0x0E);
            // The 14-byte tag holds four three-byte offsets, at 2, 5, 8 and 11: previous, next,
            // backward and forward.
            long previous = DecodeScanOffset(tag + 2), next = DecodeScanOffset(tag + 5);
            long backward = DecodeScanOffset(tag + 8), forward = DecodeScanOffset(tag + 11);
            const long pack = static_cast<long>(i);
            const bool apsBefore = *aps.begin()<pack, apsAfter = *aps.rbegin()> pack;
            // previous and next are absent exactly when no access point lies on that side of the
            // pack.
            EXPECT_EQ(previous == -1, !apsBefore);
            EXPECT_EQ(next == -1, !apsAfter);
            if (previous != -1) {
                EXPECT_TRUE(aps.count(previous) && previous < pack) << previous;
            }
            if (next != -1) {
                EXPECT_TRUE(aps.count(next) && next > pack) << next;
            }
            // backward and forward fall back to the pack itself when no access point lies on that
            // side.
            EXPECT_TRUE(backward == pack || (aps.count(backward) && backward < pack)) << backward;
            EXPECT_TRUE(forward == pack || (aps.count(forward) && forward > pack)) << forward;
            // These streams are far shorter than 10 s: the farthest access points are reached.
            EXPECT_EQ(backward, apsBefore ? *aps.begin() : pack);
            EXPECT_EQ(forward, apsAfter ? *aps.rbegin() : pack);
        }
        // Every tag counted by the scanner must have been rewritten exactly once.
        EXPECT_EQ(rewritten, src.GetInfo().scanData);

        // The rewritten stream still reads cleanly.
        if (HaveFfprobe()) {
            TempFile out(all, name);
            // '2>&1 >/dev/null' sends stderr to the captured output and discards stdout, so any
            // ffprobe complaint about the rewritten stream makes the output non-empty.
            EXPECT_EQ(Shell("ffprobe -v error -show_streams -show_format '" + out.path() +
                            "' 2>&1 "
                            ">/dev/null"),
                      "");
            auto count = Fields("-select_streams v:0 -count_frames -show_entries "
                                "stream=nb_read_frames",
                                out.path());
            // ffprobe must still decode one frame per rewritten tag.
            EXPECT_EQ(count["nb_read_frames"], std::to_string(rewritten));
        }
    }
}

TEST(MpegFixture, InvalidStreamsAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> warnings; // in this order, each a full line
    };
    const Case cases[] = {
        {"elementary.m1v",
         {"mpeg scan: pack header code (0x000001ba) expected, but 0x000001b3 found (buflen = "
          "2324)\n",
          "...this looks like a elementary video stream but a multiplexed program stream was "
          "required.\n"}},
        {"riff.mpg",
         {"mpeg scan: pack header code (0x000001ba) expected, but 0x52494646 found (buflen = "
          "2324)\n",
          "...this looks like a RIFF header but a plain multiplexed program stream was "
          "required.\n"}},
        {"not_mpeg.bin", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        CVcdMpegSource src(cap, Fixture(c.name).c_str());
        // An invalid stream makes Scan return 1, not 0, and yields no packets.
        EXPECT_EQ(src.Scan(false, false, c.name), 1);
        std::vector<std::string> warnings;
        for (const LoggedLine& l : cap.lines())
            if (l.level == VCD_LOG_WARN) warnings.push_back(l.text);
        if (c.warnings.empty()) {
            ASSERT_EQ(warnings.size(), 1u) << cap.Dump();
            // rfind with position 0 checks that the text starts with the prefix.
            EXPECT_EQ(warnings[0].rfind("mpeg scan: pack header code (0x000001ba) expected", 0),
                      0u);
            // For this fixture the reported buffer length is 47, while the other two report 2324.
            EXPECT_NE(warnings[0].find("(buflen = 47)"), std::string::npos);
        } else {
            EXPECT_EQ(warnings, c.warnings);
        }
        EXPECT_EQ(cap.Count(VCD_LOG_ERROR, ""), 1);
        EXPECT_TRUE(
            cap.Has(VCD_LOG_ERROR, "input mpeg stream has been deemed invalid -- aborting\n"));
        EXPECT_EQ(src.GetInfo().packets, 0u);
    }
}

TEST(MpegFixture, EmptyAndZeroFiles) {
    {
        // Progress reporting is enabled, so scan progress blocks are recorded even for an empty
        // file.
        CapturedLog cap(VCD_LOG_DEBUG, true);
        CVcdMpegSource src(cap, Fixture("empty.mpg").c_str());
        EXPECT_EQ(src.Scan(false, false, "empty"), 0);
        EXPECT_EQ(src.GetInfo().packets, 0u);
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0);
        ASSERT_FALSE(cap.window().scanBlocks.empty());
        for (const ScanBlock& b : cap.window().scanBlocks) {
            const std::int32_t percent = b.percent; // packed field: no reference to it
            EXPECT_EQ(percent, 0);
        }
        std::uint8_t buf[kMpegPackSize];
        // With no packets, reading pack 0 fails with -1; no info pointer is needed.
        EXPECT_EQ(src.GetPacket(0, buf, nullptr, false), -1);
    }
    {
        CapturedLog cap;
        CVcdMpegSource src(cap, Fixture("zeros.mpg").c_str());
        EXPECT_EQ(src.Scan(false, false, "zeros"), 0);
        const MpegStreamInfo& info = src.GetInfo();
        // A file of only zeros still yields three packs, with no version, no PTS and no warning.
        EXPECT_EQ(info.packets, 3u);
        EXPECT_EQ(info.version, MPEG_VERSION_UNKNOWN);
        EXPECT_FALSE(info.seenPts);
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0);
        std::uint8_t buf[kMpegPackSize];
        for (std::uint32_t i = 0; i < 3; ++i) {
            MpegPacketInfo pi;
            ASSERT_EQ(src.GetPacket(i, buf, &pi, false), 0);
            EXPECT_EQ(GetPacketType(pi), MPEG_PACKET_ZERO);
        }
    }
}

TEST(MpegFixture, TruncatedStreamKeepsTheEarlierPacks) {
    const std::string path = Fixture("truncated.mpg");
    const Bytes data = ReadFile(path);
    const std::size_t whole = data.size() / kMpegPackSize;
    // The fixture must end in a partial pack for this test to mean anything.
    ASSERT_NE(data.size() % kMpegPackSize, 0u);
    CapturedLog cap;
    CVcdMpegSource src(cap, path.c_str());
    ASSERT_EQ(src.Scan(false, false, "truncated"), 0);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "packet length beyond buffer (pos = ")) << cap.Dump();
    char bad[160];
    // The expected warning is built from the file size. For example, three whole packs and 100
    // extra bytes give packet #3, offset 3 * kMpegPackSize and 100 remaining bytes.
    std::snprintf(bad, sizeof bad,
                  "bad packet at packet #%d (stream byte offset %d) -- remaining %d bytes of "
                  "stream will be ignored\n",
                  static_cast<int>(whole), static_cast<int>(whole * kMpegPackSize),
                  static_cast<int>(data.size() - whole * kMpegPackSize));
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, bad)) << cap.Dump(VCD_LOG_WARN);
    EXPECT_EQ(src.GetInfo().packets, whole);
    Bytes got = ReadAllPacks(src, false);
    // Reading back yields exactly the whole packs, with the trailing partial bytes dropped.
    EXPECT_TRUE(got == Bytes(data.begin(), data.begin() + whole * kMpegPackSize));
}

TEST(MpegFixture, AccessPointOutOfOrder) {
    REQUIRE_FFPROBE();
    const std::string path = Fixture("aps_out_of_order.mpg");
    CapturedLog cap;
    CVcdMpegSource src(cap, path.c_str());
    ASSERT_EQ(src.Scan(false, false, "aps"), 0);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "APS' pts seems out of order (actual pts "), 1)
        << cap.Dump(VCD_LOG_WARN);
    std::size_t iFrames = 0;
    for (const auto& row : Rows("-select_streams v:0 -show_entries frame=pict_type", path))
        iFrames += !row.empty() && row[0] == "I";
    // The out-of-order I-picture is left out of apsList, so the list holds one entry fewer than
    // ffprobe's I-frames.
    EXPECT_EQ(src.GetInfo().video[0].apsList.size() + 1, iFrames);
}

TEST(MpegFixture, SubtitleChannels) {
    CapturedLog cap;
    CVcdMpegSource src(cap, Fixture("ogt.mpg").c_str());
    ASSERT_EQ(src.Scan(false, false, "ogt"), 0);
    const bool expected[4] = {true, true, false, false};
    // The flags record that channels 0 and 1 were seen and channels 2 and 3 were not.
    EXPECT_EQ(std::memcmp(src.GetInfo().ogt, expected, sizeof expected), 0);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "OGT channel out of range 5\n"), 1) << cap.Dump(VCD_LOG_WARN);
    std::map<MpegPacketType, int> types;
    std::uint8_t buf[kMpegPackSize];
    for (std::uint32_t i = 0; i < src.GetInfo().packets; ++i) {
        MpegPacketInfo pi;
        ASSERT_EQ(src.GetPacket(i, buf, &pi, false), 0);
        ++types[GetPacketType(pi)];
    }
    // Channels 0, 1, 0, 1; the pack of channel 5 counts by its padding only.
    EXPECT_EQ(types[MPEG_PACKET_OGT], 4);
}

TEST(MpegFixture, TwoVideoStreams) {
    REQUIRE_FFPROBE();
    const std::string path = Fixture("two_video.mpg");
    CapturedLog cap;
    CVcdMpegSource src(cap, path.c_str());
    ASSERT_EQ(src.Scan(false, false, "two"), 0);
    const MpegStreamInfo& info = src.GetInfo();
    EXPECT_TRUE(info.video[0].seen);
    EXPECT_TRUE(info.video[1].seen);
    EXPECT_FALSE(info.video[2].seen);
    // The earliest PTS, 0.5, becomes the zero point for all timestamps and is logged at debug
    // level.
    EXPECT_DOUBLE_EQ(info.minPts, 0.5);
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "pts start offset 0.500000 (max pts = "));
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        std::size_t iFrames = 0;
        for (const auto& row : Rows(
                 "-select_streams v:" + std::to_string(s) + " -show_entries frame=pict_type", path))
            iFrames += !row.empty() && row[0] == "I";
        EXPECT_EQ(info.video[s].apsList.size(), iFrames);
    }
    EXPECT_EQ(info.video[1].apsList.size(), 1u) << "the still";
    // The first access point of video[0] sits at minPts, so its relative timestamp is exactly 0.
    EXPECT_EQ(info.video[0].apsList.front().timestamp, 0.0);
}
