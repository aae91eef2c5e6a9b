/*
 * Checks the ISO 9660 writers byte by byte against hand-computed layouts: volume descriptors, the
 * XA system-use field, directory areas and path tables. Every output buffer starts filled with
 * 0xEE, so a byte a writer should have cleared, or a write past a field or sector, shows up as a
 * mismatch. Messages go to a CapturedLog and are matched by level and text. Directory tests must
 * call DirInitNew on a buffer before DirAddEntry appends to it, and path-table tests must call
 * PathTableInit before the add calls.
 */
#include "iso9660_structs.h"
#include "iso9660_text.h"
#include "log_capture.h"
#include "support/cd_geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns n raw bytes into a string so a fixed-width field, including any spaces and NUL bytes,
// compares in one assertion.
std::string Field(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Right-pads s with spaces to n characters; n must be at least s.size(), since the unsigned
// subtraction would otherwise wrap.
std::string Padded(const std::string& s, std::size_t n) {
    return s + std::string(n - s.size(), ' ');
}

// Each case writes into a 16-byte buffer of 0xEE. All 14 system-use bytes must match, and su[14]
// must still hold 0xEE, which shows the writer stops after 14 bytes. Across the cases only byte 4
// and byte 8 change, and byte 8 carries fileNumber.
TEST(XaSystemUse, FieldsByteByByte) {
    struct {
        std::uint16_t attributes;
        std::uint8_t fileNumber;
        std::uint8_t want[14];
    } cases[] = {
        {kXaAttrDirectory, 0, {0, 0, 0, 0, 0x8D, 0x55, 'X', 'A', 0, 0, 0, 0, 0, 0}},
        {kXaAttrForm1File, 0, {0, 0, 0, 0, 0x0D, 0x55, 'X', 'A', 0, 0, 0, 0, 0, 0}},
        {kXaAttrForm2File, 3, {0, 0, 0, 0, 0x15, 0x55, 'X', 'A', 3, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::uint8_t su[16];
        std::memset(su, 0xEE, sizeof su);
        SetXaSystemUse(su, c.attributes, c.fileNumber);
        // On failure, the attributes value is printed in hex to show which case failed.
        EXPECT_EQ(0, std::memcmp(su, c.want, 14)) << std::hex << c.attributes;
        EXPECT_EQ(su[14], 0xEE);
    }
}

TEST(Pvd, FieldsAsLaidOut) {
    CapturedLog cap;
    // The root record given to SetPvd has extent 18 at offset 2, size 2048 at offset 10 and flags
    // 2 at offset 25, and its length byte claims 48.
    std::vector<std::uint8_t> root(48, 0);
    root[0] = 48;
    SetBoth32(root.data() + 2, 18);
    SetBoth32(root.data() + 10, 2048);
    root[25] = 2;
    // The whole sector starts as 0xEE, so the zero-range checks at the end prove that SetPvd
    // cleared every byte it does not fill.
    std::vector<std::uint8_t> s(support::kForm1DataSize, 0xEE);
    // 2023-05-06 12:34:56 UTC
    SetPvd(cap, s.data(), "my_disc", "PUBLISHER", "APP", 1234, root.data(), 20, 21, 10, 1683376496);

    // The lower-case volume id 'my_disc' draws no warning here, while the lower-case publisher in
    // the next test does.
    EXPECT_TRUE(cap.lines().empty()) << cap.Dump();
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(Field(&s[1], 5), "CD001");
    EXPECT_EQ(s[6], 1);
    EXPECT_EQ(s[7], 0);
    // The system identifier is fixed text that does not depend on any argument.
    EXPECT_EQ(Field(&s[8], 32), Padded("CD-RTOS CD-BRIDGE", 32));
    EXPECT_EQ(Field(&s[40], 32), "my_disc" + std::string(25, ' '));
    // The volume space size argument, 1234, is stored little-endian at 80 and big-endian at 84.
    EXPECT_EQ(support::LoadLE32(&s[80]), 1234u);
    EXPECT_EQ(support::LoadBE32(&s[84]), 1234u);
    // Offsets 120 and 124 each hold the value 1 as a little-endian and then a big-endian 16-bit
    // number.
    for (std::size_t off : {120u, 124u}) {
        EXPECT_EQ(support::LoadLE16(&s[off]), 1u);
        EXPECT_EQ(support::LoadBE16(&s[off + 2]), 1u);
    }
    EXPECT_EQ(support::LoadLE16(&s[128]), 2048u);
    EXPECT_EQ(support::LoadBE16(&s[130]), 2048u);
    // The argument 10 is the path table size in both byte orders. The argument 20 goes
    // little-endian at 140 and 21 goes big-endian at 148, and the word after each stays zero.
    EXPECT_EQ(support::LoadLE32(&s[132]), 10u);
    EXPECT_EQ(support::LoadBE32(&s[136]), 10u);
    EXPECT_EQ(support::LoadLE32(&s[140]), 20u);
    EXPECT_EQ(support::LoadLE32(&s[144]), 0u);
    EXPECT_EQ(support::LoadBE32(&s[148]), 21u);
    EXPECT_EQ(support::LoadLE32(&s[152]), 0u);
    // The descriptor keeps a 34-byte root record. Its length byte is rewritten, and exactly the 33
    // bytes after the input's length byte are copied, so the input's 14 trailing XA bytes are left
    // out.
    EXPECT_EQ(s[156], 34) << "root record length forced to 34";
    EXPECT_EQ(0, std::memcmp(&s[157], &root[1], 33));
    // The volume set identifier gets only spaces, because SetPvd has no argument for it.
    EXPECT_EQ(Field(&s[190], 128), std::string(128, ' '));
    EXPECT_EQ(Field(&s[318], 128), Padded("PUBLISHER", 128));
    // The data preparer field is fixed text, independent of the arguments.
    EXPECT_EQ(Field(&s[446], 128), Padded("QUVODISCBUILDER 6.0.7.10(WIN32)", 128));
    EXPECT_EQ(Field(&s[574], 128), Padded("APP", 128));
    EXPECT_EQ(Field(&s[702], 3 * 37), std::string(3 * 37, ' '));
    // The creation and modification dates keep only the calendar day of the timestamp; the time of
    // day is written as zeros and is followed by a zero offset byte.
    EXPECT_EQ(Field(&s[813], 17), std::string("2023050600000000") + '\0');
    EXPECT_EQ(Field(&s[830], 17), std::string("2023050600000000") + '\0');
    // The expiration and effective dates are unset: sixteen '0' characters and a zero byte.
    EXPECT_EQ(Field(&s[847], 17), std::string(16, '0') + '\0');
    EXPECT_EQ(Field(&s[864], 17), std::string(16, '0') + '\0');
    EXPECT_EQ(s[881], 1);
    // The XA signature sits at offset 1024 of the descriptor.
    EXPECT_EQ(Field(&s[1024], 8), "CD-XA001");
    // Everything else is zero.
    auto zero = [&](std::size_t from, std::size_t to) {
        // An ASSERT inside the lambda returns only from the lambda. The first bad byte therefore
        // ends that range, and the later ranges are still checked.
        for (std::size_t i = from; i < to; ++i)
            ASSERT_EQ(s[i], 0) << "offset " << i;
    };
    zero(72, 80);
    zero(88, 120);
    zero(882, 1024);
    zero(1032, support::kForm1DataSize);
}

TEST(Pvd, TextWarningsGoToTheLog) {
    CapturedLog cap;
    std::vector<std::uint8_t> s(support::kForm1DataSize);
    // A null root record and zero path-table values are passed, and the time argument is left out;
    // only the warnings and the copied text matter here.
    SetPvd(cap, s.data(), "MY DISC", "publisher", "", 1, nullptr, 0, 0, 0);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "string 'MY DISC' fails d-character constraint (pos = 2)"));
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "string 'publisher' fails a-character constraint (pos = 0)"));
    // A string that fails its character check is still written unchanged.
    EXPECT_EQ(Field(&s[40], 7), "MY DISC");
}

