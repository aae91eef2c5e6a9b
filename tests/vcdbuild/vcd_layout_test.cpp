// The sector plan of an image: where every system file, item and file of track 1 goes, the
// ISO 9660 directory made for it, entry point placement and the size checks.
#include "image_files.h"
#include "log_capture.h"

#include "iso9660_structs.h"
#include "pbc.h"
#include "vcd_project.h"

#include <gtest/gtest.h>

using namespace imgtest;

namespace {

// Fixture that adds a few checks of the ISO directory and the sector dictionary to `ImageTest`;
// each check names the path or key in its failure messages so that a failing line in a loop can be
// told apart.
class Layout : public ImageTest {
  protected:
    // Writes a host file of `bytes` bytes, all 0x5A, in the test's directory and returns its path.
    // The tests below check only the size and the placement of these files, never their contents.
    std::string HostFile(const std::string& name, std::size_t bytes) {
        std::string path = dir.File(name);
        WriteFile(path, mpegtest::Bytes(bytes, 0x5A));
        return path;
    }
    // Checks a file's entry in the ISO tree: its start sector, its byte size, form 1 or form 2 XA
    // attributes, and its file number. `ASSERT_NE` leaves only this helper when the entry is
    // missing, so the calling test goes on to its next check.
    static void ExpectFile(const CVcdObj& p, const char* path, std::uint32_t extent,
                           std::uint32_t size, bool form2, int fileNumber) {
        const CVcdDirNode* node = p.isoDir->Lookup(path);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_FALSE(node->isDirectory) << path;
        EXPECT_EQ(node->extent, extent) << path;
        EXPECT_EQ(node->size, size) << path;
        EXPECT_EQ(node->xaAttributes, form2 ? kXaAttrForm2File : kXaAttrForm1File) << path;
        EXPECT_EQ(node->fileNumber, fileNumber) << path;
    }
    // Checks a dictionary entry by key: its first sector and the number of sectors it covers.
    static void ExpectDict(const CVcdObj& p, const char* key, std::int32_t sector,
                           std::int32_t count) {
        const CVcdDict* e = p.dict.Find(key);
        ASSERT_NE(e, nullptr) << key;
        EXPECT_EQ(e->sector, sector) << key;
        EXPECT_EQ(e->count, count) << key;
    }
};

// One sequence of 1000 packs for each disc type. The image sizes follow from a 300-sector ISO
// area, a 150-sector gap before the track, and the track itself. For VCD that is 1000 packs plus
// 30 and 45 more sectors: 300 + 150 + 1075 = 1525. For SVCD it is the bare 1000 packs: 300 + 150 +
// 1000 = 1450. The lead-out pause adds 150 sectors in either case.
TEST_F(Layout, OneSequenceOfAThousandPacks) {
    struct Case {
        VcdType type;
        int version;
        bool leadoutPause;
        const char* file;
        std::uint32_t bytes;
        int fileNumber;
        std::int32_t size;
        const char* highest; // the last sector taken in track 1
    };
    const Case cases[] = {
        {VcdType::Vcd20, 1, false, "MPEGAV/AVSEQ01.DAT", (30 + 1000 + 45) * 2048, 1, 1525, "224"},
        {VcdType::Vcd20, 1, true, "MPEGAV/AVSEQ01.DAT", (30 + 1000 + 45) * 2048, 1, 1675, "224"},
        {VcdType::Vcd11, 1, false, "MPEGAV/AVSEQ01.DAT", (30 + 1000 + 45) * 2048, 1, 1525, "224"},
        {VcdType::Vcd10, 1, false, "MPEGAV/MUSIC01.DAT", (30 + 1000 + 45) * 2048, 1, 1525, "224"},
        // SCANDATA.DAT follows the head.
        {VcdType::Svcd, 2, false, "MPEG2/AVSEQ01.MPG", 1000 * 2048, 0, 1450, "225"},
        {VcdType::Hqvcd, 2, true, "MPEG2/AVSEQ01.MPG", 1000 * 2048, 0, 1600, "225"},
    };
    // The version-2 stream serves the two cases whose `version` is 2; the version-1 stream serves
    // the others.
    const std::string v1 = Stream(ApsAt(1000, {{0, 0}}), 1);
    const std::string v2 = Stream(ApsAt(1000, {{0, 0}}), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" type ") + std::to_string(ToInt(c.type)));
        auto p = Project(c.type);
        p->SetParam(VCD_PARAM_LEADOUT_PAUSE, c.leadoutPause);
        // An `ASSERT` inside the loop ends the whole test, not just this case.
        ASSERT_EQ(AddSequence(*p, c.version == 1 ? v1 : v2), 0) << cap.Dump();
        EXPECT_EQ(p->GetImageSize(), c.size) << cap.Dump();
        EXPECT_EQ(p->isoSize, 300u);
        EXPECT_EQ(p->sequences.First()->relStart, 150u);
        // The track file starts at sector 450, which is the 300-sector ISO area plus the
        // 150-sector `relStart`.
        ExpectFile(*p, c.file, 450, c.bytes, true, c.fileNumber);
        EXPECT_FALSE(cap.Has(VCD_LOG_ERROR, "")) << cap.Dump();
        EXPECT_TRUE(cap.Has(VCD_LOG_DEBUG, std::string("iso9660: highest allocated sector is ") +
                                               c.highest + " (using 300 as isosize)"))
            << cap.Dump(VCD_LOG_DEBUG);
        // `EndOutput` drops the ISO tree, the sector bitmap and the dictionary entries, so a
        // finished project keeps no layout state.
        p->EndOutput();
        EXPECT_FALSE(p->isoDir);
        EXPECT_FALSE(p->isoBitmap);
        EXPECT_EQ(p->dict.Find("pvd"), nullptr);
        // Clears the captured log so the next case's checks do not match lines from this one.
        cap.Clear();
    }
}

