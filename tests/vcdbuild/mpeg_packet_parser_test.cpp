/*
 * Exercises ParsePacket, which reads one pack from a byte buffer into an MpegScanContext and
 * reports through a CVcdLog, by building packs from byte builder helpers and checking context
 * fields and the exact captured log lines. Most tests use a fresh CapturedLog and context. Some
 * reuse one context across calls to check stream-wide state: the version of the first pack, PTS
 * minimum and maximum, the first sequence or audio header, per-stream access point order and the
 * scan data warning count. ctx.packet is checked after each call and holds only the last pack, as
 * the subtitle and access point tests show. ctx.stream accumulates across calls. The return value
 * is the number of bytes taken as the pack, and 0 when the pack is refused.
 */
#include "log_capture.h"
#include "mpeg_pack_builder_support.h"
#include "mpeg_packet_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace mpegtest;

namespace {

// Wraps ParsePacket over a whole Bytes buffer. parsePes defaults to true, so the PES payload
// (sequence, GOP, picture, audio and user data headers) is looked into unless a test turns it off.
std::size_t Parse(const Bytes& pack, MpegScanContext& ctx, CVcdLog& log, bool parsePes = true) {
    return ParsePacket(pack.data(), pack.size(), parsePes, ctx, log);
}

// A full 2324-byte MPEG-1 pack around the given packets.
Bytes V1Pack(const Bytes& packets, double scrSeconds = 0) {
    // The SCR is given in seconds and scaled to 90 kHz ticks, so 1.5 seconds becomes 135000. PadTo
    // then fills the pack out to kMpegPackSize with a padding packet, whose presence tests use to
    // confirm that the header length was read right.
    return PadTo(Concat({PackHeaderV1(static_cast<std::uint64_t>(scrSeconds * 90000)), packets}),
                 kMpegPackSize);
}

// Same as V1Pack but with an MPEG-2 pack header built from PackHeaderV2's default arguments.
Bytes V2Pack(const Bytes& packets) {
    return PadTo(Concat({PackHeaderV2(), packets}), kMpegPackSize);
}

// Four 3-byte scan offset fields, in the order FieldChecks names them: previous_I_offset,
// next_I_offset, backward_I_offset, forward_I_offset. Left unchanged they produce no log line, so
// each test alters only the field it means to break.
const std::uint8_t kGoodOffsets[12] = {0x00, 0x80, 0x92, 0x00, 0x80, 0x92,
                                       0x00, 0x81, 0x80, 0x00, 0x81, 0x80};

} // namespace

// Each case decodes one pack header and compares version, SCR and mux rate. The expected mux rate
// is the header field times 400, so 3528 gives 1411200.
TEST(MpegPackHeader, VersionScrAndMuxRate) {
    struct Case {
        const char* name;
        Bytes header;
        MpegVersion version;
        std::uint64_t scr;
        std::uint32_t muxRate;
    };
    // Largest 33-bit SCR base, to catch a lost high bit. For MPEG-2 the expected SCR is base times
    // 300 plus the extension, so base 90000 with extension 7 gives 27000007.
    const std::uint64_t maxBase = (std::uint64_t(1) << 33) - 1;
    // The last case uses the largest 22-bit mux rate and adds 7 stuffing bytes, which must be
    // stepped over for the padding packet to be found.
    const Case cases[] = {
        {"mpeg1", PackHeaderV1(123456789, 3528), MPEG_VERSION_1, 123456789, 3528 * 400},
        {"mpeg1 max scr", PackHeaderV1(maxBase, 1), MPEG_VERSION_1, maxBase, 400},
        {"mpeg2", PackHeaderV2(maxBase, 299, 6972), MPEG_VERSION_2, maxBase * 300 + 299,
         6972 * 400},
        {"mpeg2 stuffing", PackHeaderV2(90000, 7, 0x3FFFFF, 7), MPEG_VERSION_2, 90000 * 300 + 7,
         0x3FFFFFu * 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        MpegScanContext ctx;
        Bytes pack = PadTo(c.header, kMpegPackSize);
        // The whole padded pack must be consumed. On failure the captured log is printed to show
        // why.
        ASSERT_EQ(Parse(pack, ctx, cap), kMpegPackSize) << cap.Dump();
        EXPECT_EQ(ctx.stream.version, c.version);
        EXPECT_EQ(ctx.packet.scr, c.scr);
        EXPECT_EQ(ctx.packet.muxRate, c.muxRate);
        EXPECT_EQ(ctx.stream.muxRate, c.muxRate);
        // The header length is right when the padding packet behind it is found.
        EXPECT_TRUE(ctx.packet.padding);
        EXPECT_EQ(cap.Count(0, "marker"), 0) << cap.Dump();
        // A well-formed header must not produce any warning.
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0) << cap.Dump();
    }
}

