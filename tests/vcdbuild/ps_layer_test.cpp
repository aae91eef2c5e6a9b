#include "mpeg_pack_builder_support.h"
#include "ps_layer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mpegtest;

namespace {

// Parses `body` from an exact-size copy, so that a read past it is a heap overflow.
ps::Parse ParsePes(const Bytes& body, ps::PesHeader& h) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[body.size() + 1]);
    std::copy(body.begin(), body.end(), copy.get());
    return ps::ParsePesHeader(copy.get(), body.size(), h);
}

Bytes Stamp(unsigned prefix, std::uint64_t ticks) {
    BitWriter w;
    w.PutTimeStamp(prefix, ticks);
    return w.bytes();
}

} // namespace

// Both PES header forms, read leniently as the image builder does, and the stricter rules the
// demultiplexer and the check apply on top.
TEST(PsLayer, PesHeaderFormsAndStrictRules) {
    const Bytes pts = Stamp(2, 90000);
    const Bytes ptsDts = Concat({Stamp(3, 90000), Stamp(1, 89000)});
    const struct {
        const char* name;
        Bytes body;
        ps::Parse result;
        bool hasPts;
        std::size_t payload;
        bool strict;
    } cases[] = {
        {"mpeg2 pts", Concat({PesHeader(2, 1.0), {1, 2}}), ps::Parse::Ok, true, 8, true},
        {"mpeg2 none", Concat({PesHeader(2, std::nullopt), {1}}), ps::Parse::Ok, false, 3, true},
        // The flags say PTS but the header data is too short to hold it.
        {"mpeg2 pts outside", Concat({{0x80, 0x80, 0}, pts}), ps::Parse::Ok, true, 3, false},
        {"mpeg2 payload outside", {0x80, 0x00, 9, 0}, ps::Parse::Ok, false, 12, false},
        {"mpeg2 cut", {0x80}, ps::Parse::Truncated, false, 3, false},
        // The DTS runs past the packet; the PTS before it is whole and inside the header.
        {"mpeg2 dts cut", Concat({{0x80, 0xC0, 5}, pts, {1}}), ps::Parse::Truncated, true, 8, true},
        {"mpeg1 pts dts", Concat({{0xFF, 0x40, 0x2E}, ptsDts, {7}}), ps::Parse::Ok, true, 13, true},
        {"mpeg1 none", {0x0F, 7}, ps::Parse::Ok, false, 1, true},
        {"mpeg1 none odd byte", {0x00, 7}, ps::Parse::Ok, false, 1, false},
        {"mpeg1 16 stuffing", Concat({Bytes(16, 0xFF), {0x0F}}), ps::Parse::Ok, false, 17, true},
        {"mpeg1 17 stuffing", Concat({Bytes(17, 0xFF), {0x0F}}), ps::Parse::Ok, false, 18, false},
        {"mpeg1 only stuffing", Bytes(5, 0xFF), ps::Parse::Truncated, false, 6, false},
        {"mpeg1 pts cut", Bytes(pts.begin(), pts.end() - 1), ps::Parse::Truncated, false, 5, false},
        {"mpeg1 unknown code", {0x1F, 0}, ps::Parse::Unknown, false, 0, false},
        {"empty", {}, ps::Parse::Truncated, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ps::PesHeader h;
        const ps::Parse result = ParsePes(c.body, h);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(h.hasPts, c.hasPts);
        if (c.hasPts) {
            EXPECT_EQ(h.pts, 90000u);
        }
        if (c.result != ps::Parse::Unknown) {
            EXPECT_EQ(h.payloadOffset, c.payload);
        }
        EXPECT_EQ(ps::IsStrictPesHeader(result, h, c.body.size()), c.strict);
        EXPECT_EQ(h.missingMarkers, 0);
    }

    // The three markers of a time stamp are the lowest bits of its bytes 0, 2 and 4.
    Bytes noMarkers = Stamp(2, 90000);
    for (std::size_t i : {0, 2, 4})
        noMarkers[i] &= 0xFE;
    ps::PesHeader h;
    ASSERT_EQ(ParsePes(noMarkers, h), ps::Parse::Ok);
    EXPECT_EQ(h.missingMarkers, 3);
}

TEST(PsLayer, HeadersCutOffAreNotFilled) {
    const Bytes v1 = PackHeaderV1(123456789, 3528);
    const Bytes v2 = PackHeaderV2(123456789, 7, 6972, 2);
    ps::PackHeader pack;
    ASSERT_EQ(ps::ParsePackHeader(v1.data(), v1.size(), pack), ps::Parse::Ok);
    EXPECT_EQ(pack.length, 12u);
    EXPECT_EQ(pack.scr, 123456789u);
    ASSERT_EQ(ps::ParsePackHeader(v2.data(), v2.size(), pack), ps::Parse::Ok);
    EXPECT_EQ(pack.length, 16u);
    EXPECT_EQ(pack.scr, std::uint64_t{123456789} * 300 + 7);
    for (const Bytes* header : {&v1, &v2}) {
        for (std::size_t n = 0; n < header->size(); ++n) {
            SCOPED_TRACE(n);
            std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[n + 1]);
            std::copy(header->begin(), header->begin() + static_cast<std::ptrdiff_t>(n), cut.get());
            EXPECT_EQ(ps::ParsePackHeader(cut.get(), n, pack), ps::Parse::Truncated);
            EXPECT_EQ(pack.scr, 0u);
            EXPECT_EQ(pack.muxRate, 0u);
            EXPECT_EQ(pack.length, 0u);
        }
    }

    // 720x576, aspect 3, 25 frames/s, then the bit rate, marker, buffer size and flags.
    const Bytes seq = {0x2D, 0x02, 0x40, 0x33, 0x01, 0x38, 0xA0, 0x40};
    ps::SequenceHeader s;
    ASSERT_TRUE(ps::ParseSequenceHeader(seq.data(), seq.size(), s));
    EXPECT_EQ(s.width, 720u);
    EXPECT_EQ(s.height, 576u);
    EXPECT_EQ(s.aspectCode, 3u);
    EXPECT_EQ(s.frameRateCode, 3u);
    EXPECT_EQ(s.missingMarkers, 0);
    EXPECT_FALSE(ps::ParseSequenceHeader(seq.data(), seq.size() - 1, s));
    EXPECT_EQ(s.width, 0u);
    // The picture format alone needs only its four bytes.
    ASSERT_TRUE(ps::ParsePictureFormat(seq.data(), 4, s));
    EXPECT_EQ(s.height, 576u);
    EXPECT_FALSE(ps::ParsePictureFormat(seq.data(), 3, s));
}

