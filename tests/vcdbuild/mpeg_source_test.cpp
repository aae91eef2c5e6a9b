/*
 * Tests CVcdMpegSource, which scans an MPEG program stream file once and then hands out its packs
 * one at a time. Each test builds a stream pack by pack with the mpegtest helpers, writes it to a
 * TempFile and routes the source's log into a CapturedLog. The tests then check the facts Scan
 * collects, the exact log lines, and the bytes and flags GetPacket returns. Scan must come before
 * GetPacket. Reading a pack number lower than the last one read makes the source rewind. With its
 * last flag set, GetPacket rewrites the scan-offset fields in the user data.
 */
#include "log_capture.h"
#include "mpeg_pack_builder_support.h"
#include "mpeg_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

using namespace mpegtest;

namespace {

// Version 2 selects the MPEG-2 pack header; any other value falls back to the MPEG-1 one.
Bytes Header(int version) {
    return version == 2 ? PackHeaderV2() : PackHeaderV1();
}

// Builds one pack: a pack header, then a video PES (stream id 0xE0) carrying es, zero-padded to
// size; a nullopt pts leaves the PES without a timestamp.
Bytes VideoPack(int version, std::optional<double> pts, const Bytes& es,
                std::size_t size = kMpegPackSize) {
    return PadTo(Concat({Header(version), Pes(0xE0, version, pts, es)}), size);
}

// Same layout as VideoPack but with stream id 0xC0; the payload is always the same fixed audio
// frame header, which the first test expects to read as 44100 Hz.
Bytes AudioPack(int version, std::optional<double> pts, std::size_t size = kMpegPackSize) {
    return PadTo(Concat({Header(version), Pes(0xC0, version, pts, AudioFrameHeader(2, 11, 0, 0))}),
                 size);
}

// A pack holding only its header, padded to size; the source classifies it as MPEG_PACKET_EMPTY.
Bytes EmptyPack(int version, std::size_t size = kMpegPackSize) {
    return PadTo(Header(version), size);
}

// Concatenates whole packs into one stream image, in order, without any alignment of its own.
Bytes Join(const std::vector<Bytes>& packs) {
    Bytes out;
    for (const Bytes& p : packs)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Built once on first use and shared by every test: a sequence header, a GOP header and a picture
// header of type 1, the combination the strict access-point mode accepts.
const Bytes& Sgi() {
    static const Bytes es = Concat({SequenceHeader(352, 240, 1, 4), GopHeader(), PictureHeader(1)});
    return es;
}

// Decodes a scan offset field back to a pack number; -1 for FF FF FF, -2 when malformed.
long DecodeScanOffset(const std::uint8_t* f) {
    // Three 0xFF bytes mean "no such access point" and are checked before the marker bits, because
    // 0xFF also has its top bit set.
    if (f[0] == 0xFF && f[1] == 0xFF && f[2] == 0xFF) return -1;
    // The second and third bytes must carry their top bit, so an all-zero field yields -2.
    if (!(f[1] & 0x80) || !(f[2] & 0x80)) return -2;
    // Each byte holds two decimal digits, high nibble first; 0x12 decodes to 12.
    auto bcd = [](std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); };
    // The first field counts 4500 packs, the second 75 and the third 1, with the marker bit
    // stripped first; for example, 00 80 81 decodes to 0 * 4500 + 0 * 75 + 1 = pack 1.
    return bcd(f[0]) * 4500L + bcd(f[1] & 0x7F) * 75L + bcd(f[2] & 0x7F);
}

} // namespace