// Where the system files of track 1 go, by type and playback control.
TEST_F(Layout, SystemFilesOfTrack1) {
    const std::string v1 = Stream(ApsAt(200, {{0, 0}}), 1);
    const std::string v2 = Stream(ApsAt(200, {{0, 0}}), 2);

    {
        SCOPED_TRACE("VCD 2.0 without playback control");
        auto p = Project(VcdType::Vcd20);
        ASSERT_EQ(AddSequence(*p, v1), 0);
        ASSERT_GT(p->GetImageSize(), 0) << cap.Dump();
        // `d` is the directory's size in sectors; here that is one sector for each of four
        // directories. The path tables come straight after it: the directory takes 18..21, `ptl`
        // takes 22 and `ptm` takes 23.
        const auto d = static_cast<std::int32_t>(p->isoDir->GetSize());
        EXPECT_EQ(d, 4); // root, EXT, MPEGAV, VCD
        ExpectDict(*p, "pvd", 16, 1);
        ExpectDict(*p, "evd", 17, 1);
        ExpectDict(*p, "dir", 18, d);
        ExpectDict(*p, "ptl", 18 + d, 1);
        ExpectDict(*p, "ptm", 19 + d, 1);
        ExpectDict(*p, "info", 150, 1);
        ExpectDict(*p, "entries", 151, 1);
        for (const char* none : {"lot", "psd", "tracks", "search", "scandata", "lot_x", "psd_x"})
            EXPECT_EQ(p->dict.Find(none), nullptr) << none;
        // Without playback control there are no files under EXT, so the EXT area and the custom
        // area both start where the 225-sector head ends.
        EXPECT_EQ(p->isoHeadSize, 225u);
        EXPECT_EQ(p->extStart, 225u);
        EXPECT_EQ(p->customStart, 225u);
        ExpectFile(*p, "VCD/INFO.VCD", 150, 2048, false, 0);
        ExpectFile(*p, "VCD/ENTRIES.VCD", 151, 2048, false, 0);
        EXPECT_EQ(p->isoDir->Lookup("SEGMENT"), nullptr);
        EXPECT_NE(p->isoDir->Lookup("EXT"), nullptr);
        // Every sector of the head is marked as taken in the bitmap, and sector 225 is the first
        // free one.
        for (std::uint32_t s = 0; s < p->isoHeadSize; ++s)
            EXPECT_TRUE(p->isoBitmap->IsUsed(s)) << s;
        EXPECT_FALSE(p->isoBitmap->IsUsed(225));
    }
    {
        // Playback control with one play list that points at the sequence. The list of offsets
        // takes 32 sectors (65536 bytes) at 152, so the PSD starts at 184. The EXT copies follow
        // the head: 225..256 for the list and 257 for the PSD, which leaves 258 as the start of
        // the custom area.
        SCOPED_TRACE("VCD 2.0 with playback control");
        auto p = Project(VcdType::Vcd20);
        ASSERT_EQ(AddSequence(*p, v1, "seq"), 0);
        auto play = std::make_unique<CPbcPlay>();
        play->id = "lid1";
        play->itemIds = {"seq"};
        std::unique_ptr<CPbc> pbc = std::move(play);
        ASSERT_EQ(p->AddPbc(pbc), 0) << cap.Dump();
        ASSERT_GT(p->GetImageSize(), 0) << cap.Dump();
        ExpectDict(*p, "lot", 152, 32);
        ExpectDict(*p, "psd", 184, 1);
        EXPECT_EQ(p->isoHeadSize, 225u);
        ExpectDict(*p, "lot_x", 225, 32);
        ExpectDict(*p, "psd_x", 257, 1);
        EXPECT_EQ(p->extStart, 225u);
        EXPECT_EQ(p->customStart, 258u);
        ExpectFile(*p, "VCD/LOT.VCD", 152, 65536, false, 0);
        ExpectFile(*p, "VCD/PSD.VCD", 184, p->pbcList.psdSize, false, 0);
        // Files under EXT carry file number 1, while those under VCD carry file number 0.
        ExpectFile(*p, "EXT/LOT_X.VCD", 225, 65536, false, 1);
        ExpectFile(*p, "EXT/PSD_X.VCD", 257, p->pbcList.extPsdSize, false, 1);
        EXPECT_GT(p->pbcList.psdSize, 0u);
    }
    {
        // For SVCD, TRACKS and SEARCH follow INFO and ENTRIES in the head, and SCANDATA takes the
        // first sector after the head (225), which moves the custom area to 226.
        SCOPED_TRACE("SVCD");
        auto p = Project(VcdType::Svcd);
        ASSERT_EQ(AddSequence(*p, v2), 0);
        ASSERT_GT(p->GetImageSize(), 0) << cap.Dump();
        ExpectDict(*p, "info", 150, 1);
        ExpectDict(*p, "entries", 151, 1);
        ExpectDict(*p, "tracks", 152, 1);
        ExpectDict(*p, "search", 153, 1);
        ExpectDict(*p, "scandata", 225, 1);
        EXPECT_EQ(p->customStart, 226u);
        ExpectFile(*p, "SVCD/INFO.SVD", 150, 2048, false, 0);
        ExpectFile(*p, "SVCD/ENTRIES.SVD", 151, 2048, false, 0);
        ExpectFile(*p, "SVCD/TRACKS.SVD", 152, 2048, false, 0);
        // The expected sizes are written as a constant plus three times a count, and that count is
        // zero for this stream.
        ExpectFile(*p, "SVCD/SEARCH.DAT", 153, 13 + 3 * 0, false, 0);
        ExpectFile(*p, "EXT/SCANDATA.DAT", 225, 18 + 6 + 3 * 0, false, 0);
        EXPECT_NE(p->isoDir->Lookup("SEGMENT"), nullptr);
        EXPECT_EQ(p->isoDir->Lookup("MPEGAV"), nullptr);
    }
    {
        // With this parameter the track file goes into MPEGAV, keeps its `.MPG` name and gets file
        // number 1 instead of 0. The build warns about this.
        SCOPED_TRACE("SVCD with the VCD 3.0 MPEGAV folder");
        auto p = Project(VcdType::Svcd);
        p->SetParam(VCD_PARAM_VCD30_MPEGAV_FOLDER, 1u);
        ASSERT_EQ(AddSequence(*p, v2), 0);
        ASSERT_GT(p->GetImageSize(), 0) << cap.Dump();
        EXPECT_TRUE(cap.Has(VCD_LOG_WARN, "adding MPEGAV dir for *DEPRECATED* SVCD VCD30 mode"));
        EXPECT_EQ(p->isoDir->Lookup("MPEG2"), nullptr);
        ExpectFile(*p, "MPEGAV/AVSEQ01.MPG", 450, 200 * 2048, true, 1);
    }
}

