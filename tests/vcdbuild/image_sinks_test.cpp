/*
 * Tests the three image sinks: BIN/CUE, cdrdao TOC with one image file per track or pregap, and
 * Nero NRG. The tests cover their argument parsing, how they check the cue list, the exact sheet
 * and footer they write, and where each LSN's sector lands for 2352- and 2336-byte sectors. Every
 * sector comes from SectorOf, so byte comparisons catch a sector stored at the wrong place. When
 * cdrdao or cd-info is installed, the written sheets are also read back through them. A last test
 * uses /dev/full to check that each sink reports a write failure.
 */
#include "bincue_sink.h"
#include "cdrdao_sink.h"
#include "command_output.h"
#include "log_capture.h"
#include "nero_sink.h"
#include "sector_encoder.h"
#include "support/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Sector = std::array<std::uint8_t, support::kRawSectorSize>;

// Every byte depends on the sector's LSN, so a sector stored at the wrong place shows.
Sector SectorOf(std::int32_t lsn) {
    // Example: LSN 1 gives 31 at byte 0 and 38 at byte 1, while LSN 2 starts at 62. The i / 256
    // term keeps bytes 256 apart within one sector from repeating.
    Sector s;
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::uint8_t>((lsn * 31 + (lsn >> 8) + i * 7 + i / 256) & 0xff);
    return s;
}

std::string Bytes(const Sector& s, std::size_t from) {
    // With from = 16 this drops the 12 sync bytes and the 4 header bytes, which is exactly what a
    // 2336-byte sink stores.
    return {reinterpret_cast<const char*>(s.data()) + from, s.size() - from};
}

// One sequence of 1000 packs on VCD 2.0: ISO track 0-299, pregap 300-449, track 2 450-1524.
const VcdCueList kOneSequence = {
    {0, VCD_CUE_TRACK}, {300, VCD_CUE_PREGAP}, {450, VCD_CUE_TRACK}, {1525, VCD_CUE_END}};
// The entries at 600 and 900 fall inside track 2 and turn into its INDEX 02 and INDEX 03.
const VcdCueList kOneSequenceEntries = {{0, VCD_CUE_TRACK},   {300, VCD_CUE_PREGAP},
                                        {450, VCD_CUE_TRACK}, {600, VCD_CUE_ENTRY},
                                        {900, VCD_CUE_ENTRY}, {1525, VCD_CUE_END}};
// Two sequences: the second one's pregap 1525-1674, track 3 1675-2074 with an entry.
const VcdCueList kTwoSequences = {
    {0, VCD_CUE_TRACK},     {300, VCD_CUE_PREGAP}, {450, VCD_CUE_TRACK},  {600, VCD_CUE_ENTRY},
    {1525, VCD_CUE_PREGAP}, {1675, VCD_CUE_TRACK}, {2050, VCD_CUE_ENTRY}, {2075, VCD_CUE_END}};

testcmd::CommandOutput RunTool(const std::string& command) {
    return testcmd::RunCommand(command, testcmd::Stderr::Captured);
}

class ImageSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/pellam_sinks_XXXXXX";
        // mkdtemp replaces the XXXXXX in place and creates the folder. A failed ASSERT in SetUp
        // stops the test before its body runs.
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    // Removes the whole folder together with every file the test wrote into it.
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string ReadAt(const std::string& path, std::int64_t offset, std::size_t n) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(offset);
        std::string s(n, '\0');
        in.read(s.data(), static_cast<std::streamsize>(n));
        // A short read gives an empty string, so a comparison fails outright instead of matching a
        // buffer that is partly zeros.
        return in ? s : std::string();
    }
    // Hands sectors first..last-1 to the sink; the number of sectors it refused.
    static int PutSectors(CVcdImage& sink, std::int32_t first, std::int32_t last) {
        // The count relies on PutSector returning 0 for a stored sector and 1 for a refused one,
        // as the single refusals at the end of the TOC test show.
        int failures = 0;
        for (std::int32_t lsn = first; lsn < last; ++lsn) {
            Sector s = SectorOf(lsn);
            failures += sink.PutSector(s.data(), lsn);
        }
        return failures;
    }

    CapturedLog cap;
    CVcdLog& log = cap;
    std::string dir_;
};

