// The Image Recorder burning a real VideoCD image built by the vcdbuild command, read back with
// cd-info, cdrdao show-toc and bchunk.
#include "cd_engine_support.h"

#include "burner/writers/cd_writer.h"
#include "engines/cd/cd_error_codes.h"
#include "engines/cd/cue_sheet.h"
#include "engines/cd/image_recorder.h"
#include "engines/cd/image_verify.h"
#include "engines/cd/system_cd_engine.h"
#include "engines/tools/tool_process.h"
#include "platform/message_boxes.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

using namespace engines;
using testfiles::ReadAll;

namespace {

// Runs argv directly through RunTool, no shell, optionally in dir; the output lines come back
// joined, each ending in a newline.
std::string RunProgram(const std::vector<std::string>& argv, int* status,
                       const std::string& dir = {}) {
    std::vector<std::string> lines;
    *status = RunTool(argv, &lines, dir);
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// One image for all tests: a VCD 2.0 of the PAL fixture.
class BuiltImage {
  public:
    // Writes a VCD 2.0 project naming the PAL fixture and runs vcdbuild on it; the status and
    // output are kept so SetUp can show why the build failed.
    BuiltImage() {
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE videocd PUBLIC \"-//Orvanta//DTD VideoCD//EN\" "
            "\"http://pellam.org/xml/videocd/1.0/videocd.dtd\">\n"
            "<videocd xmlns=\"http://pellam.org/xml/videocd/1.0\" class=\"vcd\" version=\"2.0\">\n"
            "<info><album-id>PELLAM</album-id><volume-count>1</volume-count>"
            "<volume-number>1</volume-number></info>\n"
            "<pvd><volume-id>PELLAM_REC</volume-id><application-id>PELLAM_TEST</application-id>"
            "</pvd>\n<sequence-items>\n<sequence-item src=\"" PELLAM_FIXTURES
            "/vcd_pal.mpg\" id=\"seq-pal\"></sequence-item>\n</sequence-items>\n</videocd>\n";
        testfiles::WriteAll(dir.File("project.xml"), xml);
        cue = dir.File("VideoCD.cue");
        bin = dir.File("VideoCD.bin");
        build = RunProgram({PELLAM_VCDBUILD, "-x", dir.File("project.xml"), "-c", cue, "-b", bin},
                           &status);
    }
    // Members are built before the constructor body, so the folder exists when File is called.
    cdtest::TempDir dir;
    std::string cue, bin, build;
    int status = -1;
};

// Built on first use and shared by every test until the process ends.
const BuiltImage& Image() {
    static BuiltImage image;
    return image;
}

// Notes only that the burn was marked done.
class BurnedHost : public NullCdWriterHost {
  public:
    bool burned = false;
    void MarkBurned() override { burned = true; }
};

class Recorder : public ::testing::Test {
  protected:
    // Each test first checks the shared image was built, then builds a fresh engine and writer and
    // selects the only writer there is.
    void SetUp() override {
        ASSERT_EQ(Image().status, 0) << Image().build;
        // The readers below want the real cdrdao, not the bench's fake.
        std::filesystem::remove(bench_.Path("cdrdao"));
        // No drives: the recorder is D:.
        config_.drives.cdromInfo = bench_.Path("no-such-table");
        engine_ = MakeSystemCdEngine(config_);
        writer_ = std::make_unique<CdWriter>(*engine_, boxes_, host_);
        WriterCombo list;
        writer_->FillCdWriterList(list);
        ASSERT_EQ(list.rows, std::vector<std::string>{"D: Pellam Image Recorder"});
        ASSERT_EQ(list.selected, 0);
        events_.Attach(*engine_);
        ASSERT_EQ(writer_->SelectCdWriter('D'), 0);
    }
    std::string Discs() const { return bench_.Home() + "/Pellam/discs"; }
    // The error_code form makes a missing folder give an empty list instead of throwing.
    std::vector<std::string> DiscFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Discs(), ec))
            names.push_back(e.path().filename().string());
        // Sorted, since directory order is not fixed.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first, so HOME is set before the engine is made and restored after everything else
    // is destroyed; the writer, declared after the engine it refers to, is destroyed first.
    cdtest::CdToolBench bench_; // HOME
    SystemCdConfig config_;
    std::unique_ptr<CdEngine> engine_;
    platform::RecordingMessageBoxes boxes_;
    BurnedHost host_;
    std::unique_ptr<CdWriter> writer_;
    cdtest::EventLog events_;
};

