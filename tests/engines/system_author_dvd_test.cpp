// The authoring library over dvdauthor: real runs on segments multiplexed from the DVD fixtures,
// read back with lsdvd; failures; and a fake dvdauthor replaying recorded output.
#include "dvd_media_support.h"
#include "engines/dvdauthor/segment_format.h"
#include "engines/dvdauthor/system_author_dvd.h"
#include "engines/mjpgtools/system_mplex.h"
#include "platform/manual_message_loop.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using dvdmedia::Exists;
using dvdmedia::Quote;

// One author event as received: wParam carries the stage or outcome, lParam the percent.
struct Event {
    unsigned what;
    long percent;
};

// Records every WM_AUTHOR_EVENT the loop delivers, in arrival order; all other messages are
// ignored.
class EventWindow : public platform::MessageTarget {
  public:
    platform::LRESULT OnMessage(unsigned message, platform::WPARAM wParam,
                                platform::LPARAM lParam) override {
        if (message == engines::WM_AUTHOR_EVENT)
            events.push_back({static_cast<unsigned>(wParam), static_cast<long>(lParam)});
        return 0;
    }
    // A run has ended once a failure or a success has arrived; progress events alone never end it.
    bool Ended() const {
        for (const Event& e : events)
            if (e.what == engines::kAuthorFailed || e.what == engines::kAuthorSucceeded)
                return true;
        return false;
    }
    std::vector<Event> events;
};