// ---- arguments ----

TEST_F(ImageSinkTest, ArgumentsAreCheckedPerSink) {
    // The sinks start without a path, so only SetArg can set one.
    CVcdBinCue bin(log, nullptr);
    CVcdCdrDao toc(log, nullptr);
    CVcdNero nrg(log, nullptr);
    const std::string p = PathOf("x");
    struct Case {
        CVcdImage* sink;
        const char* key;
        const char* value;
        int result;
    };
    // Keys match without regard to case ("BIN", "Cue", "Img_Base"). An empty or null value gives
    // -2; a key that this sink does not know, or a null key, gives -1. The bin sink refuses sector
    // size 2048, and the NRG sink does not know "sector" at all.
    const Case cases[] = {
        {&bin, "BIN", p.c_str(), 0},  {&bin, "Cue", p.c_str(), 0},    {&bin, "bin", "", -2},
        {&bin, "sector", "2048", -2}, {&bin, "sector", "2336", 0},    {&bin, "sector", nullptr, -2},
        {&bin, "toc", p.c_str(), -1}, {&bin, nullptr, p.c_str(), -1}, {&toc, "TOC", p.c_str(), 0},
        {&toc, "toc", "", -2},        {&toc, "Img_Base", "D:\\v", 0}, {&toc, "img", p.c_str(), 0},
        {&toc, "obj", "project", -2}, {&toc, "sector", "2352", 0},    {&toc, "cue", p.c_str(), -1},
        {&nrg, "NRG", p.c_str(), 0},  {&nrg, "nrg", "", -2},          {&nrg, "sector", "2336", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key ? c.key : "(null)") + "=" + (c.value ? c.value : "(null)"));
        EXPECT_EQ(c.sink->SetArg(c.key, c.value), c.result);
    }
    // The last "sector" case passed null and was refused, so the 2336 set before it is still in
    // force.
    EXPECT_TRUE(bin.sector2336());
    // The drive letter is lower-cased and the backslash becomes a slash, so "D:\v" is stored as
    // "d:/v".
    EXPECT_EQ(toc.imgBase(), "d:/v");
    EXPECT_EQ(nrg.path(), p);
}

TEST_F(ImageSinkTest, ImageBaseUsesSlashesAndALowerCaseDrive) {
    // Backslashes become slashes and only a drive letter is lower-cased; the case of the rest of
    // the path is kept. A UNC prefix becomes "//", and POSIX paths pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\IMG\\videocd", "d:/IMG/videocd"},
        {"d:/IMG/videocd", "d:/IMG/videocd"},
        {"\\\\server\\Share\\v", "//server/Share/v"},
        {"/tmp/Out/VideoCD", "/tmp/Out/VideoCD"},
        {"Videos/vcd", "Videos/vcd"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CVcdCdrDao::NormaliseBase(in), out) << in;
}

TEST_F(ImageSinkTest, ListWithoutEndPointIsRefused) {
    // The list has tracks and a pregap but no VCD_CUE_END, so no sink can tell where the disc
    // ends.
    const VcdCueList noEnd = {{0, VCD_CUE_TRACK}, {300, VCD_CUE_PREGAP}, {450, VCD_CUE_TRACK}};
    const std::string cue = PathOf("a.cue"), toc = PathOf("a.toc");
    CVcdBinCue cueSink(log, cue.c_str()), binSink(log, PathOf("a.bin").c_str());
    EXPECT_EQ(cueSink.SetCueSheet(&binSink, noEnd), -1);
    CVcdCdrDao tocSink(log, toc.c_str()), images(log, nullptr);
    EXPECT_EQ(tocSink.SetCueSheet(&images, noEnd), -1);
    CVcdNero nrg(log, PathOf("a.nrg").c_str());
    // The NRG sink is its own image sink. It also rejects a null image with -1, even for a
    // complete list.
    EXPECT_EQ(nrg.SetCueSheet(&nrg, noEnd), -1);
    EXPECT_EQ(nrg.SetCueSheet(&nrg, kOneSequence), 0);
    EXPECT_EQ(nrg.SetCueSheet(nullptr, kOneSequence), -1);
}