TEST(Terminator, TypeSignatureVersionRestZero) {
    std::vector<std::uint8_t> s(support::kForm1DataSize, 0xEE);
    // Besides the type byte 255 and the signature, every byte from 7 to the end of the sector must
    // be zero, overwriting the 0xEE fill.
    SetTerminator(s.data());
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(Field(&s[1], 5), "CD001");
    EXPECT_EQ(s[6], 1);
    for (std::size_t i = 7; i < support::kForm1DataSize; ++i)
        ASSERT_EQ(s[i], 0) << i;
}

// RecordSize adds the name to the 33 fixed bytes and pads that to even, then adds the system use
// and pads to even again. For example, name 2 and su 13 give 35, padded to 36, plus 13 gives 49,
// padded to 50. An empty name still gives 34.
TEST(RecordSize, PaddingOfNameAndSystemUse) {
    struct {
        std::size_t name, su, want;
    } cases[] = {{1, 0, 34},  {1, 14, 48}, {2, 14, 50}, {10, 14, 58},
                 {9, 14, 56}, {1, 13, 48}, {2, 13, 50}, {0, 0, 34}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordSize(c.name, c.su), c.want) << c.name << "/" << c.su;
}

// Before each test, su is filled with the directory XA bytes that every record below carries.
class DirRecords : public ::testing::Test {
  protected:
    void SetUp() override { SetXaSystemUse(su, kXaAttrDirectory, 0); }
    CapturedLog cap;
    std::uint8_t su[kXaSystemUseSize];
};