// The folder's entries, names only, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code form, a missing folder yields an empty list rather than an exception, so
    // callers may ask about folders that were never made.
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SystemAuthorDvd : public ::testing::Test {
  protected:
    // PELLAM_TOOLS is saved as found so that TearDown can restore it, because the fake dvdauthor
    // setups overwrite it.
    void SetUp() override {
        window_.AttachLoop(&loop_);
        const char* tools = std::getenv("PELLAM_TOOLS");
        hadTools_ = tools != nullptr;
        if (tools) savedTools_ = tools;
    }
    void TearDown() override {
        // The author is released first, which ends any run still going before the environment is
        // put back.
        author_.reset();
        if (hadTools_)
            setenv("PELLAM_TOOLS", savedTools_.c_str(), 1);
        else
            unsetenv("PELLAM_TOOLS");
    }

    // Demultiplexed and multiplexed as the burner does: work/NNN_S.mpg.
    std::vector<std::string> Segments(int index, const char* fixture, int loops,
                                      int maxSegmentMegabytes = 0) {
        char number[16];
        // The index is padded to three digits, so 7 gives base work/007, and mplex then writes
        // 007_1.mpg, 007_2.mpg and so on.
        std::snprintf(number, sizeof number, "%03d", index);
        std::string base = work_.File(number);
        EXPECT_TRUE(dvdmedia::MakeElementaryStreams(std::string(PELLAM_FIXTURES) + "/" + fixture,
                                                    base, loops));
        std::string video = base + ".m2v", audio = base + ".mpa";
        const char* inputs[] = {video.c_str(), audio.c_str(), nullptr};
        engines::MplexParam param{};
        EXPECT_TRUE(engines::FillMplexParam(param, inputs, base + "_%d.mpg"));
        // The segment limit is set after the fill. A case with 12 loops and a limit of 1 yields
        // three segments, while 0 gives one.
        param.value12 = maxSegmentMegabytes;
        EXPECT_EQ(engines::RunMplex(&param), 0);
        std::vector<std::string> segments;
        // Segments are gathered from _1 upward and the scan stops at the first missing number, so
        // a gap hides every later file.
        for (int s = 1; Exists(base + "_" + std::to_string(s) + ".mpg"); ++s)
            segments.push_back(base + "_" + std::to_string(s) + ".mpg");
        return segments;
    }

    void Author(const std::vector<std::string>& segments, const std::string& output, int tv,
                int aspect, int letterBox) {
        param_.window = &window_;
        param_.segments = segments;
        // snprintf cuts the path to the fixed buffer and always terminates it.
        std::snprintf(param_.outputFolder, sizeof param_.outputFolder, "%s", output.c_str());
        param_.tvSystem = tv;
        param_.aspect = aspect;
        param_.letterBox = letterBox;
        // The author is made once per fixture and reused across the cases of a test, so LastError
        // reports the latest run.
        if (!author_) author_ = engines::MakeSystemDvdAuthor();
        author_->AuthorDVD(&param_);
        // Events reach the window only while the manual loop is pumped, so the test waits up to
        // 120 s for a failure or success.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!window_.Ended() && std::chrono::steady_clock::now() < deadline)
            loop_.PumpWait(std::chrono::milliseconds(200));
        // Inside this void helper, a failed assertion returns from Author only; the calling test
        // records the failure and goes on.
        ASSERT_TRUE(window_.Ended());
    }

    // Progress events rise: a later stage, or a higher percent in the same one.
    void ExpectRisingProgress() {
        // last points into events, which stays unchanged during the loop, so the pointer stays
        // valid.
        const Event* last = nullptr;
        for (const Event& e : window_.events) {
            if (e.what != engines::kAuthorBuildingVobs && e.what != engines::kAuthorCreatingImage)
                continue;
            EXPECT_GE(e.percent, 0);
            EXPECT_LE(e.percent, 100);
            if (last) {
                // For example, building at 100 followed by image at 0 passes as a later stage;
                // this relies on kAuthorCreatingImage comparing greater than kAuthorBuildingVobs.
                EXPECT_TRUE(e.what > last->what ||
                            (e.what == last->what && e.percent > last->percent))
                    << last->what << "/" << last->percent << " then " << e.what << "/" << e.percent;
            }
            last = &e;
        }
    }

    void ExpectSucceeded() {
        const std::vector<Event>& ev = window_.events;
        // Five is the least a success can send: building at 0, at least one more event, image at
        // 100, may close, and succeeded as the last three.
        ASSERT_GE(ev.size(), 5u);
        EXPECT_EQ(ev.front().what, engines::kAuthorBuildingVobs);
        EXPECT_EQ(ev.front().percent, 0);
        std::size_t n = ev.size();
        EXPECT_EQ(ev[n - 3].what, engines::kAuthorCreatingImage);
        EXPECT_EQ(ev[n - 3].percent, 100);
        EXPECT_EQ(ev[n - 2].what, engines::kAuthorMayClose);
        EXPECT_EQ(ev[n - 1].what, engines::kAuthorSucceeded);
        // The VOBs are done before the image stage begins.
        for (std::size_t i = 1; i < n; ++i) {
            // Wherever the events switch from building to image, the last building event must be
            // at 100.
            if (ev[i].what == engines::kAuthorCreatingImage &&
                ev[i - 1].what == engines::kAuthorBuildingVobs) {
                EXPECT_EQ(ev[i - 1].percent, 100);
            }
        }
        ExpectRisingProgress();
    }

    // A failure ends with kAuthorFailed and never sends may close or succeeded. It leaves no
    // VIDEO_TS, and any output folder that remains must be empty.
    void ExpectFailed(const std::string& output) {
        ASSERT_FALSE(window_.events.empty());
        EXPECT_EQ(window_.events.back().what, engines::kAuthorFailed);
        for (const Event& e : window_.events) {
            EXPECT_NE(e.what, engines::kAuthorMayClose);
            EXPECT_NE(e.what, engines::kAuthorSucceeded);
        }
        EXPECT_FALSE(Exists(output + "/VIDEO_TS"));
        if (Exists(output)) {
            EXPECT_EQ(Entries(output), std::vector<std::string>{});
        }
    }

    // A dvdauthor on PELLAM_TOOLS that writes the recorded text to stderr and exits with the
    // recorded status. With makeFolder it first writes a small VIDEO_TS (before the output, as
    // dvdauthor writes the VTS before it fails on the VMGM). It keeps its control file.
    void FakeDvdauthor(const std::string& transcript, bool makeFolder,
                       const std::string& extraLine = {}, int exitStatus = -1) {
        // The transcript supplies the recorded stderr text and exit status; the extra line is
        // appended to that text.
        dvdmedia::Transcript t = dvdmedia::ReadTranscript(transcript);
        ASSERT_TRUE(t.ok);
        testfiles::WriteAll(tools_.File("replay.txt"), t.stderrText + extraLine);
        // The script takes -o and -x from its arguments and copies the control file to seen.xml,
        // so the test can read it after the run.
        std::string script =
            "#!/bin/sh\n"
            "while [ $# -gt 0 ]; do case $1 in -o) OUT=$2;; -x) XML=$2;; esac; shift; done\n"
            "cp \"$XML\" " +
            Quote(tools_.File("seen.xml")) + "\n";
        if (makeFolder)
            script += "mkdir -p \"$OUT/VIDEO_TS\" \"$OUT/AUDIO_TS\"\n"
                      "for f in VIDEO_TS.IFO VIDEO_TS.BUP VTS_01_0.IFO VTS_01_0.BUP VTS_01_1.VOB; "
                      "do echo x > \"$OUT/VIDEO_TS/$f\"; done\n";
        script += "cat " + Quote(tools_.File("replay.txt")) + " >&2\n";
        // An exitStatus of -1 selects the transcript's recorded status; anything 0 or above
        // overrides it.
        script += "exit " + std::to_string(exitStatus >= 0 ? exitStatus : t.exitStatus) + "\n";
        testfiles::WriteAll(tools_.File("dvdauthor"), script);
        ::chmod(tools_.File("dvdauthor").c_str(), 0755);
        // The author is meant to take dvdauthor from this folder, so the script stands in for the
        // real tool until TearDown.
        setenv("PELLAM_TOOLS", tools_.path().c_str(), 1);
    }

    platform::ManualMessageLoop loop_;
    EventWindow window_;
    dvdmedia::TempDir work_, out_, tools_;
    engines::AuthorDvdParam param_;
    std::unique_ptr<engines::DvdAuthor> author_;
    bool hadTools_ = false;
    std::string savedTools_;
};