// Access points land at packs 0, 4 and 6: pack 0 has the sequence header, pack 4 has a GOP with a
// type-1 picture, and pack 6 has a type-1 picture with no GOP. Pack 2's type-2 picture does not
// count, so non-strict mode accepts any type-1 picture.
TEST(MpegSource, AlignedStreamFactsAndRelativeTimes) {
    // First PTS 0.5 s: times of access points and packs come out relative to it.
    std::vector<Bytes> packs = {
        PadTo(Concat({PackHeaderV1(), SystemHeader({0xE0, 0xC0}), Pes(0xE0, 1, 0.5, Sgi())}),
              kMpegPackSize),
        AudioPack(1, 0.6),
        VideoPack(1, 0.7, PictureHeader(2)),
        VideoPack(1, std::nullopt, Bytes(100, 0x42)),
        VideoPack(1, 1.5, Concat({GopHeader(), PictureHeader(1)})),
        EmptyPack(1),
        VideoPack(1, 2.5, Concat({PictureHeader(1)})),
        AudioPack(1, 3.0),
    };
    // The TempFile must outlive src, since GetPacket reads the file again after Scan.
    TempFile file(Join(packs));
    CapturedLog cap;
    // The source logs through cap, so every message below is visible to the assertions.
    CVcdMpegSource src(cap, file.path().c_str());
    // scanned() reports whether Scan has run; it is false right after construction.
    EXPECT_FALSE(src.scanned());
    // Arguments are strict access points, scan-offset rewriting and the item id that progress
    // reports carry; zero means success.
    ASSERT_EQ(src.Scan(false, false, "seq-1"), 0) << cap.Dump();
    EXPECT_TRUE(src.scanned());
    // Scan leaves the file closed; GetPacket below still succeeds, so reading does not depend on
    // the scan's handle.
    EXPECT_FALSE(src.isOpen());
    const MpegStreamInfo& info = src.GetInfo();
    // Every pack is counted, including the one with no PTS and the empty one.
    EXPECT_EQ(info.packets, packs.size());
    EXPECT_EQ(info.version, MPEG_VERSION_1);
    EXPECT_EQ(info.muxRate, 3528u * 400);
    EXPECT_TRUE(info.video[0].seen);
    EXPECT_EQ(GetNorm(info.video[0]), MPEG_NORM_NTSC);
    EXPECT_TRUE(info.audio[0].seen);
    EXPECT_EQ(info.audio[0].samplingRate, 44100u);
    // minPts and maxPts are absolute, taken from the first and last PTS in the file (0.5 and 3.0),
    // while playingTime is their difference, 2.5.
    EXPECT_DOUBLE_EQ(info.minPts, 0.5);
    EXPECT_DOUBLE_EQ(info.maxPts, 3.0);
    EXPECT_DOUBLE_EQ(info.playingTime, 2.5);
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "pts start offset 0.500000 (max pts = 3.000000)\n"));
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "playing time 2.500000\n"));
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0) << cap.Dump(VCD_LOG_WARN);

    // Only stream 0 is checked; there is a single video stream here.
    const std::vector<ApsEntry>& aps = info.video[0].apsList;
    ASSERT_EQ(aps.size(), 3u);
    // Timestamps are relative to minPts: pack 4 with PTS 1.5 becomes 1.0, and pack 6 with PTS 2.5
    // becomes 2.0.
    const std::uint32_t packNos[] = {0, 4, 6};
    const double times[] = {0.0, 1.0, 2.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(aps[i].packetNo, packNos[i]);
        EXPECT_DOUBLE_EQ(aps[i].timestamp, times[i]);
    }

    // Read back in order: the file's bytes and the flags of each pack.
    std::uint8_t buf[kMpegPackSize];
    // Reading strictly forward must never log a rewind.
    for (std::uint32_t i = 0; i < packs.size(); ++i) {
        MpegPacketInfo pi;
        // The last argument is false, so the bytes must equal the file exactly.
        ASSERT_EQ(src.GetPacket(i, buf, &pi, false), 0);
        EXPECT_EQ(std::memcmp(buf, packs[i].data(), kMpegPackSize), 0) << i;
        // readPacketNo is the number of the next pack the source would read, one past the last
        // pack returned.
        EXPECT_EQ(src.readPacketNo(), i + 1);
        EXPECT_EQ(src.readPosition(), static_cast<std::int64_t>((i + 1) * kMpegPackSize));
        // Pack 2 carries PTS 0.7, which GetPacket reports relative to the first PTS as 0.2.
        if (i == 2) {
            EXPECT_EQ(GetPacketType(pi), MPEG_PACKET_VIDEO);
            // Unlike GetInfo's minPts and maxPts, the per-pack pts is relative.
            EXPECT_DOUBLE_EQ(pi.pts, 0.2);
        }
        if (i == 3) {
            EXPECT_FALSE(pi.hasPts);
        }
        if (i == 5) {
            EXPECT_EQ(GetPacketType(pi), MPEG_PACKET_EMPTY);
        }
        if (i == 7) {
            EXPECT_EQ(GetPacketType(pi), MPEG_PACKET_AUDIO);
        }
    }
    // Checked after the loop: sequential reads from pack 0 upward need no rewind.
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "rewinding"), 0);

    cap.Clear();
    // A second Scan on the same source succeeds without reading the file again, logging only a
    // debug line.
    EXPECT_EQ(src.Scan(false, false, "seq-1"), 0);
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "already scanned... not rescanning\n"));
}

