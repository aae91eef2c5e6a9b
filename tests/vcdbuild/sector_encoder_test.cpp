/*
 * Checks the sector encoder against independent references. ComputeEdc and EdcUpdate are compared
 * with the bitwise ReferenceEdc over many lengths and offsets, and BCD and MSF conversion are
 * checked on fixed values. Sectors from MakeMode2Sector and MakeRawMode2Sector are inspected field
 * by field: sync at 0, a 4-byte header at 12, the subheader at 16 and the payload at 24. The
 * stored EDC is read back little-endian, and Form 1 parity is judged by the syndrome count from
 * CountBadCodeWords.
 */
#include "sector_check.h"
#include "sector_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Seeds a fresh mt19937 on each call, so the same seed always yields the same bytes and a failure
// repeats; each byte keeps the low 8 bits of one 32-bit draw.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// Reads four bytes little-endian starting at `at`, so bytes 0x78 0x56 0x34 0x12 give 0x12345678.
// The top byte is widened to 32 bits before its 24-bit shift so it cannot shift into the sign bit
// of a promoted int.
std::uint32_t StoredEdc(const Sector& s, std::size_t at) {
    return s[at] | (s[at + 1] << 8) | (s[at + 2] << 16) | (std::uint32_t(s[at + 3]) << 24);
}

TEST(Edc, MatchesBitwiseReferenceOnAllLengthsAndCheckValue) {
    const std::uint8_t check[] = "123456789";
    // Only nine bytes are hashed, so the array's terminating zero stays out of the check.
    EXPECT_EQ(ReferenceEdc(check, 9), 0x6EC2EDC4u); // the catalogued CD-ROM EDC check value
    // ComputeEdc takes inclusive first and last indices, so 0 to 8 covers the same nine bytes.
    EXPECT_EQ(ComputeEdc(check, 0, 8), 0x6EC2EDC4u);
    auto data = RandomBytes(2400, 7);
    // Lengths around the 16- and 64-byte steps of the folding loop.
    for (std::size_t len : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 79u, 80u, 127u,
                            128u, 129u, 2056u, 2332u, 2400u}) {
        for (std::size_t first : {0u, 1u, 3u}) {
            // Skips pairs that would run past the 2400-byte buffer, so length 2400 is tested only
            // from 0.
            if (first + len > data.size()) continue;
            // The last index is first + len - 1, so first 3 with len 16 covers bytes 3 through 18.
            EXPECT_EQ(ComputeEdc(data.data(), first, first + len - 1),
                      ReferenceEdc(data.data() + first, len))
                << "len " << len << " first " << first;
        }
    }
    // Feeding in pieces gives the same register as one pass.
    std::uint32_t split = EdcUpdate(EdcUpdate(0, data.data(), 1000), data.data() + 1000, 1400);
    // The register from the first 1000 bytes is carried into the remaining 1400, which together
    // make the whole 2400.
    EXPECT_EQ(split, ReferenceEdc(data.data(), 2400));
}

TEST(Edc, EmptyAndZeroRangesGiveZero) {
    std::vector<std::uint8_t> zeros(4096, 0);
    // Bytes 16 through 2071 are the 2056-byte span the Form 1 EDC covers; zero data with a zero
    // start register must stay zero.
    EXPECT_EQ(ComputeEdc(zeros.data(), 16, 2071), 0u);
    // A last index below the first is an empty range, and an empty range yields the start value 0.
    EXPECT_EQ(ComputeEdc(zeros.data(), 10, 9), 0u);
    std::uint8_t one = 0x5A;
    EXPECT_EQ(ComputeEdc(&one, 0, 0), ReferenceEdc(&one, 1));
    EXPECT_EQ(ComputeEdc(&one, 1, 0), 0u);
}

TEST(Bcd, ConversionsOfValuesAndSectorCounts) {
    struct Case {
        unsigned value;
        std::uint8_t bcd;
    } bcd[] = {{0, 0x00}, {9, 0x09}, {10, 0x10}, {59, 0x59}, {74, 0x74}, {99, 0x99}};
    // Each decimal digit takes one nibble, so 59 becomes 0x59.
    for (auto c : bcd)
        EXPECT_EQ(support::ToBcd(c.value), c.bcd) << c.value;

    struct Msf {
        std::uint32_t lba;
        std::uint8_t m, s, f;
    } msf[] = {{0, 0, 0, 0},
               {150, 0x00, 0x02, 0x00},
               {300, 0x00, 0x04, 0x00},
               {4649, 0x01, 0x01, 0x74},
               {4500, 0x01, 0x00, 0x00},
               {449999, 0x99, 0x59, 0x74}};
    // LbaToMsf adds no offset. 150 frames give 00:02:00, so there are 75 frames a second; 4649 = 1
    // * 4500 + 1 * 75 + 74 gives 01:01:74, and 449999 gives the top value 99:59:74, all in BCD.
    for (auto c : msf) {
        std::uint8_t out[3];
        support::LbaToMsf(c.lba, out);
        EXPECT_EQ(out[0], c.m) << c.lba;
        EXPECT_EQ(out[1], c.s) << c.lba;
        EXPECT_EQ(out[2], c.f) << c.lba;
    }
}