// ---- BIN/CUE ----

struct SectorSize {
    const char* arg;
    std::size_t size;
    std::size_t from; // first byte of the raw sector that is stored
};
// 2336-byte sectors are stored from byte 16, without the sync and header bytes.
const SectorSize kSizes[] = {{"2352", 2352, 0}, {"2336", 2336, 16}};

TEST_F(ImageSinkTest, BinCueStoresEverySectorAtItsLsn) {
    for (const SectorSize& sz : kSizes) {
        SCOPED_TRACE(sz.arg);
        const std::string cue = PathOf(std::string("v") + sz.arg + ".cue");
        const std::string bin = PathOf(std::string("v") + sz.arg + ".bin");
        {
            CVcdBinCue cueSink(log, cue.c_str()), binSink(log, bin.c_str());
            ASSERT_EQ(cueSink.SetArg("sector", sz.arg), 0);
            ASSERT_EQ(binSink.SetArg("sector", sz.arg), 0);
            ASSERT_EQ(cueSink.SetCueSheet(&binSink, kOneSequenceEntries), 0);
            // The cue sink writes its sheet inside SetCueSheet and does not keep the file open
            // afterwards.
            EXPECT_FALSE(cueSink.isOpen());
            EXPECT_EQ(PutSectors(binSink, 0, 1525), 0);
            ASSERT_EQ(binSink.Close(), 0);
        }
        // Sequential sectors need no seek.
        EXPECT_EQ(cap.Count(VCD_LOG_DEBUG, "had to reposition"), 0);
        const std::string mode = std::string("MODE2/") + sz.arg;
        // Times count 75 sectors per second. The pregap at 300 gives INDEX 00 00:04:00, track 2 at
        // 450 gives 00:06:00, and the entries at 600 and 900 give 00:08:00 and 00:12:00. These are
        // positions in the file, not disc addresses with lead-in. Every line ends in CRLF, and the
        // FILE line repeats the bin path exactly as it was given.
        EXPECT_EQ(ReadFile(cue), "FILE \"" + bin +
                                     "\" BINARY\r\n"
                                     "  TRACK 01 " +
                                     mode +
                                     "\r\n"
                                     "    FLAGS DCP\r\n"
                                     "    INDEX 01 00:00:00\r\n"
                                     "  TRACK 02 " +
                                     mode +
                                     "\r\n"
                                     "    FLAGS DCP\r\n"
                                     "    INDEX 00 00:04:00\r\n"
                                     "    INDEX 01 00:06:00\r\n"
                                     "    INDEX 02 00:08:00\r\n"
                                     "    INDEX 03 00:12:00\r\n");
        const std::string data = ReadFile(bin);
        // The file holds no header and no gaps: for 2336-byte sectors that is 1525 × 2336 =
        // 3,562,400 bytes.
        ASSERT_EQ(data.size(), 1525 * sz.size);
        for (std::int32_t lsn = 0; lsn < 1525; ++lsn)
            ASSERT_EQ(data.compare(lsn * sz.size, sz.size, Bytes(SectorOf(lsn), sz.from)), 0)
                << "sector " << lsn;
    }
}