TEST_F(DirRecords, InitNewWritesDotAndDotDot) {
    // The buffer is 16 bytes longer than the directory and filled with 0xEE, so any clearing past
    // the 4096 bytes given as its size shows.
    std::vector<std::uint8_t> dir(4096 + 16, 0xEE);
    // Arguments after the buffer: buffer size 4096, own extent 30, own size 4096, the system-use
    // bytes, then the parent's extent 18 and size 2048.
    ASSERT_EQ(DirInitNew(cap, dir.data(), 4096, 30, 4096, su, sizeof su, 18, 2048), 0);
    const std::uint8_t* r = dir.data();
    // "." is RecordSize(1, 14) = 48 bytes, and its extent and size appear in both byte orders.
    EXPECT_EQ(r[0], 48);
    EXPECT_EQ(support::LoadLE32(r + 2), 30u);
    EXPECT_EQ(support::LoadBE32(r + 6), 30u);
    EXPECT_EQ(support::LoadLE32(r + 10), 4096u);
    EXPECT_EQ(support::LoadBE32(r + 14), 4096u);
    // These are the default record-date bytes, the same ones SetRecordDate writes for time 0 in
    // the text tests.
    EXPECT_EQ(r[18], 78);
    EXPECT_EQ(r[19], 7);
    EXPECT_EQ(r[20], 14);
    EXPECT_EQ(r[25], 2);
    EXPECT_EQ(support::LoadLE16(r + 28), 1u);
    EXPECT_EQ(support::LoadBE16(r + 30), 1u);
    // The name length is 1 and the name byte is 0 for "."; ".." below uses name byte 1.
    EXPECT_EQ(r[32], 1);
    EXPECT_EQ(r[33], 0);
    EXPECT_EQ(0, std::memcmp(r + 34, su, 14));
    r += 48;
    EXPECT_EQ(r[0], 48);
    // ".." takes the parent's extent and size, not the directory's own.
    EXPECT_EQ(support::LoadLE32(r + 2), 18u);
    EXPECT_EQ(support::LoadLE32(r + 10), 2048u);
    EXPECT_EQ(r[25], 2);
    EXPECT_EQ(r[32], 1);
    EXPECT_EQ(r[33], 1);
    EXPECT_EQ(0, std::memcmp(r + 34, su, 14));
    // Everything after the two 48-byte records, up to the directory size, is cleared.
    for (std::size_t i = 96; i < 4096; ++i)
        ASSERT_EQ(dir[i], 0) << i;
    EXPECT_EQ(dir[4096], 0xEE) << "cleared past its size";
}