// Packs 1 and 2 hold a type-1 picture without a sequence header. Non-strict mode accepts both as
// access points, while strict mode keeps only packs 0 and 3, which contain Sgi().
TEST(MpegSource, StrictAccessPointsKeepOnlySequenceStarts) {
    std::vector<Bytes> packs = {
        VideoPack(1, 1.0, Sgi()),
        VideoPack(1, 1.5, PictureHeader(1)),
        VideoPack(1, 2.0, Concat({GopHeader(), PictureHeader(1)})),
        VideoPack(1, 2.5, Concat({PictureHeader(2), Sgi()})),
    };
    TempFile file(Join(packs));
    // A fresh source is created for each mode, because Scan runs only once per source.
    for (bool strict : {false, true}) {
        CapturedLog cap;
        CVcdMpegSource src(cap, file.path().c_str());
        ASSERT_EQ(src.Scan(strict, false, "x"), 0);
        std::vector<std::uint32_t> got;
        for (const ApsEntry& e : src.GetInfo().video[0].apsList)
            got.push_back(e.packetNo);
        // Pack 3 counts even though its sequence header follows another picture in the same pack.
        EXPECT_EQ(got, strict ? std::vector<std::uint32_t>({0, 3})
                              : std::vector<std::uint32_t>({0, 1, 2, 3}));
    }
}

// Each 2048-byte pack is padded up to kMpegPackSize as it is read. The expected 276 zero bytes per
// pack put kMpegPackSize at 2324, and 4 unaligned packs × 276 bytes gives the logged 1104 bytes.
TEST(MpegSource, PacksOf2048BytesArePaddedOnTheFly) {
    std::vector<Bytes> packs = {VideoPack(2, 1.0, Sgi(), 2048), AudioPack(2, 1.0, 2048),
                                EmptyPack(2, 2048), VideoPack(2, 1.2, PictureHeader(2), 2048),
                                AudioPack(2, 1.1, 2048)};
    Bytes data = Join(packs);
    TempFile file(data);
    CapturedLog cap;
    CVcdMpegSource src(cap, file.path().c_str());
    ASSERT_EQ(src.Scan(false, false, "x"), 0);
    // All five packs are counted, even though the file is 5 × 2048 bytes rather than a multiple of
    // kMpegPackSize.
    EXPECT_EQ(src.GetInfo().packets, 5u);
    // The last pack fills its shorter read exactly.
    EXPECT_EQ(cap.Count(VCD_LOG_WARN,
                        "mpeg stream will be padded on the fly -- hope that's ok for you!\n"),
              1);
    // Only four of the five packs count as unaligned, as the existing note above explains for the
    // last one.
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "autopadding requires to insert additional 1104 zero bytes "
                                      "into MPEG stream (due to 4 unaligned packets of 5 total)\n"))
        << cap.Dump(VCD_LOG_WARN);
    // These MPEG-2 packs carry no scan user data, so this warning is expected here as well.
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "mpeg stream contained no scan information (user data).\n"));

    std::uint8_t buf[kMpegPackSize];
    for (std::uint32_t i = 0; i < 5; ++i) {
        std::memset(buf, 0xEE, sizeof buf);
        ASSERT_EQ(src.GetPacket(i, buf, nullptr, false), 0);
        EXPECT_EQ(std::memcmp(buf, packs[i].data(), 2048), 0) << i;
        // The 0xEE fill shows that GetPacket itself writes the zero padding and does not leave the
        // buffer as it was.
        EXPECT_EQ(std::count(buf + 2048, buf + kMpegPackSize, 0), 276) << i;
        // The read position advances by 2048 per pack, the true size in the file, not by the
        // padded size.
        EXPECT_EQ(src.readPosition(), static_cast<std::int64_t>((i + 1) * 2048));
    }
}