TEST_F(ImageSinkTest, BinOffsetsBeyondFourGigabytesDoNotWrap) {
    // 1,900,000 × 2336 = 4,438,400,000 and 1,900,000 × 2352 = 4,468,800,000, both above 2^32 =
    // 4,294,967,296.
    const std::int32_t far = 1'900'000; // x 2336 or x 2352 is past 2^32
    for (const SectorSize& sz : kSizes) {
        SCOPED_TRACE(sz.arg);
        const std::string bin = PathOf(std::string("big") + sz.arg + ".bin");
        {
            CVcdBinCue binSink(log, bin.c_str());
            ASSERT_EQ(binSink.SetArg("sector", sz.arg), 0);
            Sector s = SectorOf(far);
            // The far sector is written first and sectors 0 and 1 after it, so the sink must seek
            // backwards to a small offset.
            ASSERT_EQ(binSink.PutSector(s.data(), far), 0);
            EXPECT_EQ(PutSectors(binSink, 0, 2), 0);
            ASSERT_EQ(binSink.Close(), 0);
        }
        // The product is taken in 64 bits so that the test's own expected offset does not wrap
        // either.
        const std::int64_t offset = static_cast<std::int64_t>(far) * sz.size;
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(bin)), offset + sz.size);
        EXPECT_EQ(ReadAt(bin, offset, sz.size - 0), Bytes(SectorOf(far), sz.from));
        // Sector 1 must sit at offset sz.size, proving the later writes landed back at the start
        // of the file.
        EXPECT_EQ(ReadAt(bin, sz.size, sz.size), Bytes(SectorOf(1), sz.from));
        // Removed right away, so the large file does not stay behind until TearDown runs for the
        // other size.
        fs::remove(bin);
    }
}

// cdrdao reads the image as a disc: the tracks, pregaps and indexes it lists (absolute sectors)
// must be those of the layout.
const char* const kTwoSequencesByCdrdao[] = {
    "TOC TYPE: CD_ROM_XA",       "TRACK  1  Mode %s:",        "START  00:00:00(     0)",
    "END    00:04:00(   300)",   "TRACK  2  Mode %s:",        "PREGAP 00:02:00(   150)",
    "START  00:06:00(   450)",   "INDEX  2 00:08:00(   600)", "END    00:20:25(  1525)",
    "TRACK  3  Mode %s:",        "PREGAP 00:02:00(   150)",   "START  00:22:25(  1675)",
    "INDEX  2 00:27:25(  2050)", "END    00:27:50(  2075)"};

// Empty when every line of `expected` (with %s replaced by `mode`) appears in `output` in order.
std::string MissingInOrder(const std::string& output, const std::vector<std::string>& expected,
                           const std::string& mode) {
    // Each search starts just past the previous match, so the lines must appear in the given
    // order. The first line that cannot be found is returned.
    std::size_t at = 0;
    for (std::string line : expected) {
        // Only the first %s in a line is replaced.
        if (std::size_t p = line.find("%s"); p != std::string::npos) line.replace(p, 2, mode);
        std::size_t found = output.find(line, at);
        if (found == std::string::npos) return line;
        at = found + line.size();
    }
    return "";
}