TEST(PsLayer, AudioFrameHeaders) {
    const struct {
        Bytes bytes;
        bool parsed, valid;
        int version, layer, rate;
        unsigned mode;
    } cases[] = {
        {{0xFF, 0xFD, 0xC4, 0xC0}, true, true, 1, 2, 48000, 3},   // MPEG-1 Layer II, mono
        {{0xFF, 0xF3, 0x84, 0x00}, true, true, 2, 3, 24000, 0},   // MPEG-2 Layer III
        {{0xFF, 0xE3, 0x18, 0x40}, true, true, 25, 3, 8000, 1},   // MPEG-2.5
        {{0xFF, 0xED, 0xC4, 0x00}, true, false, 25, 2, 12000, 0}, // reserved version
        {{0xFF, 0xF9, 0xC4, 0x00}, true, false, 1, 0, 48000, 0},  // reserved layer
        {{0xFF, 0xFD, 0xF4, 0x00}, true, false, 1, 2, 48000, 0},  // forbidden bit rate
        {{0xFF, 0xFD, 0xCC, 0x00}, true, false, 1, 2, 0, 0},      // reserved rate
        {{0xFF, 0xFD, 0xC4}, false, false, 0, 0, 0, 0},           // cut off
        {{0xFF, 0x7D, 0xC4, 0x00}, false, false, 0, 0, 0, 0},     // no sync
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        ps::AudioFrameHeader h;
        ASSERT_EQ(ps::ParseAudioFrameHeader(c.bytes.data(), c.bytes.size(), h), c.parsed);
        if (!c.parsed) continue;
        EXPECT_EQ(h.Valid(), c.valid);
        EXPECT_EQ(h.Version(), c.version);
        EXPECT_EQ(h.Layer(), c.layer);
        EXPECT_EQ(h.SamplingRate(), c.rate);
        EXPECT_EQ(h.mode, c.mode);
    }
}