TEST_F(Recorder, RecordsTheImageAsItIs) {
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "HOLIDAY 2026"), 0);
    EXPECT_TRUE(host_.burned);
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    std::vector<std::string> events = events_.Events();
    // A successful burn ends with 100 percent, finalize, then burn-done with empty text.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[events.size() - 3], "process 100.0");
    EXPECT_EQ(events[events.size() - 2], "finalize");
    EXPECT_EQ(events.back(), "burn-done ");
    std::vector<float> percents = events_.Percents();
    EXPECT_GT(percents.size(), 2u); // the copy moves in steps
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(boxes_.Texts().empty());

    // The label's blank becomes an underscore and the first free number, 1, is appended.
    ASSERT_EQ(DiscFiles(), (std::vector<std::string>{"HOLIDAY_2026-1.bin", "HOLIDAY_2026-1.cue"}));
    const std::string cue = Discs() + "/HOLIDAY_2026-1.cue";
    const std::string bin = Discs() + "/HOLIDAY_2026-1.bin";
    EXPECT_TRUE(ReadAll(bin) == ReadAll(Image().bin)) << "the BIN differs from the image";
    // The sheet is the builder's, byte for byte, but for the name of its BIN.
    std::string expected = ReadAll(Image().cue);
    // The builder's sheet begins with a FILE line naming the absolute BIN; only that line is
    // expected to change.
    const std::string sourceLine = "FILE \"" + Image().bin + "\" BINARY";
    ASSERT_EQ(expected.rfind(sourceLine, 0), 0u) << expected;
    expected.replace(0, sourceLine.size(), "FILE \"HOLIDAY_2026-1.bin\" BINARY");
    EXPECT_EQ(ReadAll(cue), expected);

    int status = -1;
    // Run in the discs folder so the sheet's bare BIN name resolves there.
    std::string info = RunProgram({"cd-info", "--no-device-info", "--no-cddb", "--cue-file", cue},
                                  &status, Discs());
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Video CD"), std::string::npos) << info;
    // Track 2 at 00:08:00 is sector 450: (8 * 75) - 150, the 150 sectors being the two seconds
    // every CD address is offset by.
    EXPECT_NE(info.find("  2: 00:08:00  000450 XA"), std::string::npos) << info;

    std::string toc = RunProgram({"cdrdao", "show-toc", cue}, &status, Discs());
    EXPECT_EQ(status, 0) << toc;
    EXPECT_NE(toc.find("TOC TYPE: CD_ROM_XA"), std::string::npos) << toc;
    EXPECT_NE(toc.find("TRACK  2  Mode MODE2_RAW:"), std::string::npos) << toc;

    // bchunk splits both pairs into the same tracks.
    std::filesystem::create_directories(bench_.Path("from-source"));
    std::filesystem::create_directories(bench_.Path("from-disc"));
    RunProgram({"bchunk", Image().bin, Image().cue, bench_.Path("from-source/t")}, &status);
    ASSERT_EQ(status, 0);
    RunProgram({"bchunk", bin, cue, bench_.Path("from-disc/t")}, &status);
    ASSERT_EQ(status, 0);
    // bchunk names the tracks t01 and t02 after the prefix; both runs must give the same bytes.
    for (const char* track : {"t01.iso", "t02.iso"}) {
        SCOPED_TRACE(track);
        std::string a = ReadAll(bench_.Path(std::string("from-source/") + track));
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == ReadAll(bench_.Path(std::string("from-disc/") + track)));
    }

    // A second copy gets the next number; the first stays as it was.
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "HOLIDAY 2026"), 0);
    // The first log already holds a burn-done, so a log attached now is needed to see the second
    // one.
    cdtest::EventLog second;
    second.Attach(*engine_);
    ASSERT_TRUE(events_.WaitFor("burn-done") && second.WaitFor("burn-done"));
    EXPECT_EQ(DiscFiles(), (std::vector<std::string>{"HOLIDAY_2026-1.bin", "HOLIDAY_2026-1.cue",
                                                     "HOLIDAY_2026-2.bin", "HOLIDAY_2026-2.cue"}));
    EXPECT_TRUE(ReadAll(Discs() + "/HOLIDAY_2026-2.bin") == ReadAll(Image().bin));
}