// Only the 2352-byte sheet: both readers size a MODE2/2336 bin file by 2352-byte blocks.
TEST_F(ImageSinkTest, IndependentReadersAcceptTheCueSheet) {
    // Only these fixed paths are checked, not the PATH.
    const bool haveCdrdao = fs::exists("/usr/bin/cdrdao");
    const bool haveCdInfo = fs::exists("/usr/bin/cd-info");
    if (!haveCdrdao && !haveCdInfo) GTEST_SKIP() << "neither cdrdao nor cd-info installed";
    const std::string cue = PathOf("videocd.cue"), bin = PathOf("videocd.bin");
    {
        CVcdBinCue cueSink(log, cue.c_str()), binSink(log, bin.c_str());
        ASSERT_EQ(cueSink.SetCueSheet(&binSink, kOneSequenceEntries), 0);
        ASSERT_EQ(PutSectors(binSink, 0, 1525), 0);
        ASSERT_EQ(binSink.Close(), 0);
    }
    if (haveCdrdao) {
        testcmd::CommandOutput r = RunTool("/usr/bin/cdrdao show-toc '" + cue + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        // cdrdao counts a cue sheet's further indexes from the track start, so only the track
        // bounds are compared here; the TOC test checks its indexes.
        EXPECT_EQ(MissingInOrder(r.output,
                                 {"TRACK  1  Mode %s:", "START  00:00:00(     0)",
                                  "END    00:04:00(   300)",
                                  "TRACK  2  Mode %s:", "PREGAP 00:02:00(   150)",
                                  "START  00:06:00(   450)", "END    00:20:25(  1525)"},
                                 "MODE2_RAW"),
                  "")
            << r.output;
    }
    if (haveCdInfo) {
        testcmd::CommandOutput r =
            RunTool("/usr/bin/cd-info --no-device-info --no-cddb --cue-file '" + cue + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        // libcdio shows disc addresses, with the 150 sectors of lead-in.
        EXPECT_EQ(MissingInOrder(r.output,
                                 {"CD-ROM Track List (1 - 2)", "  1: 00:02:00  000000 XA",
                                  "  2: 00:08:00  000450 XA", "170: 00:22:25  001525 leadout"},
                                 ""),
                  "")
            << r.output;
    }
}

// ---- TOC ----

TEST_F(ImageSinkTest, TocForTwoSequences) {
    for (const SectorSize& sz : kSizes) {
        SCOPED_TRACE(sz.arg);
        const std::string sub = PathOf(std::string("s") + sz.arg);
        fs::create_directories(sub + "/IMG");
        const std::string toc = sub + "/videocd.toc";
        const std::string base = sub + "/IMG/videocd";
        struct Names : VcdImageNameListener {
            void OnImageName(const std::string& name) override { seen.push_back(name); }
            std::vector<std::string> seen;
        } names;
        {
            // tocSink writes only the TOC text and images writes the image files. Both must name
            // the same base, so the TOC is given the base after images has normalised it.
            CVcdCdrDao tocSink(log, toc.c_str()), images(log, nullptr);
            ASSERT_EQ(images.SetArg("img_base", base.c_str()), 0);
            ASSERT_EQ(tocSink.SetArg("img_base", images.imgBase().c_str()), 0);
            ASSERT_EQ(images.SetArg("sector", sz.arg), 0);
            ASSERT_EQ(tocSink.SetArg("sector", sz.arg), 0);
            // The listener is called with each image file name as that file is created. The names
            // are checked below against the five files in layout order.
            ASSERT_EQ(images.SetArg("obj", &names), 0);
            ASSERT_EQ(tocSink.SetCueSheet(&images, kTwoSequences), 0);
            // images keeps every point of the list, all eight of them here.
            EXPECT_EQ(images.points().size(), kTwoSequences.size());
            EXPECT_EQ(PutSectors(images, 0, 2075), 0);
            ASSERT_EQ(images.Close(), 0);
        }
        EXPECT_EQ(cap.Count(VCD_LOG_DEBUG, "had to reposition"), 0);
        // 2336-byte sectors are listed as MODE2_FORM_MIX and 2352-byte ones as MODE2_RAW.
        const std::string mode = sz.size == 2336 ? "MODE2_FORM_MIX" : "MODE2_RAW";
        // Unlike the cue sheet, each INDEX counts from its own track start. Track 2's entry at 600
        // − 450 = 150 sectors is 00:02:00, and track 3's entry at 2050 − 1675 = 375 sectors is
        // 00:05:00. Each pregap has its own DATAFILE before START.
        EXPECT_EQ(ReadFile(toc), "// CDRDAO TOC\r\n"
                                 "//  generated by QuvoDiscBuilder 6.0.7.10(win32)\r\n"
                                 "\r\n"
                                 "CD_ROM_XA\r\n"
                                 "\r\n// Track 1\r\nTRACK " +
                                     mode +
                                     "\r\n COPY\r\n"
                                     " DATAFILE \"" +
                                     base +
                                     "_01.img\"\r\n"
                                     "\r\n// Track 2\r\nTRACK " +
                                     mode +
                                     "\r\n COPY\r\n"
                                     " DATAFILE \"" +
                                     base +
                                     "_02_pregap.img\"\r\n"
                                     " START\r\n"
                                     " DATAFILE \"" +
                                     base +
                                     "_02.img\"\r\n"
                                     " INDEX 00:02:00\r\n"
                                     "\r\n// Track 3\r\nTRACK " +
                                     mode +
                                     "\r\n COPY\r\n"
                                     " DATAFILE \"" +
                                     base +
                                     "_03_pregap.img\"\r\n"
                                     " START\r\n"
                                     " DATAFILE \"" +
                                     base +
                                     "_03.img\"\r\n"
                                     " INDEX 00:05:00\r\n"
                                     "\r\n// EOF\r\n");
        struct File {
            const char* suffix;
            std::int32_t first, last;
        };
        // Each pregap and each track has a file of its own. For example, _02 holds LSNs 450..1524,
        // which is 1075 sectors.
        const File files[] = {{"_01", 0, 300},
                              {"_02_pregap", 300, 450},
                              {"_02", 450, 1525},
                              {"_03_pregap", 1525, 1675},
                              {"_03", 1675, 2075}};
        std::vector<std::string> expected;
        for (const File& f : files) {
            const std::string path = base + f.suffix + ".img";
            expected.push_back(path);
            SCOPED_TRACE(path);
            const std::string data = ReadFile(path);
            ASSERT_EQ(data.size(), (f.last - f.first) * sz.size);
            for (std::int32_t lsn = f.first; lsn < f.last; ++lsn)
                ASSERT_EQ(
                    data.compare((lsn - f.first) * sz.size, sz.size, Bytes(SectorOf(lsn), sz.from)),
                    0)
                    << "sector " << lsn;
        }
        EXPECT_EQ(names.seen, expected);
        // kTwoSequencesByCdrdao lists absolute sectors. For example, track 2 ends at 1525 sectors,
        // which is 20 s and 25 frames, 00:20:25.
        if (fs::exists("/usr/bin/cdrdao")) {
            testcmd::CommandOutput r = RunTool("/usr/bin/cdrdao show-toc '" + toc + "'");
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(MissingInOrder(r.output,
                                     std::vector<std::string>(std::begin(kTwoSequencesByCdrdao),
                                                              std::end(kTwoSequencesByCdrdao)),
                                     mode),
                      "")
                << r.output;
        }
    }
}

TEST_F(ImageSinkTest, TocImageFilesAreWarnedOnceAndTruncated) {
    const std::string base = PathOf("videocd");
    std::ofstream(base + "_01.img", std::ios::binary).flush(); // exists but empty: no warning
    // 2000 sectors is more than the 1075 that track 2 needs, so the final size shows whether the
    // old file was truncated.
    std::ofstream(base + "_02.img", std::ios::binary) << std::string(2000 * 2352, 'x');
    {
        CVcdCdrDao tocSink(log, PathOf("videocd.toc").c_str()), images(log, nullptr);
        ASSERT_EQ(images.SetArg("img_base", base.c_str()), 0);
        ASSERT_EQ(tocSink.SetCueSheet(&images, kOneSequence), 0);
        // Before the first sector nothing is open; after the end no file holds the sector.
        EXPECT_EQ(images.fileTrack(), 0);
        EXPECT_EQ(PutSectors(images, 0, 1525), 0);
        // After sector 1524 the open file is track 2's data file, not its pregap.
        EXPECT_EQ(images.fileTrack(), 2);
        EXPECT_FALSE(images.filePregap());
        // LSN 1525 is the end point, so no file holds it and it is the single refused sector.
        EXPECT_EQ(PutSectors(images, 1525, 1526), 1);
        ASSERT_EQ(images.Close(), 0);
    }
    const std::string warning = "' exist already, will get overwritten!\n";
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "file '" + base + "_02.img" + warning), 1) << cap.Dump();
    EXPECT_EQ(cap.Count(VCD_LOG_WARN, "file '" + base + "_01.img" + warning), 0) << cap.Dump();
    // No sector size was set, so the files are sized in 2352-byte sectors: 300 for track 1 and
    // 1075 for track 2.
    EXPECT_EQ(fs::file_size(base + "_01.img"), 300u * 2352);
    EXPECT_EQ(fs::file_size(base + "_02.img"), 1075u * 2352);

    // Without a layout no sector has a file.
    CVcdCdrDao lost(log, nullptr);
    Sector s = SectorOf(0);
    EXPECT_EQ(lost.PutSector(s.data(), 0), 1);
}

