// The DVD stages hand paths to the tools through fixed fields: a path that does not fit fails the
// job, because cut it would name some other file.
#include "burner/app/dvd_stages.h"

#include "burner/app/job_folders.h"
#include "engines/dvdauthor/fake_author_dvd.h"
#include "engines/mjpgtools/fake_mplex.h"
#include "engines/mpgtx/fake_mpgtx.h"
#include "event_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test has one job on the clock driving the DVD stages through the three fake tools; the
// event window gets its messages through the manual loop, so a test sees them only after pumping
// it.
struct DvdStagesTest : ::testing::Test {
    platform::ManualMessageLoop loop;
    testwindow::EventWindow window;
    CBurnClock clock;
    CBurnJob job{clock, true};
    engines::FakeMpgtx mpgtx;
    engines::FakeMplex mplex;
    engines::FakeDvdAuthor author;
    CDvdStages stages{job, {mpgtx, mplex, author}};
    std::string root;

    void SetUp() override {
        window.AttachLoop(&loop);
        // The folder is named after the running test and emptied first, so files left by an
        // earlier run cannot count in FilesUnderRoot; only "work" is made in it.
        root = ::testing::TempDir() + "dvdstages-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(root);
        fs::create_directories(root + "work");
    }
    void TearDown() override { fs::remove_all(root); }

    // A folder under the test's own whose path is `length` bytes or a little more; it exists, so
    // that a cut path could be written to.
    std::string LongFolder(std::size_t length) const {
        // Levels of 201 bytes (200 'd' and a '/') are added until `length` is reached, so the path
        // can be up to 200 bytes longer: a 40-byte root and length 300 give 40 + 201 + 201 = 442
        // bytes. Each level name stays at 200 bytes so that create_directories can make it.
        std::string path = root;
        while (path.size() < length)
            path += std::string(200, 'd') + "/";
        fs::create_directories(path);
        return path;
    }
    // Only regular files count, so the folders LongFolder made do not; zero means no tool or stage
    // wrote anything.
    std::size_t FilesUnderRoot() const {
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> texts;
        const std::string& log = job.View().log;
        // Entries end with CRLF; the text of each starts after the first double space, which
        // follows its time stamp.
        for (std::size_t pos = 0, end; (end = log.find("\r\n", pos)) != std::string::npos;
             pos = end + 2) {
            const std::size_t text = log.find("  ", pos) + 2; // after the time stamp
            texts.push_back(log.substr(text, end - text));
        }
        return texts;
    }
};

// The limit comes from the demultiplexer's own parameter record, so the test follows any change of
// its size.
constexpr std::size_t kDemuxField = sizeof g_demuxParam.input;

TEST_F(DvdStagesTest, APathTooLongForTheDemultiplexerFailsTheJobUntouched) {
    // At least 100 bytes past the field, so even a path built from this folder with nothing added
    // cannot fit.
    const std::string longFolder = LongFolder(kDemuxField + 100);
    const struct {
        const char* name;
        std::string input, prefix, refused;
    } cases[] = {
        {"input", longFolder + "in.mpg", root + "work/", longFolder + "in.mpg"},
        {"work folder", root + "in.mpg", longFolder, longFolder + "000"},
    };
    // In the work-folder case the refused path is the prefix with "000" appended, not the prefix
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake's record and the job log are reset so each case sees only its own calls and
        // lines.
        mpgtx.demuxInputs.clear();
        job.ClearLog();
        stages.SetJob(&window, {c.input}, c.prefix, root + "out/", 0, 0, 0);
        stages.SetFileIndex(0);
        EXPECT_FALSE(stages.StartDemux());
        EXPECT_TRUE(mpgtx.demuxInputs.empty());
        EXPECT_FALSE(mpgtx.DemuxDone()); // nothing runs that could write
        EXPECT_EQ(Log(), (std::vector<std::string>{
                             "Demultiplexing mpeg file: " + c.input,
                             PathTooLongMessage(c.refused, kDemuxField, nullptr), "Failed!"}));
        EXPECT_EQ(job.View().status, "Failed to demultiplex mpeg file.");
        // A refused start puts the job back to Idle rather than leaving it in a running stage.
        EXPECT_EQ(job.State(), JobState::Idle);
        EXPECT_EQ(FilesUnderRoot(), 0u);
    }
}

TEST_F(DvdStagesTest, AnOutputFolderTooLongForTheAuthoringFailsTheImage) {
    // The label folder "My DVD/" is added past the long folder, so the refused path is the whole
    // output folder.
    const std::string folder = LongFolder(sizeof g_authorParam.outputFolder + 100) + "My DVD/";
    stages.SetJob(&window, {root + "in.mpg"}, root + "work/", folder, 0, 0, 0);
    stages.SetFileIndex(0);
    stages.OnMuxDone(kMuxSucceeded); // the last file is multiplexed: authoring is next
    EXPECT_TRUE(author.calls.empty());
    EXPECT_FALSE(author.Succeed()); // nothing runs that could write
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Failed to create DVD image",
                         PathTooLongMessage(folder, sizeof g_authorParam.outputFolder, nullptr),
                         "Failed!"}));
    EXPECT_EQ(job.View().status, "Failed to create DVD image");
    EXPECT_EQ(FilesUnderRoot(), 0u);
}

TEST_F(DvdStagesTest, ASegmentPatternTooLongForTheMultiplexerFailsWithoutARun) {
    constexpr std::size_t kPatternField = sizeof engines::MplexParam::pattern;
    // The prefix alone already fills the field, so the pattern built from it cannot fit.
    const std::string prefix = LongFolder(kPatternField);
    mplex.Finish(); // a run, were there one, ends at once
    MuxThreadParam param;
    param.hwnd = &window;
    std::string error;
    // MuxThreadProc runs on this thread; its result is posted to the window, and the Pump below
    // delivers it before the events are checked.
    CDvdStages::MuxThreadProc(&param, &mplex, prefix, {}, &error);
    loop.Pump();
    EXPECT_TRUE(mplex.Calls().empty());
    EXPECT_EQ(error, PathTooLongMessage(SegmentPattern(prefix, 0), kPatternField, nullptr));
    EXPECT_EQ(window.events, (std::vector<testwindow::Event>{{WM_MUX_DONE, kMuxFailed, 0}}));
    EXPECT_EQ(FilesUnderRoot(), 0u);
}

} // namespace
