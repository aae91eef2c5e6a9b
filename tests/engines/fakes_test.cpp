// The scripted fakes behave as the burner relies on the real libraries to: records filled before
// the report, reports to the record's window, files named as agreed.
#include "burner/writers/video_ts_tree.h"
#include "engines/cd/fake_cd_engine.h"
#include "engines/dvd/fake_dvd_engine.h"
#include "engines/dvdauthor/fake_author_dvd.h"
#include "engines/mjpgtools/fake_mplex.h"
#include "engines/mpgtx/fake_mpgtx.h"
#include "platform/manual_message_loop.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>
#include <unistd.h>

using namespace engines;
namespace fs = std::filesystem;

namespace {

// One delivered message; the defaulted equality lets whole sequences be compared.
struct Msg {
    unsigned message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const Msg&) const = default;
};

// Records every message in order, then calls the optional hook, so a test can react from inside
// the handler as the burner does.
struct Window : platform::MessageTarget {
    std::vector<Msg> got;
    std::function<void(const Msg&)> onMessage;
    platform::LRESULT OnMessage(unsigned m, platform::WPARAM w, platform::LPARAM l) override {
        got.push_back({m, w, l});
        if (onMessage) onMessage(got.back());
        return 0;
    }
};

// A blank and a percent sign in the folder's name on purpose.
constexpr char kOddFolderPrefix[] = "pellam fake %d_";

// Each check's completion is posted to the loop and delivered by Pump; the handler records the
// result and starts the next check, so three completions are needed for three files.
TEST(FakeMpgtx, ChecksOneFileAfterAnotherFromWithinTheHandler) {
    platform::ManualMessageLoop loop;
    Window window;
    window.AttachLoop(&loop);
    FakeMpgtx mpgtx;
    static _mpgtx_check_param_ record; // process-wide, as in the burner
    const std::vector<std::string> files = {"/v/a.mpg", "/v/b.mpg", "/v/c.mpg"};
    std::size_t next = 0;
    std::vector<std::tuple<bool, std::int64_t, int>> results;
    auto check = [&](const std::string& path) {
        // Clearing the record makes every field CompleteCheck does not set read 0, which the
        // second and third expected results rely on.
        std::memset(&record, 0, sizeof record);
        record.window = &window;
        record.message = WM_CHECK_DONE;
        std::snprintf(record.path, sizeof record.path, "%s", path.c_str());
        mpgtx.mpgtx_Checkfile(&record);
    };
    window.onMessage = [&](const Msg& m) {
        std::int64_t size = record.fileSize; // packed fields: copy before use
        int width = record.width;
        // The first argument of CompleteCheck arrives as wParam.
        results.push_back({m.wParam != 0, size, width});
        if (++next < files.size()) check(files[next]);
    };
    check(files[0]);
    ASSERT_TRUE(mpgtx.CompleteCheck(false, 5368709120LL, 61.5f, 720, 576, 25.0f));
    loop.Pump();
    ASSERT_TRUE(mpgtx.CompleteCheck(true));
    loop.Pump();
    ASSERT_TRUE(mpgtx.CompleteCheck(false, 1000));
    loop.Pump();
    // With all three files done no request is pending, so a fourth completion is refused.
    EXPECT_FALSE(mpgtx.CompleteCheck(false)); // nothing pending
    EXPECT_EQ(mpgtx.checkedPaths, files);
    EXPECT_EQ(results, (std::vector<std::tuple<bool, std::int64_t, int>>{
                           {false, 5368709120LL, 720}, {true, 0, 0}, {false, 1000, 0}}));
    EXPECT_EQ(window.got.front().message, WM_CHECK_DONE);
}