// Segments from every source file go into one title, and each source file becomes one chapter,
// however many segments it was cut into.
TEST_F(SystemAuthorDvd, AuthorsOneTitleWithAChapterPerSourceFile) {
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, int, int>> files; // fixture, loops, max segment MB
        int tv, aspect, letterBox;
        std::size_t segments;
        double seconds, tolerance;
        const char *format, *ratio, *display;
    } cases[] = {
        {"PAL 16:9 letterboxed",
         {{"dvd_pal_mpa.mpg", 1, 0}, {"dvd_pal_mpa.mpg", 3, 0}},
         1,
         1,
         1,
         2,
         4.0,
         0.2,
         "PAL",
         "16/9",
         "Letterbox"},
        // Cuts inside a group of pictures cost some pictures.
        {"PAL 16:9 panned, second file in three segments",
         {{"dvd_pal_mpa.mpg", 1, 0}, {"dvd_pal_mpa.mpg", 12, 1}},
         1,
         1,
         0,
         4,
         12.5,
         1.0,
         "PAL",
         "16/9",
         "Pan&Scan"},
        {"NTSC 4:3", {{"dvd_ntsc_ac3.mpg", 1, 0}}, 0, 0, 1, 1, 1.0, 0.2, "NTSC", "4/3", ""},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_.events.clear();
        std::vector<std::string> segments;
        int index = 0;
        // Segment bases use run * 10 plus the file index, such as 0 and 1, then 10 and 11, then
        // 20, so no case overwrites another's files.
        for (const auto& [fixture, loops, split] : c.files)
            for (const std::string& s : Segments(run * 10 + index++, fixture, loops, split))
                segments.push_back(s);
        ASSERT_EQ(segments.size(), c.segments);
        // The burner's output folder: label and a trailing slash; it does not exist yet.
        std::string output = out_.File("Disc & <" + std::to_string(run++) + ">/");
        Author(segments, output, c.tv, c.aspect, c.letterBox);
        ExpectSucceeded();
        // Only AUDIO_TS and VIDEO_TS are left, so nothing used while authoring stays in the
        // output.
        EXPECT_EQ(Entries(output), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
        dvdmedia::DvdInfo dvd = dvdmedia::ReadDvd(output);
        ASSERT_TRUE(dvd.ok);
        ASSERT_EQ(dvd.titles.size(), 1u);
        EXPECT_EQ(dvd.titles[0].chapters, static_cast<int>(c.files.size()));
        EXPECT_NEAR(dvd.titles[0].seconds, c.seconds, c.tolerance);
        EXPECT_EQ(dvd.titles[0].format, c.format);
        EXPECT_EQ(dvd.titles[0].aspect, c.ratio);
        // The NTSC case gives an empty display string, which skips this check.
        if (*c.display) {
            EXPECT_EQ(dvd.titles[0].displayFormat, c.display);
        }
    }
}