TEST(MpegPackHeader, MixedAndUnknownVersionsAndMarkers) {
    CapturedLog cap;
    MpegScanContext ctx;
    // A version-2 pack after a version-1 pack logs one warning. The stream keeps the version of
    // its first pack, and both packs are counted.
    ASSERT_EQ(Parse(V1Pack({}), ctx, cap), kMpegPackSize);
    ASSERT_EQ(Parse(V2Pack({}), ctx, cap), kMpegPackSize);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "mixed mpeg versions?"), 1);
    EXPECT_EQ(ctx.stream.version, MPEG_VERSION_1);
    EXPECT_EQ(ctx.stream.packets, 2u);

    Bytes odd = V1Pack({});
    // Sets the top nibble of the byte after the start code to a pattern that is neither MPEG-1 nor
    // MPEG-2. The parser logs the nibble value 8 and continues as version 1.
    odd[4] = 0x80 | (odd[4] & 0x0F); // version nibble 1000
    Parse(odd, ctx, cap);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN,
                        "packet not recognized as either version 1 or 2 (8) -- assuming v1\n"));

    Bytes noMarker = V1Pack({});
    // A cleared marker bit only yields one debug line; the pack is still taken whole.
    noMarker[6] &= 0xFE; // the marker after the middle 15 SCR bits
    cap.Clear();
    ASSERT_EQ(Parse(noMarker, ctx, cap), kMpegPackSize);
    EXPECT_EQ(cap.Count(VCD_LOG_DEBUG, "mpeg: some marker is not set..."), 1);
}

// GetPacketType works from flags set while parsing. A listed or present video stream outranks
// audio. A system header listing nothing, or only private stream 0xBD, counts as empty, and so
// does a pack holding only padding. An all-zero buffer has its own type. A pack header followed
// only by zero bytes is invalid, even though its full length is still returned.
TEST(MpegPacketType, FromPackFlags) {
    struct Case {
        const char* name;
        Bytes pack;
        MpegPacketType type;
    };
    const Case cases[] = {
        {"system header listing video", V1Pack(SystemHeader({0xE0})), MPEG_PACKET_VIDEO},
        {"system header listing audio only", V1Pack(SystemHeader({0xC1})), MPEG_PACKET_AUDIO},
        {"system header listing no stream", V1Pack(SystemHeader({})), MPEG_PACKET_EMPTY},
        {"system header listing only private stream", V1Pack(SystemHeader({0xBD})),
         MPEG_PACKET_EMPTY},
        {"padding only", V1Pack({}), MPEG_PACKET_EMPTY},
        {"all zero", Bytes(kMpegPackSize, 0), MPEG_PACKET_ZERO},
        {"subtitle", V1Pack(Pes(0xBD, 1, 1.0, {2, 0xAA})), MPEG_PACKET_OGT},
        {"audio", V1Pack(Pes(0xC0, 1, 1.0, AudioFrameHeader(2, 11, 0, 0))), MPEG_PACKET_AUDIO},
        {"audio and video", V1Pack(Concat({Pes(0xC2, 1, 1.0, {}), Pes(0xE2, 1, 1.0, {})})),
         MPEG_PACKET_VIDEO},
        {"pack header and nothing else", Concat({PackHeaderV1(), Bytes(kMpegPackSize - 12, 0)}),
         MPEG_PACKET_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        MpegScanContext ctx;
        ASSERT_EQ(Parse(c.pack, ctx, cap), kMpegPackSize) << cap.Dump();
        EXPECT_EQ(GetPacketType(ctx.packet), c.type);
    }

    CapturedLog cap;
    MpegScanContext ctx;
    // A system header listing 0xE1 and 0xC2 sets video[1] and audio[2], so the stream id's low
    // bits select the index. Nothing is set for index 0.
    Parse(V1Pack(SystemHeader({0xE1, 0xC2})), ctx, cap);
    EXPECT_TRUE(ctx.packet.systemHeader && ctx.packet.video[1] && ctx.packet.audio[2]);
    EXPECT_FALSE(ctx.packet.video[0] || ctx.packet.audio[0]);

    // Padding fills the pack to four bytes short, then the program end code 0x000001B9 closes it.
    // The pack is still taken whole and sets pem.
    Bytes withEnd = PadTo(PackHeaderV1(), kMpegPackSize - 4);
    const Bytes pem = {0, 0, 1, 0xB9};
    withEnd.insert(withEnd.end(), pem.begin(), pem.end());
    ASSERT_EQ(Parse(withEnd, ctx, cap), kMpegPackSize);
    EXPECT_TRUE(ctx.packet.pem);
}

// When the buffer does not begin with the pack start code, the parser returns 0 and logs the four
// bytes found and the buffer length. It may add one hint: elementary video, elementary audio or
// RIFF only on the first pack of a stream, and a program end code only on a later pack.
TEST(MpegPackHeader, MissingPackHeaderHints) {
    struct Case {
        const char* name;
        Bytes start;
        bool firstPack;
        const char* hint; // null: only the pack header warning
    };
    const Case cases[] = {
        {"elementary video",
         {0, 0, 1, 0xB3, 0x16, 0x00},
         true,
         "...this looks like a elementary video stream but a multiplexed program stream was "
         "required.\n"},
        {"elementary audio", AudioFrameHeader(2, 11, 0, 0), true,
         "...this looks like a elementary audio stream but a multiplexed program stream was "
         "required.\n"},
        {"riff",
         {'R', 'I', 'F', 'F', 0x10, 0, 0, 0},
         true,
         "...this looks like a RIFF header but a plain multiplexed program stream was required.\n"},
        {"program end first", {0, 0, 1, 0xB9}, true, nullptr},
        {"program end later",
         {0, 0, 1, 0xB9},
         false,
         "...PEM (program end marker) found instead of pack header; should be in last 4 bytes of "
         "pack\n"},
        {"riff later", {'R', 'I', 'F', 'F'}, false, nullptr},
        {"short garbage", {0x47}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        MpegScanContext ctx;
        // For later-pack cases one good pack is parsed first, so stream.packets is 1 before the
        // failing buffer.
        if (!c.firstPack) {
            ASSERT_EQ(Parse(V1Pack({}), ctx, cap), kMpegPackSize);
        }
        cap.Clear();
        Bytes data = c.start;
        // Inputs longer than one byte are grown to 100 bytes, so the logged buflen is 100. The
        // one-byte case stays shorter than a start code.
        if (data.size() > 1) data.resize(100, 0x55);
        EXPECT_EQ(Parse(data, ctx, cap), 0u);
        EXPECT_EQ(ctx.stream.packets, c.firstPack ? 0u : 1u);
        std::uint8_t head[4] = {};
        // head stays zero past the input, so the one-byte case expects 0x47000000 and buflen 1.
        std::memcpy(head, data.data(), std::min<std::size_t>(4, data.size()));
        char expected[128];
        std::snprintf(expected, sizeof expected,
                      "mpeg scan: pack header code (0x000001ba) expected, but 0x%8.8x found "
                      "(buflen = %d)\n",
                      (head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3],
                      static_cast<int>(data.size()));
        ASSERT_GE(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0].text, expected);
        // Either exactly one hint line follows the warning or nothing does.
        ASSERT_EQ(cap.lines().size(), c.hint ? 2u : 1u) << cap.Dump();
        if (c.hint) {
            EXPECT_EQ(cap.lines()[1].text, c.hint);
        }
    }
}

// The length field follows the 12-byte MPEG-1 pack header and the 4-byte start code. Its first
// byte is therefore at offset 16, and the packet body would begin at 18.
TEST(MpegPacket, LengthBeyondBufferRejectsThePack) {
    CapturedLog cap;
    MpegScanContext ctx;
    Bytes pack = V1Pack(Pes(0xE0, 1, 1.0, Bytes(100, 0)));
    // Only the high length byte changes, and the low byte written by Pes stays. The 2921 in the
    // log is 0x0B00 plus that byte; added to pos 18 it runs past the 2324-byte buffer.
    pack[12 + 4] = 0x0B; // video packet length 0x0B..: far beyond the pack
    EXPECT_EQ(Parse(pack, ctx, cap), 0u);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN,
                        "packet length beyond buffer (pos = 18 + size = 2921 > buflen = 2324) -- "
                        "stream may be truncated or packet length > 2324 bytes!\n"))
        << cap.Dump();
    // A refused pack is not counted in the stream.
    EXPECT_EQ(ctx.stream.packets, 0u);

    // The length field itself cut off by the end of the buffer.
    Bytes cut = Concat({PackHeaderV1(), {0, 0, 1, 0xE0, 0x00}});
    cap.Clear();
    EXPECT_EQ(Parse(cut, ctx, cap), 0u);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "packet length beyond buffer (pos = 18 + size = 0 > buflen "
                                      "= 17)"))
        << cap.Dump();
}