// ---- NRG ----

std::string Be32(std::uint32_t v) {
    std::string bytes(4, '\0');
    // Gives the four big-endian bytes that the NRG footer fields are compared against.
    support::StoreBE32(reinterpret_cast<std::uint8_t*>(bytes.data()), v);
    return bytes;
}

TEST_F(ImageSinkTest, NeroStoresTrackDataAndTheFooter) {
    std::string images[2];
    for (int withEntries = 0; withEntries < 2; ++withEntries) {
        SCOPED_TRACE(withEntries);
        cap.Clear();
        const std::string nrg = PathOf("v" + std::to_string(withEntries) + ".nrg");
        {
            CVcdNero sink(log, nrg.c_str());
            // The sink logs this message already at construction, before any cue list is set.
            EXPECT_TRUE(cap.Has(VCD_LOG_INFO, "opening TAO NRG image for writing; TAO (S)VCD are "
                                              "_NOT_ 100% compliant!\n"))
                << cap.Dump();
            ASSERT_EQ(sink.SetCueSheet(&sink, withEntries ? kOneSequenceEntries : kOneSequence), 0);
            EXPECT_EQ(sink.trackCount(), 2);
            // The end point of the list is at 1525; it is stored but is not counted as a track.
            EXPECT_EQ(sink.endLsn(), 1525);
            EXPECT_EQ(PutSectors(sink, 0, 1525), 0);
            ASSERT_EQ(sink.Close(), 0);
        }
        // The pregap's 150 sectors, LSNs 300..449, are logged as ignored and never stored.
        EXPECT_EQ(cap.Count(VCD_LOG_DEBUG, "ignoring "), 150);
        EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "ignoring 300\n"));
        EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "ignoring 449\n"));
        // The message pairs the last LSN, 1524, with its data position, 1524 − 150 = 1374.
        EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, "ENDLSN reached! (1524 == 1374)\n")) << cap.Dump();
        images[withEntries] = ReadFile(nrg);
    }
    const std::string& data = images[0];
    // ETNF's 40 bytes are two records of five 4-byte fields. The second record starts with byte
    // offset 300 × 2336 = 700,800 and byte length 1075 × 2336 = 2,511,200, and gives 300, track
    // 2's first data position, instead of its LSN 450. The NERO chunk ends with 3,212,000, the
    // offset where the footer begins.
    const std::string footer =
        "ETNF" + Be32(40) +                                                    //
        Be32(0) + Be32(300 * 2336) + Be32(3) + Be32(0) + Be32(0) +             //
        Be32(300 * 2336) + Be32(1075 * 2336) + Be32(3) + Be32(300) + Be32(0) + //
        "SINF" + Be32(4) + Be32(2) + "END!" + Be32(0) + "NERO" + Be32(3212000);
    // The data before the footer is 1375 stored sectors × 2336 = 3,212,000 bytes.
    ASSERT_EQ(data.size(), 3212000 + footer.size());
    EXPECT_EQ(data.substr(3212000), footer);
    for (std::int32_t stored = 0; stored < 1375; ++stored) {
        // Stored sectors from 300 on skip the 150-sector pregap, so stored sector 300 is LSN 450.
        std::int32_t lsn = stored < 300 ? stored : stored + 150;
        ASSERT_EQ(data.compare(stored * 2336, 2336, Bytes(SectorOf(lsn), 16)), 0)
            << "stored sector " << stored;
    }
    // Entry points change nothing in the NRG file, so both runs give the same bytes.
    EXPECT_TRUE(images[0] == images[1]) << "entry points changed the image";
}