// Segment items, added folders and host files placed after the head, with the sequence coming
// after all of them.
TEST_F(Layout, SegmentsAndCustomFiles) {
    auto p = Project(VcdType::Vcd20);
    ASSERT_EQ(AddSequence(*p, Stream(ApsAt(100, {{0, 0}}))), 0);
    ASSERT_EQ(AddSegment(*p, Stream(ApsAt(10, {{0, 0}})), "seg1"), 0) << cap.Dump();
    ASSERT_EQ(AddSegment(*p, Stream(ApsAt(151, {{0, 0}})), "seg2"), 0) << cap.Dump();
    ASSERT_EQ(AddSegment(*p, Stream(ApsAt(1, {{0, 0}})), "seg3"), 0) << cap.Dump();
    ASSERT_EQ(p->AddDirectory("data"), 0);
    ASSERT_EQ(p->AddDirectory("vcd/sub"), 0);
    ASSERT_EQ(AddFile(*p, "vcd/extra.txt", HostFile("a", 3000)), 0) << cap.Dump();
    ASSERT_EQ(AddFile(*p, "data/extra.txt", HostFile("b", 10)), 0) << cap.Dump();
    ASSERT_EQ(AddFile(*p, "empty.txt", HostFile("c", 0)), 0) << cap.Dump();
    ASSERT_EQ(AddFile(*p, "raw.dat", HostFile("d", 2 * 2336), true), 0) << cap.Dump();
    ASSERT_GT(p->GetImageSize(), 0) << cap.Dump();

    // Segments follow one another from the end of the head, 150 sectors per unit.
    EXPECT_EQ(p->segments.At(0)->startSector, 225u);
    // Segments take whole units of 150 sectors. seg1 has 10 packs and takes one unit (225..374).
    // seg2 has 151 packs and takes two units (375..674). seg3 has 1 pack and takes one unit
    // (675..824), so the EXT area starts at 825.
    EXPECT_EQ(p->segments.At(1)->startSector, 375u);
    EXPECT_EQ(p->segments.At(2)->startSector, 675u);
    EXPECT_EQ(p->extStart, 825u);
    EXPECT_EQ(p->customStart, 825u);
    ExpectFile(*p, "SEGMENT/ITEM0001.DAT", 225, 10 * 2048, true, 1);
    ExpectFile(*p, "SEGMENT/ITEM0002.DAT", 375, 151 * 2048, true, 1);
    ExpectFile(*p, "SEGMENT/ITEM0004.DAT", 675, 1 * 2048, true, 1);
    // seg2's two units use item numbers 2 and 3, so seg3 becomes ITEM0004 and no ITEM0003 file
    // exists.
    EXPECT_EQ(p->isoDir->Lookup("SEGMENT/ITEM0003.DAT"), nullptr);

    // Custom files are packed from 825. The 3000-byte file takes two sectors (825..826) and the
    // 10-byte file takes 827. The empty file takes no sector and reports 825 as its extent. The
    // form 2 file has 2 × 2336 host bytes and is recorded as 2 × 2048 bytes at 828..829, which
    // makes `isoSize` 830.
    ExpectFile(*p, "VCD/EXTRA.TXT", 825, 3000, false, 1);
    ExpectFile(*p, "data/extra.txt", 827, 10, false, 1);
    ExpectFile(*p, "empty.txt", 825, 0, false, 1);
    ExpectFile(*p, "raw.dat", 828, 2 * 2048, true, 1);
    // The path given under the existing VCD folder comes out in upper case, while the added "data"
    // folder keeps its lower-case name. The lookups here show that case matters.
    EXPECT_EQ(p->isoDir->Lookup("DATA"), nullptr);
    EXPECT_EQ(p->isoDir->Lookup("vcd"), nullptr);
    ASSERT_NE(p->isoDir->Lookup("VCD/SUB"), nullptr);
    EXPECT_TRUE(p->isoDir->Lookup("VCD/SUB")->isDirectory);
    EXPECT_GT(p->isoDir->Lookup("VCD/EXTRA.TXT")->time, 0);
    EXPECT_EQ(p->isoSize, 830u);
    // The sequence starts 150 sectors after the end of the ISO area.
    ExpectFile(*p, "MPEGAV/AVSEQ01.DAT", 830 + 150, (30 + 100 + 45) * 2048, true, 1);
}