// A pack header cut off by the end of the buffer (the last bytes of a file) holds no values:
// the pack is refused instead of taking a clock and a rate from bytes that are not there.
TEST(MpegPackHeader, CutOffHeaderRefusesThePack) {
    // Copies the first n bytes of a header to make a truncated one.
    const auto head = [](const Bytes& header, std::size_t n) {
        return Bytes(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // Each case stops a header short: the start code alone, 11 bytes of the MPEG-1 header, 13
    // bytes of the MPEG-2 header, and 16 bytes when 7 stuffing bytes follow it.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"start code only", {0, 0, 1, 0xBA}},
        {"mpeg1 fields", head(PackHeaderV1(123456789, 3528), 11)},
        {"mpeg2 fields", head(PackHeaderV2(123456789, 7, 6972), 13)},
        {"mpeg2 stuffing", head(PackHeaderV2(123456789, 7, 6972, 7), 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        MpegScanContext ctx;
        // Nothing from a partial header reaches the context: the version stays unknown, and the
        // rate and SCR stay zero.
        EXPECT_EQ(Parse(c.bytes, ctx, cap), 0u);
        EXPECT_EQ(ctx.stream.packets, 0u);
        EXPECT_EQ(ctx.stream.version, MPEG_VERSION_UNKNOWN);
        EXPECT_EQ(ctx.stream.muxRate, 0u);
        EXPECT_EQ(ctx.packet.scr, 0u);
        EXPECT_TRUE(cap.Has(
            VCD_LOG_WARN, "pack header beyond buffer (buflen = " + std::to_string(c.bytes.size()) +
                              ") -- stream may be truncated!\n"))
            << cap.Dump();
    }
}

TEST(MpegPacket, PackEndsAtTheNextPackHeaderAndReportsLeftovers) {
    CapturedLog cap;
    MpegScanContext ctx;
    // Parsing stops at the second pack header. The result 112 is the first header's 12 bytes plus
    // the 100-byte padding packet.
    Bytes two = Concat({PackHeaderV1(), PaddingPacket(100), PackHeaderV1(), PaddingPacket(50)});
    EXPECT_EQ(Parse(two, ctx, cap), 112u);

    // The buffer is 12 + 4 + 20 + 3 = 39 bytes. The stray 0x000001B5 code is logged and stepped
    // over, and the padding ends at 36. The three trailing bytes are reported yet still included
    // in the returned length of 39.
    Bytes odd = Concat({PackHeaderV1(), {0, 0, 1, 0xB5}, PaddingPacket(20), {0x01, 0x02, 0x03}});
    cap.Clear();
    EXPECT_EQ(Parse(odd, ctx, cap), odd.size());
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "unexpected start code 0x000001b5\n"));
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "pos != buflen (36 != 39)\n")) << cap.Dump();
}