TEST_F(Recorder, NeverOverwrites) {
    // A leftover BIN of number 1 without its sheet still takes the number.
    std::filesystem::create_directories(Discs());
    // The label maps to the stem VideoCD; the BIN alone is enough to take number 1, so the copy
    // becomes number 2 and the leftover stays.
    testfiles::WriteAll(Discs() + "/VideoCD-1.bin", "keep");
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "BS_NDEF"), 0);
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    EXPECT_EQ(events_.Events().back(), "burn-done ");
    EXPECT_EQ(ReadAll(Discs() + "/VideoCD-1.bin"), "keep");
    EXPECT_TRUE(cdtest::Exists(Discs() + "/VideoCD-2.cue"));
    EXPECT_FALSE(cdtest::Exists(Discs() + "/VideoCD-1.cue"));
}

// The hook blocks the copy at its first progress step until the abort has been asked for, so the
// test sees the files mid-copy.
TEST_F(Recorder, AbortMidCopyRemovesThePartialDisc) {
    std::promise<void> reached, aborted;
    std::shared_future<void> go = aborted.get_future().share();
    bool first = true;
    events_.onProcess = [&](float) {
        if (!first) return;
        first = false;
        reached.set_value();
        go.wait(); // the copy stands still until the abort has been asked for
    };
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "ABORTED"), 0);
    reached.get_future().wait();
    // While the copy runs nothing looks like a disc yet.
    const std::string part = ".pellam-part-" + std::to_string(getpid()) + "-ABORTED-1";
    EXPECT_EQ(DiscFiles(), (std::vector<std::string>{part + ".bin", part + ".cue"}));
    EXPECT_EQ(writer_->AbortCd(), 0);
    aborted.set_value();
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    std::vector<std::string> events = events_.Events();
    EXPECT_EQ(events.size(), 2u); // one step, then the end
    EXPECT_EQ(events.back(), "burn-done The burn was aborted.");
    // The abort leaves neither the part files nor a finished disc.
    EXPECT_TRUE(DiscFiles().empty());
}

TEST_F(Recorder, LeftoversOfAKilledRecordingAreRemoved) {
    // What a recording killed mid-copy leaves: its temporary files, named with its process id.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    std::filesystem::create_directories(Discs());
    const std::string part = Discs() + "/.pellam-part-" + std::to_string(dead) + "-VideoCD-1";
    testfiles::WriteAll(part + ".bin", "half a disc");
    testfiles::WriteAll(part + ".cue", "");
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "BS_NDEF"), 0);
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    EXPECT_EQ(events_.Events().back(), "burn-done ");
    // The dead recording's files are removed and its number 1 is used again.
    EXPECT_EQ(DiscFiles(), (std::vector<std::string>{"VideoCD-1.bin", "VideoCD-1.cue"}));
    EXPECT_TRUE(ReadAll(Discs() + "/VideoCD-1.bin") == ReadAll(Image().bin));
}