TEST_F(ImageSinkTest, NeroDataPositionSkipsPregaps) {
    // A sink opened for reading without a path is enough to check the LSN-to-position mapping.
    CVcdNero sink(log, nullptr, VCD_STREAM_READ);
    ASSERT_EQ(sink.SetCueSheet(&sink, kTwoSequences), 0);
    // Pregap LSNs and the end points map to -1. Track 3 starts after 300 + 1075 = 1375 stored
    // sectors, so LSN 1675 maps to 1375 and LSN 2074 to 1774.
    const std::pair<std::int32_t, std::int64_t> cases[] = {
        {0, 0},       {299, 299}, {300, -1},  {449, -1},    {450, 300},   {600, 450},
        {1524, 1374}, {1525, -1}, {1674, -1}, {1675, 1375}, {2074, 1774}, {2075, -1}};
    for (const auto& [lsn, position] : cases)
        EXPECT_EQ(sink.DataPosition(lsn), position) << lsn;
}

// ---- failures ----

TEST_F(ImageSinkTest, FullDeviceIsNeverReportedAsSuccess) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* name;
        bool failed; // some step returned failure
    };
    std::vector<Case> results;
    {
        CVcdBinCue cueSink(log, PathOf("f.cue").c_str()), binSink(log, "/dev/full");
        bool ok = cueSink.SetCueSheet(&binSink, kOneSequence) == 0;
        // The call stands before && ok, so every step still runs after an earlier step has failed.
        ok = PutSectors(binSink, 0, 1525) == 0 && ok;
        ok = binSink.Close() == 0 && ok;
        results.push_back({"bin", !ok});
    }
    {
        // A handful of sectors stays in the buffer: only the close can tell.
        CVcdBinCue binSink(log, "/dev/full");
        bool ok = PutSectors(binSink, 0, 5) == 0;
        ok = binSink.Close() == 0 && ok;
        results.push_back({"bin, buffered", !ok});
    }
    {
        // Only the sheet goes to /dev/full here, so the failure must show in SetCueSheet itself.
        CVcdBinCue cueSink(log, "/dev/full"), binSink(log, PathOf("f.bin").c_str());
        results.push_back({"cue", cueSink.SetCueSheet(&binSink, kOneSequence) != 0});
    }
    {
        // The TOC text goes to /dev/full while the image files get a real base, so the failure
        // must come from writing the TOC.
        CVcdCdrDao tocSink(log, "/dev/full"), images(log, nullptr);
        images.SetArg("img_base", PathOf("f").c_str());
        results.push_back({"toc", tocSink.SetCueSheet(&images, kOneSequence) != 0});
    }
    {
        CVcdNero sink(log, "/dev/full");
        bool ok = sink.SetCueSheet(&sink, kOneSequence) == 0;
        ok = PutSectors(sink, 0, 1525) == 0 && ok;
        ok = sink.Close() == 0 && ok;
        results.push_back({"nrg", !ok});
    }
    for (const Case& c : results)
        EXPECT_TRUE(c.failed) << c.name;
    // The log must carry the system's own text for the out-of-space error.
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR, "No space left on device")) << cap.Dump();
}

} // namespace