TEST_F(DirRecords, RecordsNeverCrossASectorAndNeverPassTheDirectory) {
    // 4096 + 64 bytes are passed as the buffer size, but the directory records 4096 as its size,
    // and the sentinel check at the end shows that 4096 is the limit used.
    std::vector<std::uint8_t> dir(4096 + 64, 0xEE);
    ASSERT_EQ(DirInitNew(cap, dir.data(), 4096, 18, 4096, su, sizeof su, 18, 4096), 0);
    std::uint8_t fsu[kXaSystemUseSize];
    SetXaSystemUse(fsu, kXaAttrForm1File, 0);
    // 96 + 33 * 58 = 2010; the 34th record would end at 2068 and moves to 2048.
    char name[] = "FILE00.D;1";
    int added = 0;
    for (; added < 70; ++added) {
        name[4] = static_cast<char>('0' + added / 10);
        name[5] = static_cast<char>('0' + added % 10);
        // A nonzero return ends the loop, and added then counts the entries that were accepted.
        if (DirAddEntry(cap, dir.data(), dir.size(), name, 100, 5, 0, fsu, sizeof fsu, 0) != 0)
            break;
    }
    // Record index 32 starts at 96 + 32 * 58 = 1952 and ends at 2010; the zero at 2010 marks the
    // padding that was left.
    EXPECT_EQ(dir[96 + 32 * 58], 58);
    EXPECT_EQ(dir[96 + 33 * 58], 0) << "gap before the sector boundary";
    EXPECT_EQ(dir[2048], 58);
    // The name starts at offset 33 of the record. 33 + 10 = 43 is odd, so one pad byte follows and
    // the XA field starts at 44.
    EXPECT_EQ(Field(&dir[2048 + 33], 10), "FILE33.D;1");
    EXPECT_EQ(0, std::memcmp(&dir[2048 + 44], fsu, 14)) << "XA field after the padded name";
    // The second sector holds 2048 / 58 = 35 records; the next one is refused.
    EXPECT_EQ(added, 33 + 35);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "does not fit")) << cap.Dump();
    // None of the 64 bytes past the recorded size was touched, even though they were inside the
    // buffer size passed in.
    for (std::size_t i = 4096; i < dir.size(); ++i)
        ASSERT_EQ(dir[i], 0xEE) << i;
}

TEST_F(DirRecords, BufferSmallerThanTheRecordedSizeIsTheLimit) {
    std::vector<std::uint8_t> dir(2048, 0);
    ASSERT_EQ(DirInitNew(cap, dir.data(), 2048, 18, 2048, su, sizeof su, 18, 2048), 0);
    // The size is overwritten in both byte orders, so no broken-order warning arises, and the
    // 2048-byte buffer size becomes the binding limit.
    SetBoth32(dir.data() + 10, 8192); // claims more than the buffer holds
    // The name is 199 'A's with a terminating zero: RecordSize(199, 14) = 232 + 14 = 246 bytes per
    // record.
    std::uint8_t name[200];
    std::memset(name, 'A', sizeof name);
    name[199] = 0;
    int n = 0;
    // ASSERT_LT caps the loop at 100 in case entries were never refused.
    while (DirAddEntry(cap, dir.data(), dir.size(), reinterpret_cast<char*>(name), 1, 1, 0, su,
                       sizeof su, 0) == 0)
        ASSERT_LT(++n, 100);
    // (2048 - 96) / 246 = 7, so the eighth entry is refused because it would pass the end of the
    // buffer.
    EXPECT_EQ(n, static_cast<int>((2048 - 96) / RecordSize(199, 14)));
}

TEST_F(DirRecords, RefusesAndReports) {
    std::vector<std::uint8_t> dir(2048, 0);
    // A directory size of 4096 does not fit the 2048-byte buffer and is refused.
    EXPECT_EQ(DirInitNew(cap, dir.data(), 2048, 18, 4096, su, sizeof su, 18, 4096), -1);
    // A size of 1000 is refused too, although it fits the buffer.
    EXPECT_EQ(DirInitNew(cap, dir.data(), 2048, 18, 1000, su, sizeof su, 18, 1000), -1);
    ASSERT_EQ(DirInitNew(cap, dir.data(), 2048, 18, 2048, su, sizeof su, 18, 2048), 0);
    const std::string tooLong(208, 'N'); // 33 + 208 -> 242, + 14 = 256 > 255
    // With a 208-character name the record would need 256 bytes, one more than its length byte can
    // hold.
    EXPECT_EQ(DirAddEntry(cap, dir.data(), 2048, tooLong.c_str(), 1, 1, 0, su, 14, 0), -1);
    // One character less gives 33 + 207 = 240, which is even, plus 14 = 254, so the entry is
    // accepted.
    EXPECT_EQ(DirAddEntry(cap, dir.data(), 2048, tooLong.c_str() + 1, 1, 1, 0, su, 14, 0), 0);
    EXPECT_EQ(dir[96], 254);
    // Exactly three errors: the two refused DirInitNew calls and the over-long name.
    EXPECT_EQ(cap.Count(VCD_LOG_ERROR, ""), 3) << cap.Dump();
}