TEST(MpegSource, NoScanInformationWarningOnlyForMpeg2) {
    // Four three-byte offset fields, decoding as -1, 1, 0 and 1 with DecodeScanOffset.
    const std::uint8_t offsets[12] = {0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x81,
                                      0x00, 0x80, 0x80, 0x00, 0x80, 0x81};
    struct Case {
        const char* name;
        std::vector<Bytes> packs;
        bool warning;
        std::uint32_t scanData;
    };
    // The warning depends on two things: the stream must be MPEG-2, and it must lack scan user
    // data. scanData counts the packs that carry that user data, so it is 2 in the last case.
    const Case cases[] = {
        {"mpeg1", {VideoPack(1, 1.0, Sgi())}, false, 0},
        {"mpeg2 without", {VideoPack(2, 1.0, Sgi())}, true, 0},
        {"mpeg2 with",
         {VideoPack(2, 1.0, Concat({Sgi(), ScanInfoUserData(offsets)})),
          VideoPack(2, 1.1, Concat({PictureHeader(2), ScanInfoUserData(offsets)}))},
         false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(Join(c.packs));
        CapturedLog cap;
        CVcdMpegSource src(cap, file.path().c_str());
        ASSERT_EQ(src.Scan(false, false, "x"), 0);
        EXPECT_EQ(cap.Has(VCD_LOG_WARN, "mpeg stream contained no scan information (user data).\n"),
                  c.warning);
        // scanData stays 0 both for MPEG-1 and for MPEG-2 without user data.
        EXPECT_EQ(src.GetInfo().scanData, c.scanData);
        // Besides the optional scan-information warning, no other warning may appear.
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), c.warning ? 1 : 0) << cap.Dump();
    }
}

// Access points at packs 2, 10, 20 and 28 (0, 5, 11 and 30 s after the first PTS); packs with
// scan information at 1 (before any access point, no PTS), 2, 12, 25 (no PTS) and 29.
class MpegScanRewrite : public ::testing::Test {
  protected:
    // Pack 0 is audio with PTS 1.0, so it sets the time origin: the video access points at PTS 1,
    // 6, 12 and 31 fall at 0, 5, 11 and 30 s. Every position not listed in special is an empty
    // pack, giving 31 packs in all.
    void SetUp() override {
        // Without the top bits, DecodeScanOffset yields -2 for each field, so only a rewrite can
        // make them valid.
        const std::uint8_t junk[12] = {}; // every field without its top bits
        Bytes scan = ScanInfoUserData(junk);
        // Pack 20 counts as an access point because of its type-1 picture; it has no sequence
        // header, which is why the rewrite tests scan in non-strict mode.
        std::map<int, Bytes> special = {
            {0, AudioPack(2, 1.0)},
            {1, VideoPack(2, std::nullopt, Concat({PictureHeader(2), scan}))},
            {2, VideoPack(2, 1.0, Concat({Sgi(), scan}))},
            {10, VideoPack(2, 6.0, Sgi())},
            {12, VideoPack(2, 7.0, Concat({PictureHeader(3), scan}))},
            {20, VideoPack(2, 12.0, Concat({GopHeader(), PictureHeader(1)}))},
            {25, VideoPack(2, std::nullopt, Concat({PictureHeader(2), scan}))},
            {28, VideoPack(2, 31.0, Sgi())},
            {29, VideoPack(2, 32.0, Concat({PictureHeader(2), scan}))},
        };
        // The file is kept behind a unique_ptr because it can only be created after packs is
        // filled.
        for (int i = 0; i < 31; ++i)
            packs.push_back(special.count(i) ? special[i] : EmptyPack(2));
        file = std::make_unique<TempFile>(Join(packs));
    }

    std::vector<Bytes> packs;
    std::unique_ptr<TempFile> file;
};