// Image size against disc capacity, counted at 75 sectors a second. 333000 sectors is exactly
// 74:00.00, and one more sector gives 74:00.01 and a warning. 449850 sectors (99:58.00) is the
// largest size accepted; it still draws the 90-minute warning. Anything larger fails without any
// warning.
TEST_F(Layout, ImageSizeLimits) {
    struct Case {
        std::int32_t size;
        const char* warning; // nullptr: none
        const char* advice;
    };
    const Case cases[] = {
        {333000, nullptr, nullptr},
        {333001,
         "generated image (333001 sectors [74:00.01]) may not fit on 74min CDRs (333000 sectors)",
         ">>> use a 80min CDR for this image."},
        {360001,
         "generated image (360001 sectors [80:00.01]) may not fit on 80min CDRs (360000 sectors)",
         ">>> use a 90min CDR for this image."},
        {405001,
         "generated image (405001 sectors [90:00.01]) may not fit on 90min CDRs (405000 sectors)",
         ">>> use a 99min CDR for this image."},
        {449850,
         "generated image (449850 sectors [99:58.00]) may not fit on 90min CDRs (405000 sectors)",
         ">>> use a 99min CDR for this image."},
        {449851, nullptr, nullptr},
    };
    const std::string stream = Stream(ApsAt(100, {{0, 0}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto p = Project(VcdType::Vcd20);
        ASSERT_EQ(AddSequence(*p, stream), 0);
        // Overwrites the scanned track length so that the image is exactly `c.size` sectors: the
        // 300-sector ISO area plus `sequenceSectors`.
        p->sequenceSectors = static_cast<std::uint32_t>(c.size - 300);
        cap.Clear();
        const bool tooBig = c.size > 449850;
        EXPECT_EQ(p->GetImageSize(), tooBig ? -1 : c.size);
        // The error text names 449851, so this check can only pass for the one case that is too
        // big; the other cases expect no such line.
        EXPECT_EQ(cap.Has(VCD_LOG_ERROR, "image too big (449851 sectors > 449850 sectors)"), tooBig)
            << cap.Dump();
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, "may not fit"), c.warning ? 1 : 0) << cap.Dump();
        if (c.warning) {
            EXPECT_TRUE(cap.Has(VCD_LOG_WARN, c.warning)) << cap.Dump();
            EXPECT_TRUE(cap.Has(VCD_LOG_INFO, c.advice)) << cap.Dump();
        }
    }

    // The lead-out pause counts.
    auto p = Project(VcdType::Vcd20);
    p->SetParam(VCD_PARAM_LEADOUT_PAUSE, 1u);
    ASSERT_EQ(AddSequence(*p, stream), 0);
    // With the 150-sector pause, the image comes to 449850 + 1 sectors, which is one over the
    // limit.
    p->sequenceSectors = 449850 - 300 - 150 + 1;
    EXPECT_EQ(p->GetImageSize(), -1);
}