TEST_F(DirRecords, BrokenOwnLengthWarnsAndUsesLittleEndian) {
    std::vector<std::uint8_t> dir(4096, 0);
    ASSERT_EQ(DirInitNew(cap, dir.data(), 4096, 18, 2048, su, sizeof su, 18, 2048), 0);
    // Only the big-endian copy of the directory's own size is changed to 4096, so the two halves
    // disagree and the little-endian 2048 is the value used.
    support::StoreBE32(dir.data() + 14, 4096);
    EXPECT_EQ(DirAddEntry(cap, dir.data(), dir.size(), "A", 19, 2048, 2, su, 14, 0), 0);
    EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "from_733: broken byte order"));
    // The record still lands at 96 with length 48, which shows the add went through.
    EXPECT_EQ(dir[96], 48);
}

// An entry has a name length byte, a zero byte, a 4-byte extent, a 2-byte parent number, the name
// and a pad byte when the name length is odd. The root's empty name is stored as one zero byte, so
// it takes 10 bytes; MPEGAV takes 14 and VCD 12, for 36 in all.
TEST(PathTables, EntriesInBothByteOrders) {
    CapturedLog cap;
    std::vector<std::uint8_t> l(support::kForm1DataSize, 0xEE), m(support::kForm1DataSize, 0xEE);
    // Both sectors start as 0xEE; PathTableSize reads 0 right after init.
    PathTableInit(l.data());
    PathTableInit(m.data());
    EXPECT_EQ(PathTableSize(l.data()), 0u);
    // Each add returns the 1-based number of the entry it wrote.
    EXPECT_EQ(PathTableAddL(cap, l.data(), "", 18, 1), 1);
    EXPECT_EQ(PathTableAddM(cap, m.data(), "", 18, 1), 1);
    EXPECT_EQ(PathTableAddL(cap, l.data(), "MPEGAV", 19, 1), 2);
    EXPECT_EQ(PathTableAddM(cap, m.data(), "MPEGAV", 19, 1), 2);
    // Extent 0x01020304 and parent 0x0102 expose the byte order: L stores 04 03 02 01 and 02 01,
    // while M stores them the other way round.
    EXPECT_EQ(PathTableAddL(cap, l.data(), "VCD", 0x01020304, 0x0102), 3);
    EXPECT_EQ(PathTableAddM(cap, m.data(), "VCD", 0x01020304, 0x0102), 3);
    EXPECT_EQ(PathTableSize(l.data()), 10u + 14u + 12u);
    EXPECT_EQ(PathTableSize(m.data()), 36u);
    const std::uint8_t wantL[] = {1,  0, 18, 0, 0, 0, 1,   0,   0,   0,   6,   0,
                                  19, 0, 0,  0, 1, 0, 'M', 'P', 'E', 'G', 'A', 'V',
                                  3,  0, 4,  3, 2, 1, 2,   1,   'V', 'C', 'D', 0};
    const std::uint8_t wantM[] = {1, 0, 0, 0,  0, 18, 0,   1,   0,   0,   6,   0,
                                  0, 0, 0, 19, 0, 1,  'M', 'P', 'E', 'G', 'A', 'V',
                                  3, 0, 1, 2,  3, 4,  1,   2,   'V', 'C', 'D', 0};
    EXPECT_EQ(0, std::memcmp(l.data(), wantL, sizeof wantL));
    EXPECT_EQ(0, std::memcmp(m.data(), wantM, sizeof wantM));
    // The byte after the last entry is zero, which is what lets the table's size be found again.
    EXPECT_EQ(l[36], 0);
}

TEST(PathTables, FullSectorIsRefused) {
    CapturedLog cap;
    std::vector<std::uint8_t> l(support::kForm1DataSize + 16, 0xEE);
    PathTableInit(l.data());
    // 8 + 8 = 16 bytes per entry: 128 fit exactly.
    int last = 0;
    // Each entry takes 8 fixed bytes plus the even name "ABCDEFGH", 16 bytes in all, so entry 128
    // ends exactly at 2048.
    for (int i = 0; i < 128; ++i)
        last = PathTableAddL(cap, l.data(), "ABCDEFGH", 20, 1);
    EXPECT_EQ(last, 128);
    EXPECT_EQ(PathTableSize(l.data()), 2048u);
    // "A" would need 10 more bytes, so the add returns -1 and logs an error.
    EXPECT_EQ(PathTableAddL(cap, l.data(), "A", 20, 1), -1);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "path table entry for 'A' does not fit into one sector"));
    // The refused entry wrote nothing past the sector, even though the buffer is 16 bytes longer.
    for (std::size_t i = support::kForm1DataSize; i < l.size(); ++i)
        ASSERT_EQ(l[i], 0xEE);
}

} // namespace