TEST(MpegVideo, SequenceHeaderFactsFromTheFirstOnly) {
    CapturedLog cap;
    MpegScanContext ctx;
    // A sequence header in stream 0xE1 fills video[1] from its size, aspect, frame rate, bit rate
    // and VBV codes. The bit rate field 6000 gives 2400000, and the VBV field 112 gives 1835008.
    Bytes es = Concat({SequenceHeader(480, 576, 2, 3, 6000, 112, false), GopHeader(1, 2, 3, 4),
                       PictureHeader(1)});
    ASSERT_EQ(Parse(V2Pack(Pes(0xE1, 2, 0.5, es)), ctx, cap), kMpegPackSize) << cap.Dump();
    const MpegVideoInfo& v = ctx.stream.video[1];
    EXPECT_TRUE(v.seen);
    EXPECT_FALSE(ctx.stream.video[0].seen);
    EXPECT_EQ(v.hsize, 480u);
    EXPECT_EQ(v.vsize, 576u);
    EXPECT_EQ(v.aspectRatio, 0.6735);
    EXPECT_EQ(v.frameRate, 25.0);
    EXPECT_EQ(v.bitRate, 6000u * 400);
    EXPECT_EQ(v.vbvSize, 112u * 16384);
    EXPECT_FALSE(v.constrainedFlag);
    EXPECT_TRUE(ctx.packet.gop);
    const std::uint8_t tc[4] = {1, 2, 3, 4};
    // The four GOP time code bytes are stored as written.
    EXPECT_EQ(std::memcmp(ctx.packet.gopTimecode, tc, 4), 0);

    // A later sequence header with another size does not replace the first, so the norm stays PAL
    // 2/3 D-1.
    Parse(V2Pack(Pes(0xE1, 2, 1.0, SequenceHeader(352, 240, 1, 4))), ctx, cap);
    EXPECT_EQ(ctx.stream.video[1].hsize, 480u);
    EXPECT_EQ(GetNorm(ctx.stream.video[1]), MPEG_NORM_PAL_S);
}