TEST_F(Layout, NoSequences) {
    auto p = Project(VcdType::Vcd20);
    EXPECT_EQ(p->GetImageSize(), -1);
    EXPECT_TRUE(cap.Has(VCD_LOG_ERROR,
                        "No sequences detected, be sure there is at least 1 movie-stream!."));
}

// Entry points are snapped to the access point nearest to the requested time. Replacing pack 0
// with audio leaves the first access point at pack 10 (0.2 s).
TEST_F(Layout, EntryPointsMoveToTheNearestAccessPoint) {
    // Access points at 0, 5, 9.5 and 10.5 s; pack 0 carries audio so that the first access
    // point can also lie after the start.
    std::vector<PackSpec> packs = ApsAt(400, {{10, 0.2}, {100, 5}, {190, 9.5}, {210, 10.5}});
    packs[0] = {PackKind::Audio, 0};
    const std::string stream = Stream(packs);

    struct Case {
        std::vector<double> times;
        std::vector<std::uint32_t> packs;
        std::vector<double> chosen;
        std::vector<int> levels; // of the "requested entry point" line
        int sameSector;          // "falls into same sector" warnings
    };
    // 10.0 lies exactly halfway between 9.5 and 10.5, and the earlier one is kept. 7.0 is 2.0 s
    // from 5 and 2.5 s from 9.5, so it goes to 5; being more than a second away, its line is a
    // warning. 9.6 and 9.7 both land on pack 190, so the second one draws a same-sector warning.
    const Case cases[] = {
        {{10.0}, {190}, {9.5}, {VCD_LOG_DEBUG}, 0}, // a tie keeps the earlier
        {{10.01}, {210}, {10.5}, {VCD_LOG_DEBUG}, 0},
        {{7.0}, {100}, {5.0}, {VCD_LOG_WARN}, 0}, // more than a second away
        {{0.0}, {10}, {0.2}, {VCD_LOG_DEBUG}, 0},
        {{9.6, 9.7}, {190, 190}, {9.5, 9.5}, {VCD_LOG_DEBUG, VCD_LOG_DEBUG}, 1},
        {{30.0}, {210}, {10.5}, {VCD_LOG_WARN}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times.front());
        auto p = Project(VcdType::Vcd20);
        ASSERT_EQ(AddSequence(*p, stream, "seq"), 0);
        for (std::size_t i = 0; i < c.times.size(); ++i)
            ASSERT_EQ(p->AddEntry(nullptr, c.times[i], ("e" + std::to_string(i)).c_str()), 0);
        cap.Clear();
        ASSERT_GT(p->GetImageSize(), 0) << cap.Dump();
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            const CVcdEntry& e = *p->sequences.First()->entries.At(i);
            EXPECT_EQ(e.packetNo, c.packs[i]);
            EXPECT_NEAR(e.apsTime, c.chosen[i], 1e-6);
            // The expected line is built with the same `%f` formatting the log uses, so the
            // numbers match digit for digit.
            char line[160];
            std::snprintf(line, sizeof line,
                          "requested entry point (id=e%zu) at %f, closest possible entry point "
                          "at %f",
                          i, c.times[i], e.apsTime);
            EXPECT_TRUE(cap.Has(c.levels[i], line)) << line << cap.Dump();
        }
        EXPECT_EQ(cap.Count(VCD_LOG_WARN, "falls into same sector as previous one!"), c.sameSector)
            << cap.Dump();
        if (c.sameSector) {
            EXPECT_TRUE(
                cap.Has(VCD_LOG_WARN, "entry point 'e1' falls into same sector as previous one!"));
        }
    }

    // An entry on the track's first pack coincides with the track start.
    auto p = Project(VcdType::Vcd20);
    // The entry at 0.3 s snaps to the access point at pack 0, which is where the track starts, so
    // it is reported as falling into the previous sector.
    ASSERT_EQ(AddSequence(*p, Stream(ApsAt(100, {{0, 0}, {50, 2}}))), 0);
    ASSERT_EQ(p->AddEntry(nullptr, 0.3, "start"), 0);
    ASSERT_GT(p->GetImageSize(), 0);
    EXPECT_TRUE(
        cap.Has(VCD_LOG_WARN, "entry point 'start' falls into same sector as previous one!"));
}