// Scanning with rewriting enabled must not warn about the junk fields, since they will be
// replaced.
TEST_F(MpegScanRewrite, OffsetsPointAtTheAccessPoints) {
    CapturedLog cap;
    CVcdMpegSource src(cap, file->path().c_str());
    // The second flag enables the rewrite; non-strict mode keeps pack 20 as an access point.
    ASSERT_EQ(src.Scan(false, true, "x"), 0);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0) << cap.Dump(VCD_LOG_WARN);
    // Five packs carry scan user data: 1, 2, 12, 25 and 29.
    EXPECT_EQ(src.GetInfo().scanData, 5u);

    struct Case {
        std::uint32_t pack;
        long previous, next, backward, forward; // -1: FF FF FF
    };
    // The backward field takes the earliest access point no more than 10 s before the pack, and
    // falls back to the pack itself. For pack 12 (6 s) that is pack 2 at 0 s rather than pack 10
    // at 5 s; for pack 25, pack 20 is 11.875 s back, so the pack points to itself.
    const Case cases[] = {
        // No access point before pack 1: its time is that of the first one (0 s).
        {1, -1, 2, 1, 10},
        {2, -1, 10, 2, 10},
        {12, 10, 20, 2, 20},
        // Interpolated between packs 20 and 28: 22.875 s, nothing before it within 10 s.
        {25, 20, 28, 25, 28},
        {29, 28, -1, 28, 29},
    };
    std::uint8_t buf[kMpegPackSize];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        MpegPacketInfo pi;
        // The last argument true makes GetPacket patch the offsets in buf; the file is left as it
        // is.
        ASSERT_EQ(src.GetPacket(c.pack, buf, &pi, true), 0);
        // scanInfo is the byte offset of the scan-information tag inside the returned pack.
        ASSERT_TRUE(pi.HasScanInfo());
        // The four three-byte fields follow the tag and one more byte, at tag + 2, 5, 8 and 11.
        const std::uint8_t* tag = buf + pi.scanInfo;
        ASSERT_EQ(tag[0], 0x10);
        // Pack 29's next field is -1 because no access point follows pack 28.
        EXPECT_EQ(DecodeScanOffset(tag + 2), c.previous);
        EXPECT_EQ(DecodeScanOffset(tag + 5), c.next);
        EXPECT_EQ(DecodeScanOffset(tag + 8), c.backward);
        EXPECT_EQ(DecodeScanOffset(tag + 11), c.forward);
        // Nothing else of the pack changes.
        Bytes expected = packs[c.pack];
        // Only the 12 bytes of the four fields are taken from buf; any other difference fails the
        // comparison.
        std::memcpy(&expected[pi.scanInfo + 2], tag + 2, 12);
        EXPECT_EQ(std::memcmp(buf, expected.data(), kMpegPackSize), 0);
    }

    // Without the option the pack comes out as it is in the file.
    ASSERT_EQ(src.GetPacket(30, buf, nullptr, false), 0);
    ASSERT_EQ(src.GetPacket(12, buf, nullptr, false), 0);
    EXPECT_EQ(std::memcmp(buf, packs[12].data(), kMpegPackSize), 0);
}

// With rewriting disabled, Scan checks the junk fields as they stand and warns about them.
TEST_F(MpegScanRewrite, FaultyOffsetsAreReportedWithoutTheOption) {
    CapturedLog cap;
    CVcdMpegSource src(cap, file->path().c_str());
    ASSERT_EQ(src.Scan(false, false, "x"), 0);
    // Five packs with four fields each give 20 bad fields, yet only 8 warnings are logged; after
    // that, one "from now on" line stands in for the rest.
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "mpeg user scan data: msb of second or frame field"), 8);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "from now on"), 1);
    // The counter includes the "from now on" line: 8 + 1 = 9.
    EXPECT_EQ(src.GetInfo().scanDataWarnings, 9u);
}