TEST_F(SystemAuthorDvd, FailuresReportZeroAndLeaveNoDvd) {
    std::vector<std::string> segments = Segments(0, "dvd_pal_mpa.mpg", 1);
    ASSERT_EQ(segments.size(), 1u);
    struct Case {
        const char* what;
        std::vector<std::string> segments;
        const char* reason; // the start of LastError
    } cases[] = {
        {"a missing segment", {segments[0], work_.File("001_1.mpg")}, ""},
        {"not MPEG", {std::string(PELLAM_FIXTURES) + "/not_mpeg.bin"}, ""},
        {"no segments", {}, "no segments or no output folder"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_.events.clear();
        std::string output = out_.File("DVD" + std::to_string(run++));
        Author(c.segments, output, 1, 1, 0); // the fixture's PAL 16:9
        ExpectFailed(output);
        // Not even the output folder itself is left behind on these failures.
        EXPECT_FALSE(Exists(output));
        // Why, in the library's words, for the burner's log.
        const std::string reason = author_->LastError();
        EXPECT_FALSE(reason.empty());
        // rfind with position 0 equal to 0 is a starts-with test.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    }
}

// dvdauthor would stamp the project's format over the stream (its aspect flag rewritten, so the
// picture plays squeezed): a disc set otherwise than its files is refused, naming both.
TEST_F(SystemAuthorDvd, ADiscSetOtherwiseThanItsFilesIsRefused) {
    std::vector<std::string> segments = Segments(0, "dvd_pal_mpa.mpg", 1); // PAL 16:9
    ASSERT_EQ(segments.size(), 1u);
    struct Case {
        int tv, aspect;
        const char* reason;
    } cases[] = {
        {0, 1, "is PAL 16:9, but the disc is set to NTSC 16:9."},
        {1, 0, "is PAL 16:9, but the disc is set to PAL 4:3."},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        window_.events.clear();
        std::string output = out_.File("DVD" + std::to_string(run++));
        Author(segments, output, c.tv, c.aspect, 0);
        ExpectFailed(output);
        // The message is the segment path, one space, then the reason, naming the file's format
        // before the disc's.
        EXPECT_EQ(author_->LastError(), segments[0] + " " + c.reason);
    }
}

TEST(SegmentFormat, ReadsLinesAndAspectOfTheFirstSequenceHeader) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool found, pal, wide;
    } cases[] = {
        // 720x576, aspect 2 (4:3), rate 3 (25), after a pack header's worth of other bytes
        {{0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23},
         true,
         true,
         false},
        {{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0, 0x34}, true, false, true}, // 720x480 16:9
        {{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0}, false, false, false},     // cut short
        // MPEG-1 352x288 at 25, pel aspect code 3, then a group of pictures: PAL and 4:3
        {{0x00, 0x00, 0x01, 0xB3, 0x16, 0x01, 0x20, 0x33, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0xB8, 0},
         true,
         true,
         false},
        // MPEG-2 720x576 16:9 at 25 with its sequence extension
        {{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0xB5, 0x14},
         true,
         true,
         true},
        {{0x00, 0x00, 0x01, 0xB8, 0x2D, 0x02, 0x40, 0x23}, false, false, false},
    };
    // The parser must find a format exactly where one is expected. Pal and wide are compared only
    // when a format is found; inputs without a complete sequence header at the start yield no
    // value.
    for (const Case& c : cases) {
        std::optional<engines::SegmentFormat> f =
            engines::ParseSegmentFormat(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(f.has_value(), c.found);
        if (!f) continue;
        EXPECT_EQ(f->pal, c.pal);
        EXPECT_EQ(f->wide, c.wide);
    }
}

TEST_F(SystemAuthorDvd, AnOldDvdInTheOutputIsNotMixedIn) {
    std::string output = out_.File("DVD");
    // A VIDEO_TS holding one file "old" is already in place. The run must refuse, keep that file
    // unchanged and add no AUDIO_TS beside it.
    fs::create_directories(output + "/VIDEO_TS");
    testfiles::WriteAll(output + "/VIDEO_TS/VIDEO_TS.IFO", "old");
    Author(Segments(0, "dvd_pal_mpa.mpg", 1), output, 1, 1, 1);
    ASSERT_FALSE(window_.events.empty());
    EXPECT_EQ(window_.events.back().what, engines::kAuthorFailed);
    EXPECT_EQ(author_->LastError(), output + "/VIDEO_TS exists already");
    EXPECT_EQ(testfiles::ReadAll(output + "/VIDEO_TS/VIDEO_TS.IFO"), "old");
    EXPECT_EQ(Entries(output), std::vector<std::string>{"VIDEO_TS"});
}

TEST_F(SystemAuthorDvd, OddSegmentPathsReachDvdauthor) {
    // Not UTF-8, and a name dvdauthor would take for a command: both go in by a link.
    std::vector<std::string> made = Segments(0, "dvd_pal_mpa.mpg", 1);
    ASSERT_EQ(made.size(), 1u);
    // The 0xE9 byte alone is not valid UTF-8, and the second name holds shell separators that
    // would run touch if a shell parsed it.
    std::string latin1 = work_.File("caf\xE9 000_1.mpg"), pipe = work_.File("x; touch pwned |");
    fs::copy_file(made[0], latin1);
    fs::copy_file(made[0], pipe);
    std::string output = out_.File("DVD");
    Author({latin1, pipe}, output, 1, 1, 1);
    ExpectSucceeded();
    // The relative path checks the test's working directory. The unlink removes any such file, so
    // a later run starts clean.
    EXPECT_FALSE(Exists("pwned")); // where dvdauthor runs
    ::unlink("pwned");
    dvdmedia::DvdInfo dvd = dvdmedia::ReadDvd(output);
    ASSERT_EQ(dvd.titles.size(), 1u);
    EXPECT_NEAR(dvd.titles[0].seconds, 2.0, 0.2);
}

TEST_F(SystemAuthorDvd, JudgesRecordedRuns) {
    std::string segment = work_.File("000_1.mpg");
    // The recorded runs wrote about 40 MB; the segment is as large, without taking the room.
    testfiles::WriteAll(segment, "");
    // 42 << 20 is 44040192 bytes. resize_file grows the empty file to that size without writing
    // the data, and the author's percentages are judged against it.
    fs::resize_file(segment, 42u << 20);
    struct Case {
        const char* what;
        const char* transcript;
        bool makeFolder;
        std::string extraLine;
        int exitStatus;
        bool ok;
    } cases[] = {
        {"a complete run", "dvdauthor-xml-two-titles-chapters-ok.txt", true, "", -1, true},
        {"VTS written, then no VMGM", "dvdauthor-xml-error-no-vmgm-video-format.txt", true, "", -1,
         false},
        {"an error line and status 0", "dvdauthor-xml-ok.txt", true,
         "ERR:  Cannot jump to chapter 2 of title 1, only 1 exist\n", 0, false},
        {"status 0 and nothing written", "dvdauthor-xml-ok.txt", false, "", -1, false},
        {"a missing VOB", "dvdauthor-xml-error-missing-vob.txt", false, "", -1, false},
        {"status 1 without an error line", "dvdauthor-xml-ok.txt", true, "", 1, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_.events.clear();
        // Each case rewrites the fake script and its replayed text, so the cases do not depend on
        // one another.
        FakeDvdauthor(c.transcript, c.makeFolder, c.extraLine, c.exitStatus);
        std::string output = out_.File("DVD" + std::to_string(run++));
        Author({segment}, output, 1, 0, 0);
        // The control file was there while dvdauthor ran, and the staging folder is gone.
        EXPECT_NE(testfiles::ReadAll(tools_.File("seen.xml")).find("<vob file=\"" + segment + "\""),
                  std::string::npos);
        if (c.ok) {
            ExpectSucceeded();
            EXPECT_EQ(Entries(output), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
            // From the recorded "at 8MB" to "at 37MB" of 42 MB, then the fixing lines.
            std::vector<long> building, image;
            for (const Event& e : window_.events) {
                if (e.what == engines::kAuthorBuildingVobs) building.push_back(e.percent);
                if (e.what == engines::kAuthorCreatingImage) image.push_back(e.percent);
            }
            // Percentages are the recorded megabytes over the segment size, cut down to whole
            // numbers: for example, 8 of 42 MB gives 19 and 37 of 42 gives 88.
            EXPECT_EQ(building, (std::vector<long>{0, 19, 42, 66, 88, 95, 100}));
            EXPECT_EQ(image, (std::vector<long>{0, 18, 37, 56, 75, 90, 95, 100}));
        } else {
            ExpectFailed(output);
            ExpectRisingProgress();
        }
    }
}

// A dvdauthor that has begun the VOBs and then never ends, given one segment; returns once its
// first progress has arrived. The output folder is DVD in out_.
struct SystemAuthorDvdRunning : SystemAuthorDvd {
    // Base members are built first, so out_ already exists when this default member is set.
    std::string output = out_.File("DVD");
    void StartNeverEndingDvdauthor() {
        // The script reads -o, creates VIDEO_TS, prints one progress line and then uses exec, so
        // the sleep replaces the shell as the process the author started and must stop.
        testfiles::WriteAll(tools_.File("dvdauthor"),
                            "#!/bin/sh\n"
                            "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && OUT=$2; shift; done\n"
                            "mkdir -p \"$OUT/VIDEO_TS\"\n"
                            "echo 'STAT: Processing /x/000_1.mpg...' >&2\n"
                            "exec sleep 600\n");
        ::chmod(tools_.File("dvdauthor").c_str(), 0755);
        setenv("PELLAM_TOOLS", tools_.path().c_str(), 1);
        std::string segment = work_.File("000_1.mpg");
        testfiles::WriteAll(segment, std::string(2048, '\0'));
        param_.window = &window_;
        param_.segments = {segment};
        std::snprintf(param_.outputFolder, sizeof param_.outputFolder, "%s", output.c_str());
        author_ = engines::MakeSystemDvdAuthor();
        author_->AuthorDVD(&param_);
        // There is no deadline here: if no event ever arrives, this loop does not end.
        while (window_.events.empty())
            loop_.PumpWait(std::chrono::milliseconds(200));
    }
};

TEST_F(SystemAuthorDvdRunning, DestructionStopsARunningDvdauthor) {
    StartNeverEndingDvdauthor();
    author_.reset(); // returns once dvdauthor is gone and the thread has ended
    // Pumping delivers anything posted before the author was destroyed. Only the one building
    // event may appear, with no failure or success.
    loop_.Pump();
    ASSERT_EQ(window_.events.size(), 1u);
    EXPECT_EQ(window_.events[0].what, engines::kAuthorBuildingVobs);
    // The VIDEO_TS the fake created is removed once the run is stopped.
    EXPECT_FALSE(Exists(output + "/VIDEO_TS"));
}

// Stop while authoring: dvdauthor is ended, the failure is reported and no VIDEO_TS is left.
TEST_F(SystemAuthorDvdRunning, AbortEndsARunningDvdauthor) {
    StartNeverEndingDvdauthor();
    // Abort is followed by pumping for up to 60 s, until the failure event arrives.
    author_->Abort();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window_.Ended() && std::chrono::steady_clock::now() < deadline)
        loop_.PumpWait(std::chrono::milliseconds(100));
    ExpectFailed(output);
    // After an abort, even the output folder is removed.
    EXPECT_FALSE(Exists(output));
}

} // namespace