// An access point is recorded only for a PES with a PTS whose payload holds an I-picture. A
// sequence header followed by a GOP header before the picture gives ASGI when the sequence header
// opens the payload, and SGI otherwise. A GOP header before the picture without that order gives
// GI. An I-picture alone gives I.
TEST(MpegVideo, AccessPointKinds) {
    struct Case {
        const char* name;
        Bytes es;
        bool pts;
        ApsType aps;
    };
    const Bytes seq = SequenceHeader(352, 240, 1, 4);
    const Bytes gop = GopHeader();
    const Bytes i = PictureHeader(1);
    const Bytes p = PictureHeader(2);
    const Case cases[] = {
        {"I-picture", Concat({Bytes(8, 0x11), i}), true, APS_I},
        {"GOP then I", Concat({gop, i}), true, APS_GI},
        {"sequence at payload start", Concat({seq, gop, i}), true, APS_ASGI},
        {"sequence later", Concat({p, Bytes(8, 0x22), seq, gop, i}), true, APS_SGI},
        {"GOP before sequence", Concat({gop, seq, i}), true, APS_GI},
        {"I before GOP", Concat({i, Bytes(8, 0x33), gop}), true, APS_I},
        {"P-picture only", Concat({seq, gop, p}), true, APS_NONE},
        {"no PTS", Concat({seq, gop, i}), false, APS_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog cap;
        MpegScanContext ctx;
        // An empty optional makes Pes build a header with no PTS.
        std::optional<double> pts;
        if (c.pts) pts = 2.0;
        ASSERT_EQ(Parse(V1Pack(Pes(0xE2, 1, pts, c.es)), ctx, cap), kMpegPackSize) << cap.Dump();
        EXPECT_EQ(ctx.packet.aps, c.aps);
        if (c.aps != APS_NONE) {
            // apsIndex follows the stream id 0xE2, and apsPts is that packet's PTS.
            EXPECT_EQ(ctx.packet.apsIndex, 2);
            EXPECT_DOUBLE_EQ(ctx.packet.apsPts, 2.0);
        }
    }

    // Without parsePes the payload is not looked into, but the PTS still counts.
    CapturedLog cap;
    MpegScanContext ctx;
    // With parsePes false no sequence header is stored and no access point is set, but the PTS
    // still sets hasPts and minPts.
    Parse(V1Pack(Pes(0xE0, 1, 3.0, Concat({seq, gop, i}))), ctx, cap, false);
    EXPECT_EQ(ctx.packet.aps, APS_NONE);
    EXPECT_FALSE(ctx.stream.video[0].seen);
    EXPECT_TRUE(ctx.packet.hasPts);
    EXPECT_DOUBLE_EQ(ctx.stream.minPts, 3.0);
}

// Access points are kept in PTS order per video stream. One whose PTS is below the last accepted
// one on that stream is dropped with a warning.
TEST(MpegVideo, AccessPointOutOfOrderIsIgnored) {
    CapturedLog cap;
    MpegScanContext ctx;
    const Bytes es = Concat({GopHeader(), PictureHeader(1)});
    Parse(V1Pack(Pes(0xE0, 1, 2.0, es)), ctx, cap);
    EXPECT_EQ(ctx.packet.aps, APS_GI);
    Parse(V1Pack(Pes(0xE0, 1, 1.0, es)), ctx, cap);
    EXPECT_EQ(ctx.packet.aps, APS_NONE);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "APS' pts seems out of order (actual pts 1.000000, last seen "
                                      "pts 2.000000) -- ignoring this aps\n"));
    // Another video stream keeps its own order.
    Parse(V1Pack(Pes(0xE1, 1, 1.5, es)), ctx, cap);
    EXPECT_EQ(ctx.packet.aps, APS_GI);
    // minPts includes the 1.0 of the dropped access point, so the stream PTS range is tracked
    // apart from access point order.
    EXPECT_DOUBLE_EQ(ctx.stream.minPts, 1.0);
    EXPECT_DOUBLE_EQ(ctx.stream.maxPts, 2.0);
}

// Each case writes layer, bit rate index, sampling code and mode into a frame header. The expected
// layer is 4 minus the code, with code 0 giving 0. Index 15 and sampling code 3 give 0. Bit rates
// are expected as kbit values times 1024.
TEST(MpegAudio, FrameHeaderFields) {
    struct Case {
        unsigned layerCode, bitrateIndex, samplingCode, mode;
        std::uint32_t layer, bitRate, samplingRate;
        MpegAudioMode audioMode;
    };
    const Case cases[] = {
        {2, 11, 0, 0, 2, 224 * 1024, 44100, MPEG_AUDIO_STEREO},
        {3, 14, 1, 1, 1, 448 * 1024, 48000, MPEG_AUDIO_JOINT_STEREO},
        {1, 9, 2, 3, 3, 128 * 1024, 32000, MPEG_AUDIO_SINGLE_CHANNEL},
        {2, 15, 3, 2, 2, 0, 0, MPEG_AUDIO_DUAL_CHANNEL},
        {0, 5, 0, 0, 0, 0, 44100, MPEG_AUDIO_STEREO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitrateIndex);
        CapturedLog cap;
        MpegScanContext ctx;
        // Some bytes of a previous frame come first.
        Bytes payload =
            Concat({{0x12, 0xFF, 0x34},
                    AudioFrameHeader(c.layerCode, c.bitrateIndex, c.samplingCode, c.mode)});
        // Stream 0xC1 stores into audio[1]; the three leading bytes must be scanned past to find
        // the header.
        Parse(V1Pack(Pes(0xC1, 1, 1.0, payload)), ctx, cap);
        const MpegAudioInfo& a = ctx.stream.audio[1];
        ASSERT_TRUE(a.seen);
        EXPECT_EQ(a.layer, c.layer);
        EXPECT_EQ(a.bitRate, c.bitRate);
        EXPECT_EQ(a.samplingRate, c.samplingRate);
        EXPECT_EQ(a.mode, c.audioMode);
    }

    CapturedLog cap;
    MpegScanContext ctx;
    // With the last argument false, the parser reports the header as non-MPEG1 audio and stores
    // nothing.
    Parse(V1Pack(Pes(0xC0, 1, 1.0, AudioFrameHeader(2, 11, 0, 0, false))), ctx, cap);
    EXPECT_FALSE(ctx.stream.audio[0].seen);
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "non-MPEG1 audio stream header seen\n"));
    // The first header found stays.
    Parse(V1Pack(Pes(0xC0, 1, 1.0, AudioFrameHeader(2, 11, 0, 0))), ctx, cap);
    Parse(V1Pack(Pes(0xC0, 1, 1.0, AudioFrameHeader(3, 1, 1, 3))), ctx, cap);
    EXPECT_EQ(ctx.stream.audio[0].layer, 2u);
    EXPECT_EQ(ctx.stream.audio[0].mode, MPEG_AUDIO_STEREO);
}