TEST(Mode2Sector, Form2CarriesPayloadAndEdcButNoEcc) {
    auto payload = RandomBytes(support::kForm2DataSize, 11);
    Sector s;
    // Prefilling with 0xEE makes any byte the encoder fails to write visible.
    s.fill(0xEE);
    MakeMode2Sector(s.data(), payload.data(), 0, 1, 1, 0x62, 0x0F);
    const std::uint8_t sync[12] = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(std::memcmp(s.data(), sync, 12), 0);
    // Address 0 is written as 150 frames, 00:02:00, followed by the mode byte 2.
    const std::uint8_t header[4] = {0x00, 0x02, 0x00, 0x02};
    EXPECT_EQ(std::memcmp(s.data() + 12, header, 4), 0);
    // The four subheader bytes passed in are stored twice in a row.
    const std::uint8_t sub[8] = {1, 1, 0x62, 0x0F, 1, 1, 0x62, 0x0F};
    EXPECT_EQ(std::memcmp(s.data() + 16, sub, 8), 0);
    EXPECT_EQ(std::memcmp(s.data() + 24, payload.data(), support::kForm2DataSize), 0);
    // For Form 2 the EDC covers the 2332 bytes from the subheader on and is stored at 2348, right
    // after them.
    EXPECT_EQ(StoredEdc(s, 2348), ReferenceEdc(s.data() + 16, 2332));
}

TEST(Mode2Sector, Form1ParityIsComputedWithTheHeaderZero) {
    for (std::uint32_t lsn : {0u, 18u, 4499u, 449000u}) {
        // Seeding with lsn + 3 gives each address its own payload.
        auto payload = RandomBytes(support::kForm1DataSize, lsn + 3);
        Sector s;
        MakeMode2Sector(s.data(), payload.data(), lsn, 0, 0, SM_DATA | SM_EOR, 0);
        std::uint8_t msf[3];
        // The header carries lsn + 150, so 4499 becomes 4649, 01:01:74.
        support::LbaToMsf(lsn + 150, msf);
        EXPECT_EQ(std::memcmp(s.data() + 12, msf, 3), 0);
        EXPECT_EQ(s[15], 2);
        EXPECT_EQ(std::memcmp(s.data() + 24, payload.data(), support::kForm1DataSize), 0);
        // The Form 1 EDC spans the 2056 bytes from 16 through the end of the payload and is stored
        // at 2072.
        EXPECT_EQ(StoredEdc(s, 2072), ReferenceEdc(s.data() + 16, 2056));
        // With true the code words are checked with the header taken as zero, matching how the
        // parity was built.
        EXPECT_EQ(CountBadCodeWords(s, true), 0) << "lsn " << lsn;
        // With the real (non-zero) header the code words do not close: the header was zero.
        EXPECT_GT(CountBadCodeWords(s, false), 0) << "lsn " << lsn;
    }
}

TEST(Mode2Sector, SyndromeCheckCatchesACorruptedByte) {
    auto payload = RandomBytes(support::kForm1DataSize, 99);
    Sector s;
    MakeMode2Sector(s.data(), payload.data(), 1000, 0, 0, SM_DATA, 0);
    // The flips below only mean something if the untouched sector passes.
    ASSERT_EQ(CountBadCodeWords(s, true), 0);
    // The positions cover the first and last payload bytes (24 and 2071), bytes after the EDC, and
    // the last byte of the sector; each single-bit flip must break at least one code word.
    for (std::size_t at : {24u, 1000u, 2071u, 2080u, 2250u, 2351u}) {
        Sector bad = s;
        bad[at] ^= 0x01;
        EXPECT_GT(CountBadCodeWords(bad, true), 0) << "byte " << at;
    }
}

TEST(Mode2Sector, AllZeroForm1SectorHasZeroParity) {
    std::vector<std::uint8_t> zeros(support::kForm1DataSize, 0);
    Sector s;
    // Parity is built over a zero header. Zero subheader, zero data and their zero EDC therefore
    // leave every byte from 2072 on zero, even though the header of address 0 is not zero.
    MakeMode2Sector(s.data(), zeros.data(), 0, 0, 0, 0, 0);
    for (std::size_t i = 2072; i < support::kRawSectorSize; ++i)
        ASSERT_EQ(s[i], 0) << i;
}

TEST(Mode2Sector, RawPayloadIsKeptAsIs) {
    auto payload = RandomBytes(support::kMode2SectorSize, 5);
    Sector s;
    // The 0xAA fill shows whether sync bytes 0 and 11 were rewritten.
    s.fill(0xAA);
    MakeRawMode2Sector(s.data(), payload.data(), 4499);
    // Address 4499 becomes 4649 frames, 01:01:74, followed by mode 2. The raw form takes no
    // subheader arguments and copies the payload unchanged from byte 16.
    const std::uint8_t header[4] = {0x01, 0x01, 0x74, 0x02};
    EXPECT_EQ(std::memcmp(s.data() + 12, header, 4), 0);
    EXPECT_EQ(s[0], 0x00);
    EXPECT_EQ(s[11], 0x00);
    EXPECT_EQ(std::memcmp(s.data() + 16, payload.data(), support::kMode2SectorSize), 0);
}

} // namespace