// The fake sends each event at once to the window; DemuxDone writes the two elementary streams at
// the record's output base with the sizes given, and DemuxFail copies its text into the record.
TEST(FakeMpgtx, DemuxReportsProgressEndFailureAndSeesTheAbort) {
    testfiles::TempDir dir(kOddFolderPrefix);
    Window window; // no loop: the fake sends
    FakeMpgtx mpgtx;
    mpgtx.sendMessages = true;
    alignas(8) static _mpgtx_demuxer_param_ record;
    auto start = [&](int index) {
        std::memset(&record, 0, sizeof record);
        record.window = &window;
        record.message = WM_DEMUX_EVENT;
        std::snprintf(record.input, sizeof record.input, "/v/%d.mpg", index);
        std::snprintf(record.outputBase, sizeof record.outputBase, "%s/%03d", dir.path().c_str(),
                      index);
        mpgtx.mpgtx_Demuxer(&record);
    };
    start(0);
    ASSERT_TRUE(mpgtx.DemuxProgress(37.25f));
    EXPECT_EQ(DemuxPercent(record), 37.25f);
    ASSERT_TRUE(mpgtx.DemuxDone(5000, 700));
    EXPECT_EQ(fs::file_size(dir.File("000.m2v")), 5000u);
    EXPECT_EQ(fs::file_size(dir.File("000.mpa")), 700u);
    EXPECT_EQ(mpgtx.DemuxedAudio(&record), std::vector<std::string>{dir.File("000.mpa")});

    start(1);
    // A new run hides the previous run's audio until it ends itself.
    EXPECT_TRUE(mpgtx.DemuxedAudio(&record).empty()); // until this run has ended
    EXPECT_FALSE(mpgtx.AbortRequested());
    // The abort is asked for through the record, and the fake reads it from there.
    RequestDemuxAbort(record);
    EXPECT_TRUE(mpgtx.AbortRequested());
    ASSERT_TRUE(mpgtx.DemuxFail("Aborted by user"));
    EXPECT_STREQ(record.errorText, "Aborted by user");
    EXPECT_FALSE(mpgtx.DemuxProgress(1)); // it has ended

    // Progress arrives as wParam 1, the end as 0 with lParam 0 and the failure as 0 with lParam 1;
    // the abort request and the progress after the end send nothing.
    EXPECT_EQ(
        window.got,
        (std::vector<Msg>{{WM_DEMUX_EVENT, 1, 0}, {WM_DEMUX_EVENT, 0, 0}, {WM_DEMUX_EVENT, 0, 1}}));
    // Outputs are kept per run, as the base name without an extension.
    EXPECT_EQ(mpgtx.demuxOutputs[1], dir.File("001"));
}

TEST(FakeMplex, WritesTheSegmentsOfThePatternAndSetsTheStatus) {
    testfiles::TempDir dir(kOddFolderPrefix);
    FakeMplex mplex;
    // Each entry gives segment sizes and a status; the third has neither, so that run writes no
    // file and leaves the status unset.
    mplex.script = {{{100, 200, 300}, 0}, {{50}, 3}, {{}, std::nullopt}};
    std::string video = dir.File("000.m2v"), audio = dir.File("000.mpa");
    const char* inputs[] = {video.c_str(), audio.c_str(), nullptr};
    // Let end before they come, as a test does that cannot see the burner's worker.
    for (int i = 0; i < 3; ++i)
        mplex.Finish();
    std::vector<std::int32_t> statuses;
    for (int i = 0; i < 3; ++i) {
        MplexParam p;
        char pattern[64];
        // The doubled percent sign leaves %d in the pattern for the fake, which numbers segments
        // 1, 2, 3: 000_%d.mpg becomes 000_1.mpg to 000_3.mpg.
        std::snprintf(pattern, sizeof pattern, "%03d_%%d.mpg", i);
        ASSERT_TRUE(FillMplexParam(p, inputs, dir.File(pattern)));
        mplex.mplex(&p);
        std::int32_t status = p.status;
        statuses.push_back(status);
    }
    EXPECT_EQ(statuses, (std::vector<std::int32_t>{0, 3, kMplexStatusUnset}));
    EXPECT_EQ(fs::file_size(dir.File("000_1.mpg")), 100u);
    EXPECT_EQ(fs::file_size(dir.File("000_3.mpg")), 300u);
    EXPECT_FALSE(fs::exists(dir.File("000_4.mpg")));
    EXPECT_EQ(fs::file_size(dir.File("001_1.mpg")), 50u);
    EXPECT_FALSE(fs::exists(dir.File("002_1.mpg")));
    auto calls = mplex.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].video, video);
    EXPECT_EQ(calls[0].audio, audio);
    // The call log keeps the parameters as passed, before the fake set a status.
    std::int32_t passedStatus = calls[0].param.status;
    EXPECT_EQ(passedStatus, kMplexStatusUnset);
}