// hasPts is set per pack and clears for a PES without a PTS. seenPts, minPts and maxPts keep the
// values from earlier packs.
TEST(MpegPes, TimeStampsFormsAndErrors) {
    CapturedLog cap;
    MpegScanContext ctx;
    Parse(V2Pack(Pes(0xE0, 2, 0.5, {})), ctx, cap);
    EXPECT_TRUE(ctx.packet.hasPts);
    EXPECT_DOUBLE_EQ(ctx.packet.pts, 0.5);
    Parse(V2Pack(Pes(0xC0, 2, 7.25, {})), ctx, cap);
    Parse(V2Pack(Pes(0xC0, 2, 0.25, {})), ctx, cap);
    Parse(V2Pack(Pes(0xC0, 2, std::nullopt, {})), ctx, cap);
    EXPECT_FALSE(ctx.packet.hasPts);
    EXPECT_TRUE(ctx.stream.seenPts);
    EXPECT_DOUBLE_EQ(ctx.stream.minPts, 0.25);
    EXPECT_DOUBLE_EQ(ctx.stream.maxPts, 7.25);
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0) << cap.Dump();

    // PTS and DTS in MPEG-1 form (code 0011), after stuffing and the buffer size field.
    BitWriter w;
    // A hand-built MPEG-1 PES header: two 0xFF stuffing bytes, then the buffer size field marked
    // by its leading 01 bits. PTS and DTS with codes 3 and 1 follow, and 900000 ticks at 90 kHz
    // give the expected 10.0 seconds.
    w.Put(0xFFFF, 16);
    w.Put(0x4000 | 46, 16);
    w.PutTimeStamp(3, 900000);
    w.PutTimeStamp(1, 899000);
    Bytes body = Concat({w.bytes(), AudioFrameHeader(2, 11, 0, 0)});
    MpegScanContext v1;
    Parse(V1Pack(Packet(0xC0, body)), v1, cap);
    EXPECT_DOUBLE_EQ(v1.packet.pts, 10.0);
    EXPECT_TRUE(v1.stream.audio[0].seen) << "payload offset after the DTS";

    cap.Clear();
    // A version-1 PES inside a version-2 pack logs a mismatch warning.
    Parse(V2Pack(Pes(0xC0, 1, 1.0, {})), ctx, cap);
    EXPECT_TRUE(
        cap.Has(VCD_LOG_WARN, "pack header mpeg version does not match pes header mpeg version\n"));

    cap.Clear();
    // A version-1 packet whose header begins with 0x1F is logged as an error. The video stream is
    // still flagged as present.
    Parse(V1Pack(Packet(0xE0, {0x1F, 0, 0, 1, 0})), v1, cap);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "error in mpeg1 stream\n"));
    EXPECT_TRUE(v1.packet.video[0]);
}

// Every faulty scan data block is counted in scanData. scanDataWarnings counts reports: eight
// warnings plus one closing notice make nine, and at nine nothing more is logged.
TEST(MpegScanInfo, ReportsUpToEightProblemsThenFallsSilent) {
    std::uint8_t bad[12];
    std::memcpy(bad, kGoodOffsets, 12);
    bad[4] = 0x00; // next_I_offset seconds without its top bit
    Bytes pack = V2Pack(Pes(0xE0, 2, 1.0, Concat({PictureHeader(2), ScanInfoUserData(bad)})));
    for (std::uint32_t start : {0u, 9u}) {
        SCOPED_TRACE(start);
        CapturedLog cap;
        MpegScanContext ctx;
        // Starting at 9 checks that a count carried in from before silences the very first pack.
        ctx.stream.scanDataWarnings = start;
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(Parse(pack, ctx, cap), kMpegPackSize);
        // All ten blocks are counted, whether reported or not.
        EXPECT_EQ(ctx.stream.scanData, 10u);
        EXPECT_EQ(ctx.stream.scanDataWarnings, 9u);
        if (start == 9) {
            EXPECT_EQ(cap.Count(0, ""), 0) << cap.Dump();
            continue;
        }
        ASSERT_EQ(cap.lines().size(), 9u) << cap.Dump();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(cap.lines()[i].text, "mpeg user scan data: msb of second or frame field not "
                                           "set for 'next_I_offset': [00:00.92]\n");
        EXPECT_EQ(cap.lines()[8].text,
                  "mpeg user scan data: from now on, scan information data errors will not be "
                  "reported anymore---consider enabling the 'update scan offsets' option, if it is "
                  "not enabled already!\n");
    }
}