// Twelve audio packs with PTS 0.0 to 1.1, so each pack's relative pts is a tenth of its number.
TEST(MpegSource, GetPacketArgumentsAndRewinding) {
    std::vector<Bytes> packs;
    for (int i = 0; i < 12; ++i)
        packs.push_back(AudioPack(1, 0.1 * i));
    TempFile file(Join(packs));
    CapturedLog cap;
    CVcdMpegSource src(cap, file.path().c_str());
    std::uint8_t buf[kMpegPackSize];
    // GetPacket before Scan fails with -1.
    EXPECT_EQ(src.GetPacket(0, buf, nullptr, false), -1) << "not scanned";
    ASSERT_EQ(src.Scan(true, false, "x"), 0);

    cap.Clear();
    // Pack numbers run from 0 to packets - 1, so 12 is out of range; this and the null buffer
    // below each log one "invalid argument" error.
    EXPECT_EQ(src.GetPacket(12, buf, nullptr, false), -1);
    // A null info pointer is allowed, but a null buffer is not.
    EXPECT_EQ(src.GetPacket(0, nullptr, nullptr, false), -1);
    EXPECT_EQ(cap.Count(VCD_LOG_ERROR, "invalid argument\n"), 2);

    MpegPacketInfo pi;
    // Jumping forward from the start, to pack 9, does not rewind.
    ASSERT_EQ(src.GetPacket(9, buf, &pi, false), 0);
    EXPECT_EQ(src.readPacketNo(), 10u);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "rewinding"), 0);
    // Pack 5 lies below the next read position of 10, so the source logs a rewind and reads from
    // the start again.
    ASSERT_EQ(src.GetPacket(5, buf, &pi, false), 0);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "rewinding mpeg stream...\n"));
    EXPECT_EQ(std::memcmp(buf, packs[5].data(), kMpegPackSize), 0);
    // EXPECT_NEAR is used because 0.1 * 5 is a binary fraction and need not equal 0.5 exactly.
    EXPECT_NEAR(pi.pts, 0.5, 1e-9);
    EXPECT_EQ(src.readPacketNo(), 6u);
    // Going forward again from pack 6 to pack 11 reads on, so the rewind count stays at 1.
    ASSERT_EQ(src.GetPacket(11, buf, &pi, false), 0);
    EXPECT_EQ(std::memcmp(buf, packs[11].data(), kMpegPackSize), 0);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "rewinding"), 1);
}

// A bad first pack makes Scan fail with 1 and count no packs. A bad pack further on only cuts the
// stream: Scan still returns 0 and keeps the packs before it. A missing file also fails with 1.
TEST(MpegSource, InvalidPacksFailOrCutTheStream) {
    Bytes garbage(kMpegPackSize, 0x47);
    {
        TempFile file(Join({garbage, AudioPack(1, 1.0)}));
        CapturedLog cap;
        CVcdMpegSource src(cap, file.path().c_str());
        // Unlike a cancel, which returns -1, this failure returns 1.
        EXPECT_EQ(src.Scan(false, false, "x"), 1);
        EXPECT_TRUE(
            cap.Has(VCD_LOG_ERROR, "input mpeg stream has been deemed invalid -- aborting\n"));
        EXPECT_EQ(src.GetInfo().packets, 0u);
    }
    {
        // The garbage pack is the fourth, number 3.
        TempFile file(
            Join({AudioPack(1, 1.0), AudioPack(1, 1.1), EmptyPack(1), garbage, AudioPack(1, 1.2)}));
        CapturedLog cap;
        CVcdMpegSource src(cap, file.path().c_str());
        EXPECT_EQ(src.Scan(false, false, "x"), 0);
        // The offset 6972 is 3 × 2324, the start of pack 3, and the 4648 bytes ignored are its two
        // packs: the garbage pack and the audio pack after it.
        EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "bad packet at packet #3 (stream byte offset 6972) -- "
                                          "remaining 4648 bytes of stream will be ignored\n"))
            << cap.Dump();
        // Only the three packs before the bad one remain; the later valid audio pack is dropped
        // too.
        EXPECT_EQ(src.GetInfo().packets, 3u);
        std::uint8_t buf[kMpegPackSize];
        EXPECT_EQ(src.GetPacket(2, buf, nullptr, false), 0);
        // Pack 3 now lies past the end of the cut stream, so GetPacket rejects it.
        EXPECT_EQ(src.GetPacket(3, buf, nullptr, false), -1);
    }
    {
        CapturedLog cap;
        // A path that cannot be opened makes Scan fail the same way an invalid first pack does.
        CVcdMpegSource src(cap, "/nonexistent/pellam.mpg");
        EXPECT_EQ(src.Scan(false, false, "x"), 1);
        EXPECT_EQ(src.GetInfo().packets, 0u);
    }
}