TEST_F(Recorder, EraseAndMediumAndRefusals) {
    // Erasing the recorder completes with one event and no progress.
    ASSERT_EQ(writer_->EraseCd(), 0);
    ASSERT_TRUE(events_.WaitFor("erase-done"));
    EXPECT_EQ(events_.Events(), std::vector<std::string>{"erase-done"});

    CdMediumInfo info;
    ASSERT_EQ(writer_->GetCdMedium(info), 0);
    EXPECT_STREQ(info.typeName, "CD-R");
    EXPECT_EQ(info.status, 0);

    // No folder for the discs: the burn is refused at once with the engine's text.
    std::filesystem::create_directories(bench_.Home());
    // A file named as the discs' parent folder makes the burn fail before it starts: -1 and one
    // message box with the engine's error text.
    testfiles::WriteAll(bench_.Home() + "/Pellam", "a file where the folder belongs");
    EXPECT_EQ(writer_->BurnCdImage(Image().cue, "X"), -1);
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(boxes_.Texts()[0], "error: " + CdErrorText(kCdErrDiscsFolder));
}

// With verify on, the recording is read back after finalize and the result logged before the end;
// the recorded path is set only on a match.
TEST_F(Recorder, VerifyComparesTheRecordingWithTheImage) {
    WriteOptions options;
    options.verify = true;
    options.speed = 8; // means nothing to a file
    writer_->SetWriteOptions(options);
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "GOOD"), 0);
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    std::vector<std::string> events = events_.Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3], "finalize");
    EXPECT_EQ(events[events.size() - 2], "log Verify: the disc matches the image.");
    EXPECT_EQ(events.back(), "burn-done ");
    EXPECT_TRUE(ReadAll(Discs() + "/GOOD-1.bin") == ReadAll(Image().bin));
    EXPECT_EQ(engine_->RecordedDiscPath(), Discs() + "/GOOD-1.cue");

    // A recording damaged in the second track, as a bad write would leave it.
    cdtest::EventLog damaged;
    damaged.Attach(*engine_);
    // Runs after the copy and before the check: one byte at offset 100 of sector 460 of the part
    // BIN is changed, sectors being 2352 bytes; track 2 starts at sector 450, so the damage lies
    // in track 2.
    damaged.onFinalize = [&] {
        for (const auto& e : std::filesystem::directory_iterator(Discs())) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".pellam-part-", 0) != 0 || !name.ends_with(".bin")) continue;
            std::fstream f(e.path(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(460 * 2352 + 100);
            f.put('\x5a');
        }
    };
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "BAD"), 0);
    ASSERT_TRUE(damaged.WaitFor("burn-done"));
    events = damaged.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2],
              "log Verify: track 2 differs from the image at sector 460.");
    EXPECT_EQ(events.back(), "burn-done The written disc does not match the image.");
    // A mismatch leaves no recorded disc path.
    EXPECT_EQ(engine_->RecordedDiscPath(), "");
}

// Simulation still reports the whole burn but writes no files and records no path; verify then has
// nothing to compare.
TEST_F(Recorder, SimulationWritesNothing) {
    WriteOptions options;
    options.simulate = true;
    options.verify = true; // nothing to read back
    writer_->SetWriteOptions(options);
    ASSERT_EQ(writer_->BurnCdImage(Image().cue, "TRY"), 0);
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    std::vector<std::string> events = events_.Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3], "process 100.0");
    EXPECT_EQ(events[events.size() - 2], "finalize");
    EXPECT_EQ(events.back(), "burn-done ");
    EXPECT_TRUE(DiscFiles().empty());
    EXPECT_EQ(engine_->RecordedDiscPath(), "");
}