// Many folders make the directory longer and push the path tables towards the control files. VCD
// runs out of room somewhere between 40 and 60 folders, and SVCD somewhere between 60 and 140.
TEST_F(Layout, DirectoryAreaMustEndBeforeTheControlFiles) {
    struct Case {
        VcdType type;
        int folders;
        bool fits;
    };
    const Case cases[] = {
        {VcdType::Vcd20, 40, true},
        {VcdType::Vcd20, 60, false},
        {VcdType::Svcd, 60, true},
        {VcdType::Svcd, 140, false},
    };
    const std::string v1 = Stream(ApsAt(100, {{0, 0}}), 1);
    const std::string v2 = Stream(ApsAt(100, {{0, 0}}), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(ToInt(c.type)) + ": " + std::to_string(c.folders));
        auto p = Project(c.type);
        ASSERT_EQ(AddSequence(*p, c.type == VcdType::Svcd ? v2 : v1), 0);
        for (int i = 0; i < c.folders; ++i)
            ASSERT_EQ(p->AddDirectory(("D" + std::to_string(i)).c_str()), 0);
        cap.Clear();
        const std::int32_t size = p->GetImageSize();
        const char* error = c.type == VcdType::Svcd ? "directory section to big for a SVCD"
                                                    : "directory section to big for a VCD";
        EXPECT_EQ(cap.Has(VCD_LOG_ERROR, error), !c.fits) << cap.Dump();
        if (!c.fits) {
            EXPECT_EQ(size, -1);
            continue;
        }
        ASSERT_GT(size, 0) << cap.Dump();
        // Each added folder needs at least one directory sector, so `d` is never smaller than the
        // number of folders.
        const auto d = static_cast<std::int32_t>(p->isoDir->GetSize());
        EXPECT_GE(d, c.folders);
        ExpectDict(*p, "dir", 18, d);
        ExpectDict(*p, "ptm", 19 + d, 1);
        // When the layout fits, `d + 20` is below 75 for VCD and below 150 for SVCD.
        EXPECT_LT(d + 20, c.type == VcdType::Svcd ? 150 : 75);
    }
}

} // namespace