// Progress goes to the log window as ScanBlock reports; a nonzero cancel flag stops the scan.
TEST(MpegSource, ProgressReportsAndCancel) {
    std::vector<Bytes> packs;
    for (int i = 0; i < 150; ++i)
        packs.push_back(AudioPack(1, 0.05 * i));
    TempFile file(Join(packs));
    // The whole file is 150 × 2324 = 348600 bytes, so a hundredth of it is 3486 bytes, and only a
    // gap of two packs (4648 bytes) exceeds that.
    const std::int64_t size = 150 * kMpegPackSize;
    {
        // The second argument makes the capture keep window reports such as scanBlocks.
        CapturedLog cap(VCD_LOG_INFO, true);
        CVcdMpegSource src(cap, file.path().c_str());
        ASSERT_EQ(src.Scan(false, false, "dir\\item-7"), 0);
        // The blocks are packed: copy their fields out before comparing.
        struct Report {
            std::int64_t size, position, packets, percent;
            std::string itemId;
        };
        std::vector<Report> blocks;
        for (const ScanBlock& b : cap.window().scanBlocks)
            blocks.push_back({b.size, b.position, b.packets, b.percent, b.itemId ? b.itemId : ""});
        // At least the first and final reports are needed for the checks below.
        ASSERT_GE(blocks.size(), 3u);
        EXPECT_EQ(blocks.front().size, size);
        EXPECT_EQ(blocks.front().position, 0);
        EXPECT_EQ(blocks.front().packets, 0);
        EXPECT_EQ(blocks.front().itemId, "dir\\item-7");
        EXPECT_EQ(blocks.back().position, size);
        EXPECT_EQ(blocks.back().packets, 150);
        EXPECT_EQ(blocks.back().percent, 100);
        // More than a hundredth of the file between reports: every other pack here.
        for (std::size_t i = 1; i + 1 < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].position,
                      blocks[i].packets * static_cast<std::int64_t>(kMpegPackSize));
            EXPECT_GT(blocks[i].position - blocks[i - 1].position, size / 100);
        }
        // Reports at packs 0, 2, ..., 150 give 76 blocks.
        EXPECT_EQ(blocks.size(), 76u);
    }
    {
        CapturedLog cap;
        // The flag is already set before Scan starts, so the scan stops at once.
        int cancel = 1;
        cap.log().cancelFlag = &cancel;
        CVcdMpegSource src(cap, file.path().c_str());
        // A cancelled scan returns -1, still marks the source as scanned and leaves the file
        // closed.
        EXPECT_EQ(src.Scan(false, false, "x"), -1);
        EXPECT_TRUE(src.scanned());
        EXPECT_FALSE(src.isOpen());
    }
}