TEST(FakeDvdAuthor, ReportsInTheOrderAskedAndLeavesAFolderTheDvdWriterTakes) {
    testfiles::TempDir dir(kOddFolderPrefix);
    platform::ManualMessageLoop loop;
    Window window;
    window.AttachLoop(&loop);
    FakeDvdAuthor author;
    static AuthorDvdParam param;
    param.window = &window;
    param.segments = {dir.File("000_1.mpg"), dir.File("001_1.mpg")};
    std::snprintf(param.outputFolder, sizeof param.outputFolder, "%s/DISC/", dir.path().c_str());
    param.tvSystem = 1;
    author.AuthorDVD(&param);
    ASSERT_EQ(author.calls.size(), 1u);
    EXPECT_EQ(author.calls[0].segments, param.segments);
    // Reports are posted in the order asked, not sorted by stage: a stage and percent arrive as
    // wParam and lParam, a bare stage with lParam 0.
    author.Report(kAuthorCreatingImage, 10); // out of the usual order
    author.Report(kAuthorBuildingVobs, 50);
    author.Report(5);
    author.Report(kAuthorMayClose);
    // Success posts the last message, wParam 6, and ends the run, so the later Fail is refused.
    ASSERT_TRUE(author.Succeed());
    EXPECT_FALSE(author.Fail()); // it has ended
    loop.Pump();
    EXPECT_EQ(window.got, (std::vector<Msg>{{WM_AUTHOR_EVENT, 2, 10},
                                            {WM_AUTHOR_EVENT, 1, 50},
                                            {WM_AUTHOR_EVENT, 5, 0},
                                            {WM_AUTHOR_EVENT, 3, 0},
                                            {WM_AUTHOR_EVENT, 6, 0}}));

    FakeDvdEngine engine;
    DvdTreeNode* dirs[kDvdDirectoryNodeSlots] = {};
    DvdTreeNode* files[kDvdFileNodeSlots] = {};
    std::string error;
    // The folder the fake leaves must hold a VIDEO_TS tree BuildVideoTsTree accepts, with five
    // file nodes.
    EXPECT_EQ(
        BuildVideoTsTree(engine, std::string(param.outputFolder) + "VIDEO_TS/", dirs, files, error),
        VideoTsTreeResult::kOk);
    EXPECT_EQ(engine.FileNodes().size(), 5u);
    // The node arrays go back to the engine that filled them.
    engine.ReleaseNodes(files, kDvdFileNodeSlots);
    engine.ReleaseNodes(dirs, kDvdDirectoryNodeSlots);
}

// Fields start at -1 or zero, so a callback that never ran shows in the checks.
struct ScanResult {
    std::string path;
    int invalid = -1, width = 0, height = 0, bitRate = 0;
    double frameRate = 0;
    void* user = nullptr;
    float percent = -1;
};

// Each callback keeps the user pointer registered with it: progress gets one, the scan result
// another.
TEST(FakeCdEngine, VideoScannerReportsThroughTheRegisteredCallbacks) {
    FakeCdEngine engine;
    // The callbacks are capture-less lambdas, so they can only reach a static; it is reset at the
    // start because a static outlives one run of the test.
    static ScanResult result;
    result = ScanResult();
    int scanningWindow = 0, mainDialog = 0;
    engine.SetVideoScannerEventCallback(
        [](float percent, int, void* user) {
            result.percent = percent;
            result.user = user;
        },
        &scanningWindow);
    engine.SetVideoScanDoneEventCallback(
        [](const char* path, int, int invalid, int, int width, int height, int bitRate,
           double frameRate, int, int, void* user) {
            result.path = path;
            result.invalid = invalid;
            result.width = width;
            result.height = height;
            result.bitRate = bitRate;
            result.frameRate = frameRate;
            result.user = user;
        },
        &mainDialog);
    ASSERT_EQ(engine.CreateProject(kCdProjectVideoCd), 0);
    ASSERT_EQ(engine.AddFile(MakeCdScanRecord("/v/a.mpg")), 0);
    ASSERT_TRUE(engine.FireScanProgress(55.5f));
    EXPECT_EQ(result.percent, 55.5f);
    EXPECT_EQ(result.user, &scanningWindow);
    ASSERT_TRUE(engine.FireScanDone("/v/a.mpg", true, 352, 288, 1150000, 25.0));
    EXPECT_EQ(result.path, "/v/a.mpg");
    // A scan reported invalid arrives as 1.
    EXPECT_EQ(result.invalid, 1);
    EXPECT_EQ(result.width, 352);
    EXPECT_EQ(result.height, 288);
    EXPECT_EQ(result.bitRate, 1150000);
    EXPECT_EQ(result.frameRate, 25.0);
    EXPECT_EQ(result.user, &mainDialog);
    EXPECT_EQ(engine.project, kCdProjectVideoCd);
    // No burn callback was registered, so firing a burn result is refused.
    EXPECT_FALSE(engine.FireBurnDone(nullptr)); // nothing registered for burns
}

} // namespace
