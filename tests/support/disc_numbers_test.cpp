/*
 * Checks the byte-order store and load helpers for 16-, 24- and 32-bit values in both orders, and
 * the conversion of a sector count to BCD minutes, seconds and frames at 75 sectors a second and
 * 4500 a minute. Each byte-order case is stored into a buffer with a guard byte, and loaded
 * separately from its expected bytes, so a store error and a load error show up apart.
 */
#include "support/bcd_msf.h"
#include "support/byte_order.h"
#include "support/cd_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ByteOrder, StoresAndLoadsInBothOrders) {
    // Each case holds the width, the value and its expected bytes; be and le must be exactly
    // bits/8 bytes long, since the guard byte's place is found from their size.
    const struct {
        int bits;
        std::uint32_t value;
        std::vector<std::uint8_t> be, le;
    } cases[] = {
        {16, 0x0000, {0x00, 0x00}, {0x00, 0x00}},
        {16, 0x1234, {0x12, 0x34}, {0x34, 0x12}},
        {16, 0xFF01, {0xFF, 0x01}, {0x01, 0xFF}},
        {24, 0x123456, {0x12, 0x34, 0x56}, {0x56, 0x34, 0x12}},
        {24, 0xFFFFFF, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
        {32, 0x12345678, {0x12, 0x34, 0x56, 0x78}, {0x78, 0x56, 0x34, 0x12}},
        {32, 0x80000001, {0x80, 0x00, 0x00, 0x01}, {0x01, 0x00, 0x00, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << std::hex << c.value);
        // One byte more than the value on each side shows that nothing is written beyond it.
        std::vector<std::uint8_t> be(c.be.size() + 1, 0xAA), le(c.le.size() + 1, 0xAA);
        std::uint32_t loadedBe = 0, loadedLe = 0;
        switch (c.bits) {
        case 16:
            support::StoreBE16(be.data(), static_cast<std::uint16_t>(c.value));
            support::StoreLE16(le.data(), static_cast<std::uint16_t>(c.value));
            // Loads read from the expected bytes, not from what was just stored, so matching
            // errors in a store and its load cannot cancel each other out.
            loadedBe = support::LoadBE16(c.be.data());
            loadedLe = support::LoadLE16(c.le.data());
            break;
        case 24:
            support::StoreBE24(be.data(), c.value);
            support::StoreLE24(le.data(), c.value);
            loadedBe = support::LoadBE24(c.be.data());
            loadedLe = support::LoadLE24(c.le.data());
            break;
        default:
            support::StoreBE32(be.data(), c.value);
            support::StoreLE32(le.data(), c.value);
            loadedBe = support::LoadBE32(c.be.data());
            loadedLe = support::LoadLE32(c.le.data());
        }
        EXPECT_EQ(std::vector<std::uint8_t>(be.begin(), be.end() - 1), c.be);
        EXPECT_EQ(std::vector<std::uint8_t>(le.begin(), le.end() - 1), c.le);
        EXPECT_EQ(be.back(), 0xAA);
        EXPECT_EQ(le.back(), 0xAA);
        EXPECT_EQ(loadedBe, c.value);
        EXPECT_EQ(loadedLe, c.value);
    }
}

TEST(BcdMsf, SectorCountsAtTheEdgesOfSecondsAndMinutes) {
    // The text form counts 75 sectors to a second: 4499 + kDiscAddressOffset is 4649, which is one
    // minute (4500) plus 149 sectors, that is 1 second and 74 frames, so 01:01.74. The last case
    // is the largest value that two BCD digits per field can hold.
    const struct {
        std::uint32_t sectors;
        std::uint8_t msf[3];
        const char* text;
    } cases[] = {
        {0, {0x00, 0x00, 0x00}, "00:00.00"},
        {74, {0x00, 0x00, 0x74}, "00:00.74"},
        {75, {0x00, 0x01, 0x00}, "00:01.00"},
        {support::kDiscAddressOffset, {0x00, 0x02, 0x00}, "00:02.00"},
        {4499, {0x00, 0x59, 0x74}, "00:59.74"},
        {4500, {0x01, 0x00, 0x00}, "01:00.00"},
        {4499 + support::kDiscAddressOffset, {0x01, 0x01, 0x74}, "01:01.74"},
        {99 * 4500 + 59 * 75 + 74, {0x99, 0x59, 0x74}, "99:59.74"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sectors);
        // Filled with 0xEE so that a byte LbaToMsf left unwritten would differ from every expected
        // value.
        std::uint8_t msf[3] = {0xEE, 0xEE, 0xEE};
        support::LbaToMsf(c.sectors, msf);
        EXPECT_EQ(msf[0], c.msf[0]);
        EXPECT_EQ(msf[1], c.msf[1]);
        EXPECT_EQ(msf[2], c.msf[2]);
        EXPECT_EQ(support::FormatMsf(c.sectors), c.text);
        // Back from the BCD digits to the count.
        auto decimal = [](std::uint8_t b) { return (b >> 4) * 10u + (b & 0x0F); };
        EXPECT_EQ(decimal(msf[0]) * support::kSectorsPerMinute +
                      decimal(msf[1]) * support::kSectorsPerSecond + decimal(msf[2]),
                  c.sectors);
    }
    // Every two-digit value puts its tens in the high nibble, so 42 becomes 0x42.
    for (unsigned v = 0; v < 100; ++v)
        EXPECT_EQ(support::ToBcd(v), ((v / 10) << 4) + v % 10) << v;
}

} // namespace