// Byte offsets past 2 GiB: a sparse file of zero packs followed by two real packs.
TEST(MpegSource, OffsetsBeyondTwoGigabytes) {
    // zeroPacks is one more than the number of packs that fit in 2^31 bytes, so the two real packs
    // start beyond 2 GiB.
    const std::int64_t zeroPacks = ((std::int64_t(1) << 31) / kMpegPackSize) + 1;
    const std::int64_t tail = zeroPacks * kMpegPackSize;
    const Bytes last = Join({AudioPack(1, 1.0), AudioPack(1, 2.0)});
    // Created empty and then written through stdio, so the data before tail becomes a sparse hole
    // of zero bytes.
    TempFile file(Bytes{}, "large.mpg");
    {
        std::FILE* f = std::fopen(file.path().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // fseeko with off_t is used because a plain long offset may not hold a value above 2^31.
        ASSERT_EQ(fseeko(f, static_cast<off_t>(tail), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(last.data(), 1, last.size(), f), last.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    CapturedLog cap(VCD_LOG_INFO, true);
    CVcdMpegSource src(cap, file.path().c_str());
    ASSERT_EQ(src.Scan(false, false, "large"), 0) << cap.Dump(VCD_LOG_WARN);
    // The zero-filled region is counted as packs as well.
    const std::uint32_t packets = static_cast<std::uint32_t>(zeroPacks + 2);
    EXPECT_EQ(src.GetInfo().packets, packets);
    // Only the two real packs carry PTS values (1.0 and 2.0), so the playing time is 1.0.
    EXPECT_DOUBLE_EQ(src.GetInfo().playingTime, 1.0);
    const ScanBlock& end = cap.window().scanBlocks.back();
    const std::int32_t percent = end.percent;
    EXPECT_EQ(percent, 100);

    std::uint8_t buf[kMpegPackSize];
    MpegPacketInfo pi;
    // The final pack sits past 2 GiB; its relative pts of 1.0 is its PTS of 2.0 minus the first
    // PTS.
    ASSERT_EQ(src.GetPacket(packets - 1, buf, &pi, false), 0);
    EXPECT_EQ(std::memcmp(buf, last.data() + kMpegPackSize, kMpegPackSize), 0);
    EXPECT_DOUBLE_EQ(pi.pts, 1.0);
    // readPosition is a 64-bit byte offset; here it equals the file size, tail plus the two packs.
    EXPECT_EQ(src.readPosition(), tail + static_cast<std::int64_t>(last.size()));
}

// Timestamps that wrap around the 33-bit clock must not break the ordering.
TEST(MpegSource, TimeStampsThatWrapKeepCountingUp) {
    // The 33-bit clock of 90 kHz wraps after 2^33 / 90000 seconds.
    const double wrap = 8589934592.0 / 90000;
    // 0.5 never wraps. wrap - 1.0 wraps at the third pack, wrap - 0.25 wraps at the second pack
    // (PTS 0.25), and wrap - 2.0 reaches the wrap point exactly at the last pack.
    for (double start : {0.5, wrap - 1.0, wrap - 0.25, wrap - 2.0}) {
        SCOPED_TRACE(start);
        // fmod folds start + t back into [0, wrap), just as the 33-bit clock would.
        auto pts = [&](double t) { return std::fmod(start + t, wrap); };
        std::vector<Bytes> packs = {
            PadTo(Concat({PackHeaderV1(), SystemHeader({0xE0, 0xC0}), Pes(0xE0, 1, pts(0), Sgi())}),
                  kMpegPackSize),
            AudioPack(1, pts(0.5)),
            VideoPack(1, pts(1.0), Concat({GopHeader(), PictureHeader(1)})),
            AudioPack(1, pts(1.5)),
            VideoPack(1, pts(2.0), Concat({GopHeader(), PictureHeader(1)})),
        };
        TempFile file(Join(packs));
        CapturedLog cap;
        CVcdMpegSource src(cap, file.path().c_str());
        ASSERT_EQ(src.Scan(false, false, "seq-1"), 0) << cap.Dump();
        const MpegStreamInfo& info = src.GetInfo();
        // A 1e-4 tolerance absorbs rounding to 90 kHz ticks and the large magnitudes near the
        // wrap.
        EXPECT_NEAR(info.playingTime, 2.0, 1e-4);
        const std::vector<ApsEntry>& aps = info.video[0].apsList;
        ASSERT_EQ(aps.size(), 3u) << cap.Dump(VCD_LOG_WARN);
        for (std::size_t i = 0; i < aps.size(); ++i)
            EXPECT_NEAR(aps[i].timestamp, 1.0 * static_cast<double>(i), 1e-4);
        std::uint8_t buf[kMpegPackSize];
        for (std::uint32_t i = 0; i < packs.size(); ++i) {
            MpegPacketInfo pi;
            ASSERT_EQ(src.GetPacket(i, buf, &pi, false), 0);
            // The per-pack relative pts keeps counting up, in steps of 0.5 s, after the wrap.
            EXPECT_NEAR(pi.pts, 0.5 * i, 1e-4) << "pack " << i;
        }
    }
}