// Each case replaces one 3-byte field. The second and third bytes need their top bit set; without
// it, the raw bytes are printed, as 0x81 becomes 81. With it, the bytes are checked as BCD after
// the bit is removed, as 0x8A becomes 0a. An all-0xFF field passes without a message.
TEST(MpegScanInfo, FieldChecks) {
    struct Case {
        int field;
        std::uint8_t bytes[3];
        const char* message; // "" when the field is fine
    };
    const Case cases[] = {
        {0,
         {0x00, 0x01, 0x80},
         "mpeg user scan data: msb of second or frame field not set for 'previous_I_offset': "
         "[00:01.80]\n"},
        {1,
         {0x00, 0x81, 0x05},
         "mpeg user scan data: msb of second or frame field not set for 'next_I_offset': "
         "[00:81.05]\n"},
        {2,
         {0xA0, 0x80, 0x80},
         "mpeg user scan data: one or more BCD fields out of range for 'backward_I_offset': "
         "[a0:00.00]\n"},
        {3,
         {0x00, 0x8A, 0x80},
         "mpeg user scan data: one or more BCD fields out of range for 'forward_I_offset': "
         "[00:0a.00]\n"},
        {0,
         {0x0C, 0x80, 0x80},
         "mpeg user scan data: one or more BCD fields out of range for 'previous_I_offset': "
         "[0c:00.00]\n"},
        {1,
         {0x00, 0x80, 0xFB},
         "mpeg user scan data: one or more BCD fields out of range for 'next_I_offset': "
         "[00:00.7b]\n"},
        {2, {0xFF, 0xFF, 0xFF}, ""},
        {3, {0x99, 0xD9, 0xF4}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::uint8_t offsets[12];
        std::memcpy(offsets, kGoodOffsets, 12);
        std::memcpy(offsets + 3 * c.field, c.bytes, 3);
        Bytes pack = V2Pack(Pes(0xE0, 2, 1.0, ScanInfoUserData(offsets)));
        CapturedLog cap;
        MpegScanContext ctx;
        ASSERT_EQ(Parse(pack, ctx, cap), kMpegPackSize);
        ASSERT_EQ(cap.lines().size(), *c.message ? 1u : 0u) << cap.Dump();
        if (*c.message) {
            EXPECT_EQ(cap.lines()[0].text, c.message);
        }
        ASSERT_TRUE(ctx.packet.HasScanInfo());
        // scanInfo is the offset in the pack of the user data tag 0x10. The length 14 and the
        // twelve offset bytes follow it unchanged.
        EXPECT_EQ(pack[ctx.packet.scanInfo], 0x10);
        EXPECT_EQ(pack[ctx.packet.scanInfo + 1], 0x0E);
        EXPECT_EQ(std::memcmp(&pack[ctx.packet.scanInfo + 2], offsets, 12), 0);
    }
}

// User data after code 0x000001B2 is read as tag and length pairs whose length includes the tag
// and length bytes. Tag 0x11 with length 5 is caption data, which is logged and skipped. Tag 0x10
// must have length 14 to count as scan data.
TEST(MpegScanInfo, OtherUserDataTags) {
    CapturedLog cap;
    MpegScanContext ctx;
    Bytes userData = {0, 0, 1, 0xB2, 0x11, 0x05, 1, 2, 3, 0x10, 0x06, 0x80, 0x80, 0x80, 0x80};
    Parse(V2Pack(Pes(0xE0, 2, 1.0, userData)), ctx, cap);
    EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "caption data seen -- not supported yet (len = 5)\n"));
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "invalid user scan data length (6 != 14)\n"));
    EXPECT_FALSE(ctx.packet.HasScanInfo());
    EXPECT_EQ(ctx.stream.scanData, 0u);

    // A tag longer than what is left of the packet is not read.
    Bytes cut = {0, 0, 1, 0xB2, 0x10, 0x0E, 0x00, 0x80, 0x80, 0x00};
    cap.Clear();
    Parse(V2Pack(Pes(0xE0, 2, 1.0, cut)), ctx, cap);
    // The cut tag is neither taken as scan data nor warned about.
    EXPECT_FALSE(ctx.packet.HasScanInfo());
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, ""), 0) << cap.Dump();
}

// The byte after the 0xBD PES header selects subtitle channel 0 to 3. ctx.packet.ogt starts over
// for each pack, while ctx.stream.ogt keeps every channel seen, so the end result marks channels 0
// and 3 only.
TEST(MpegSubtitle, ChannelsAndRange) {
    CapturedLog cap;
    MpegScanContext ctx;
    Parse(V1Pack(Pes(0xBD, 1, 1.0, {0, 0x11})), ctx, cap);
    EXPECT_TRUE(ctx.packet.ogt[0]);
    Parse(V1Pack(Pes(0xBD, 1, 1.0, {3, 0x11})), ctx, cap);
    EXPECT_TRUE(ctx.packet.ogt[3]);
    EXPECT_FALSE(ctx.packet.ogt[0]);
    // Channel 5 is warned about and sets no flag, leaving only the padding to classify the pack.
    Parse(V1Pack(Pes(0xBD, 1, 1.0, {5, 0x11})), ctx, cap);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "OGT channel out of range 5\n"));
    EXPECT_EQ(GetPacketType(ctx.packet), MPEG_PACKET_EMPTY); // only its padding counts
    Parse(V1Pack(Pes(0xBD, 1, 1.0, {})), ctx, cap);          // no channel byte
    const bool expected[4] = {true, false, false, true};
    EXPECT_EQ(std::memcmp(ctx.stream.ogt, expected, sizeof expected), 0);
}

