// The records as their bytes: what the burner presets and fills, where the other side reads it.
#include "engines/cd/cd_engine.h"
#include "engines/mjpgtools/mplex.h"
#include "engines/mpgtx/mpgtx.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engines;

namespace {

template <typename T, typename Record> T At(const Record& r, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&r) + offset, sizeof value);
    return value;
}

template <typename Record> unsigned char Byte(const Record& r, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(&r)[offset];
}

// The preset starts with the eight-byte marker, then fills its signed fields at fixed offsets from
// 28 to 68 with -1, in int32, double and int16 widths.
TEST(CdRecords, MediumInfoPreset) {
    CdMediumInfo info = PresetCdMediumInfo();
    EXPECT_EQ(std::memcmp(&info, "BS_NDEF\0", 8), 0);
    EXPECT_EQ(At<std::int32_t>(info, 28), -1);
    for (std::size_t off : {32u, 40u, 48u})
        EXPECT_EQ(At<double>(info, off), -1.0) << off;
    for (std::size_t off : {56u, 60u, 64u})
        EXPECT_EQ(At<std::int32_t>(info, off), -1) << off;
    EXPECT_EQ(At<std::int16_t>(info, 68), -1);
}

// The marker appears twice, at 0 and at 134, and the preset is not one uniform fill: some single
// bytes are 0xFF, while 398, 399, 406 and 407 must stay 0.
TEST(CdRecords, BurnOptionsPreset) {
    CdBurnOptions o = PresetCdBurnOptions();
    EXPECT_EQ(std::memcmp(&o, "BS_NDEF\0", 8), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&o) + 134, "BS_NDEF\0", 8), 0);
    for (std::size_t off : {128u, 400u, 408u})
        EXPECT_EQ(At<std::int32_t>(o, off), -1) << off;
    for (std::size_t off : {132u, 133u, 394u, 395u, 396u, 397u, 404u, 405u})
        EXPECT_EQ(Byte(o, off), 0xFF) << off;
    for (std::size_t off : {398u, 399u, 406u, 407u})
        EXPECT_EQ(Byte(o, off), 0) << off;
}

// Scan and burn records differ only in the byte at 520 and the int32 at 524: 1 and 0 for a scan, 0
// and 2 for a burn. Both put a backslash and its terminator at 260.
TEST(CdRecords, FileRecordsForScanAndBurn) {
    struct Case {
        CdFileRecord record;
        const char* path;
        std::uint8_t flag;
        std::int32_t value;
    };
    const Case cases[] = {{MakeCdScanRecord("/v/a.mpg"), "/v/a.mpg", 1, 0},
                          {MakeCdBurnRecord("/j/VideoCD.cue"), "/j/VideoCD.cue", 0, 2}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.record.sourcePath, c.path);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&c.record) + 260, "\\\0", 2), 0);
        EXPECT_EQ(Byte(c.record, 520), c.flag);
        EXPECT_EQ(At<std::int32_t>(c.record, 524), c.value);
    }
    // A path longer than the field is cut, still terminated.
    CdFileRecord r = MakeCdScanRecord(std::string(400, 'p'));
    // 400 characters go in and 259 remain, plus the terminator, so sourcePath spans the 260 bytes
    // before the field at 260.
    EXPECT_EQ(std::strlen(r.sourcePath), 259u);
}

// Filling the record with 0xAB first makes untouched bytes visible: the listed offsets must still
// hold 0xAB, so FillMplexParam writes its fields one by one instead of clearing the record.
TEST(MplexRecord, FillWritesTheValuesAndLeavesTheUnsetBytes) {
    MplexParam p;
    std::memset(&p, 0xAB, sizeof p);
    const char* inputs[] = {"/w/000.m2v", "/w/000.mpa", nullptr};
    ASSERT_TRUE(FillMplexParam(p, inputs, "/w/000_%d.mpg"));
    // Every field after the input pointer at 40 sits kPointerGrowth bytes further on, so those
    // offsets add g.
    const std::size_t g = kPointerGrowth;
    EXPECT_EQ(At<std::int16_t>(p, 0), 1);
    EXPECT_EQ(At<std::int16_t>(p, 2), 8);
    EXPECT_EQ(At<std::int32_t>(p, 4), 0);
    EXPECT_EQ(At<std::int32_t>(p, 8), 2000);
    EXPECT_EQ(At<std::int32_t>(p, 12), 0);
    EXPECT_EQ(At<std::int32_t>(p, 20), 256);
    EXPECT_EQ(Byte(p, 28), 1);
    EXPECT_EQ(At<std::int32_t>(p, 32), 0);
    EXPECT_EQ(Byte(p, 36), 0);
    // The record holds the caller's array itself, not a copy of it, so inputs must outlive any use
    // of p.
    EXPECT_EQ(At<const char* const*>(p, 40), inputs);
    EXPECT_STREQ(reinterpret_cast<const char*>(&p) + 44 + g, "/w/000_%d.mpg");
    EXPECT_EQ(Byte(p, 304 + g), 1);
    EXPECT_EQ(At<std::int32_t>(p, 308 + g), 9999);
    for (std::size_t off : {16u, 17u, 18u, 19u, 24u, 25u, 26u, 27u, 29u, 30u, 31u, 37u, 38u, 39u})
        EXPECT_EQ(Byte(p, off), 0xAB) << off;
    // The three bytes after the flag at 304 + g are left as they were.
    for (std::size_t off = 305; off < 308; ++off)
        EXPECT_EQ(Byte(p, off + g), 0xAB) << off;

    // Cut, a pattern would name other files: one too long is refused and left empty.
    EXPECT_FALSE(FillMplexParam(p, inputs, "/w/" + std::string(300, 'p') + "_%d.mpg"));
    EXPECT_EQ(Byte(p, 44 + g), 0);
    EXPECT_EQ(At<std::int32_t>(p, 308 + g), 9999);
}

TEST(MpgtxRecords, AbortAndPercentFields) {
    alignas(8) _mpgtx_demuxer_param_ p;
    std::memset(&p, 0, sizeof p);
    EXPECT_FALSE(DemuxAbortRequested(p));
    RequestDemuxAbort(p);
    EXPECT_TRUE(DemuxAbortRequested(p));
    EXPECT_EQ(At<std::int32_t>(p, 8 + kHandleGrowth), 1);
    SetDemuxPercent(p, 42.5f);
    EXPECT_EQ(DemuxPercent(p), 42.5f);
    EXPECT_EQ(At<float>(p, 2060 + kHandleGrowth), 42.5f);
}

} // namespace