TEST(RecorderNames, StemsAndSheets) {
    struct Case {
        const char* label;
        const char* stem;
    } stems[] = {{"HOLIDAY 2026", "HOLIDAY_2026"}, {"", "VideoCD"},        {"BS_NDEF", "VideoCD"},
                 {"../etc/x", "_._etc_x"},         {".hidden", "_hidden"}, {"Ünï", "__n__"}};
    // Characters outside the allowed set become underscores byte by byte: Ü and ï take two bytes
    // each in UTF-8, so the three letters give five characters. A leading dot is replaced, and an
    // empty label or this placeholder gives VideoCD.
    for (const Case& c : stems)
        EXPECT_EQ(DiscFileStem(c.label), c.stem) << c.label;
    // Stems are cut to 64 characters.
    EXPECT_EQ(DiscFileStem(std::string(200, 'A')).size(), 64u);

    CueSheet sheet;
    const std::string two = "REM two\r\nFILE a.bin BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                            "    INDEX 01 00:00:00\r\nFILE \"b c.bin\" BINARY\r\n"
                            "  TRACK 02 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
    // CRLF lines, bare and quoted names are accepted; each track holds the index of its FILE in
    // files.
    ASSERT_TRUE(ParseCueSheet(two, sheet));
    ASSERT_EQ(sheet.tracks.size(), 2u);
    EXPECT_EQ(sheet.tracks[1].number, 2);
    EXPECT_EQ(sheet.tracks[1].file, 1u);
    EXPECT_EQ(sheet.files, (std::vector<std::string>{"a.bin", "b c.bin"}));
    // Only the FILE lines are rewritten, with quoted names in order; every other line and the CRLF
    // endings stay.
    EXPECT_EQ(RenameCueFiles(sheet, {"X-1.bin", "X-1-2.bin"}),
              "REM two\r\nFILE \"X-1.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
              "    INDEX 01 00:00:00\r\nFILE \"X-1-2.bin\" BINARY\r\n"
              "  TRACK 02 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
    // A TRACK before any FILE and an unterminated quote are both refused.
    EXPECT_FALSE(ParseCueSheet("TRACK 01 MODE2/2352\n", sheet));
    EXPECT_FALSE(ParseCueSheet("FILE \"unterminated BINARY\n", sheet));
    // A relative name resolves against the sheet's folder; an absolute one stays.
    EXPECT_EQ(ResolveCueFile("/job/VideoCD.cue", "VideoCD.bin"), "/job/VideoCD.bin");
    EXPECT_EQ(ResolveCueFile("/job/VideoCD.cue", "/abs.bin"), "/abs.bin");
}

// Four raw sectors filled with a, b, c and d; track 2's INDEX 00 is at sector 1 and INDEX 01 at
// sector 2.
TEST(RecorderVerify, SectorsAndTracks) {
    // Two tracks in one file, the second from sector 2; the copy is changed per case.
    cdtest::TempDir dir;
    const std::string image = dir.File("image.bin"), copy = dir.File("copy.bin");
    std::string sectors;
    for (char c : {'a', 'b', 'c', 'd'})
        sectors += std::string(kCdRawSectorSize, c);
    testfiles::WriteAll(image, sectors);
    CueSheet sheet;
    ASSERT_TRUE(ParseCueSheet("FILE image.bin BINARY\n  TRACK 01 MODE2/2352\n"
                              "    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n"
                              "    INDEX 00 00:00:01\n    INDEX 01 00:00:02\n",
                              sheet));
    struct Case {
        const char* name;
        std::string copy;
        bool match;
        std::string line;
    } cases[] = {
        {"the same", sectors, true, kVerifyMatchLine},
        {"longer (run-out)", sectors + std::string(kCdRawSectorSize, 'z'), true, kVerifyMatchLine},
        {"a byte of sector 1",
         sectors.substr(0, kCdRawSectorSize + 7) + "#" + sectors.substr(kCdRawSectorSize + 8),
         false, "Verify: track 1 differs from the image at sector 1."},
        {"a byte of sector 3", sectors.substr(0, sectors.size() - 1) + "#", false,
         "Verify: track 2 differs from the image at sector 3."},
        {"cut short", sectors.substr(0, 2 * kCdRawSectorSize), false,
         "Verify: the disc ends in track 2 at sector 2; the image holds 4 sectors."},
    };
    // Never set, so every comparison runs to its end.
    std::atomic<bool> abort{false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::WriteAll(copy, c.copy);
        ImageVerifyResult result = VerifyImageCopy(sheet, {image}, {copy}, abort);
        EXPECT_EQ(result.match, c.match);
        EXPECT_EQ(result.line, c.line);
    }
    std::filesystem::remove(copy);
    // A missing copy never counts as a match.
    EXPECT_FALSE(VerifyImageCopy(sheet, {image}, {copy}, abort).match);
}

} // namespace