// Every cut of a rich pack stays inside the bytes it is given (the sanitizer build checks the
// reads) and never claims a pack longer than the input.
TEST(MpegPacket, EveryPrefixOfAPackIsSafe) {
    std::uint8_t offsets[12];
    std::memcpy(offsets, kGoodOffsets, 12);
    Bytes es = Concat({SequenceHeader(480, 480, 2, 4),
                       GopHeader(),
                       PictureHeader(1),
                       ScanInfoUserData(offsets),
                       {0, 0, 1, 0xB2, 0x11, 0x04, 0, 0}});
    // An MPEG-2 pack with stuffing, a system header, video with scan data and caption user data,
    // audio, subtitle channel 1, and a closing program end code.
    Bytes pack = Concat({PackHeaderV2(1, 2, 3, 2),
                         SystemHeader({0xE0, 0xC0, 0xBD}),
                         Pes(0xE0, 2, 1.0, es),
                         Pes(0xC0, 2, 1.0, AudioFrameHeader(2, 3, 1, 1)),
                         Pes(0xBD, 2, 1.0, {1}),
                         {0, 0, 1, 0xB9}});
    for (std::size_t n = 0; n <= pack.size(); ++n) {
        CapturedLog cap;
        MpegScanContext ctx;
        // A copy of exactly n bytes, so that a read past it is a heap overflow.
        std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[n ? n : 1]);
        std::memcpy(cut.get(), pack.data(), n);
        std::size_t got = ParsePacket(cut.get(), n, true, ctx, cap);
        // The returned length never exceeds the bytes supplied, including for cuts that end inside
        // a header or packet.
        EXPECT_LE(got, n);
        if (n == pack.size()) {
            EXPECT_EQ(got, n);
            EXPECT_EQ(ctx.packet.aps, APS_ASGI);
            EXPECT_TRUE(ctx.packet.HasScanInfo());
            EXPECT_TRUE(ctx.stream.audio[0].seen);
            EXPECT_TRUE(ctx.stream.ogt[1]);
            EXPECT_TRUE(ctx.packet.pem);
        }
    }
}

// GetNorm matches exact size and frame rate pairs to named norms; every other pair is OTHER. Here
// GetNormName then names sizes with 240 or 480 lines NTSC, sizes with 288 or 576 lines PAL, and
// the rest UNKNOWN, printing the rate to two decimals.
TEST(MpegNorm, TableAndNames) {
    struct Case {
        unsigned w, h;
        double rate;
        MpegNorm norm;
        const char* name;
    };
    const Case cases[] = {
        {352, 240, 30000.0 / 1001.0, MPEG_NORM_NTSC, "NTSC SIF (352x240/30fps)"},
        {352, 240, 24000.0 / 1001.0, MPEG_NORM_FILM, "FILM SIF (352x240/24fps)"},
        {352, 288, 25, MPEG_NORM_PAL, "PAL SIF (352x288/25fps)"},
        {480, 576, 25, MPEG_NORM_PAL_S, "PAL 2/3 D-1 (480x576/25fps)"},
        {480, 480, 30000.0 / 1001.0, MPEG_NORM_NTSC_S, "NTSC 2/3 D-1 (480x480/30fps)"},
        {352, 240, 30, MPEG_NORM_OTHER, "NTSC UNKNOWN (352x240/30.00fps)"},
        {720, 480, 30000.0 / 1001.0, MPEG_NORM_OTHER, "NTSC UNKNOWN (720x480/29.97fps)"},
        {720, 576, 25, MPEG_NORM_OTHER, "PAL UNKNOWN (720x576/25.00fps)"},
        {352, 288, 50, MPEG_NORM_OTHER, "PAL UNKNOWN (352x288/50.00fps)"},
        {640, 360, 24, MPEG_NORM_OTHER, "UNKNOWN (640x360/24.00fps)"},
    };
    for (const Case& c : cases) {
        MpegVideoInfo v;
        v.hsize = c.w;
        v.vsize = c.h;
        v.frameRate = c.rate;
        EXPECT_EQ(GetNorm(v), c.norm) << c.name;
        EXPECT_EQ(GetNormName(v), c.name);
    }
    // The frame-rate codes give exactly the norms' rates.
    MpegVideoInfo film;
    film.hsize = 352;
    film.vsize = 240;
    film.frameRate = kMpegFrameRates[1];
    EXPECT_EQ(GetNorm(film), MPEG_NORM_FILM);
    // Two audio mode names as GetAudioModeName returns them.
    EXPECT_STREQ(GetAudioModeName(MPEG_AUDIO_JOINT_STEREO), "jstereo");
    EXPECT_STREQ(GetAudioModeName(MPEG_AUDIO_SINGLE_CHANNEL), "single");
}
