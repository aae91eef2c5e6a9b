// Whole jobs as a user without a burner runs them: the real engines, the real image builder,
// demultiplexer, mplex and dvdauthor, and the Image Recorder; what it records is read back with
// tools no one here wrote.
#include "burner/app/burner_startup.h"
#include "burner/app/start_burning_job.h"
#include "engines/cd/system_cd_engine.h"
#include "engines/dvd/system_dvd_engine.h"
#include "engines/dvdauthor/system_author_dvd.h"
#include "engines/mjpgtools/mplex.h"
#include "engines/mpgtx/system_mpgtx.h"
#include "named_enums.h"
#include "platform/drives.h"
#include "platform/manual_message_loop.h"
#include "platform/message_boxes.h"

#include "command_output.h"
#include "scoped_home.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Joins the fixture folder given at build time as PELLAM_FIXTURES with a file name, e.g.
// "vcd_pal.mpg" gives "<fixtures>/vcd_pal.mpg".
std::string Fixture(const char* name) {
    return std::string(PELLAM_FIXTURES) + "/" + name;
}

// Captures standard error into the output, so that a tool's complaint shows in the failing
// assertion's message.
std::string Shell(const std::string& command) {
    return testcmd::RunCommand(command, testcmd::Stderr::Captured).output;
}

// Records messages rather than showing them, forwards log lines to the job once Open has set job,
// and refuses every move to the trash by returning false.
class Host : public CJobFolderHost {
  public:
    // Null until Open points it at the new job; Log drops text before then.
    CBurnJob* job = nullptr;
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Log(const std::string& text) override {
        if (job) job->Log(text);
    }
    bool MoveToTrash(const std::string&, std::string&) override { return false; }
};

// Each test works under its own root in the gtest temp folder, named after the test, with a scoped
// home at root/home and temp files in root/work.
struct RealJobTest : ::testing::Test {
    platform::ManualMessageLoop loop;
    CBurnClock clock;
    platform::RecordingMessageBoxes boxes;
    Host host;
    BurnSettings settings;
    std::string root;
    // Held by pointer so that TearDown can end the job, then the home, in that order.
    std::unique_ptr<testenv::ScopedHome> home;
    std::unique_ptr<CStartBurningJob> job;

    // Loops of cases call TearDown then SetUp, so each case starts from an emptied root; the first
    // remove_all clears what an earlier run left.
    void SetUp() override {
        root = ::testing::TempDir() + "realjob-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        home = std::make_unique<testenv::ScopedHome>(root + "/home");
        fs::create_directories(root + "/work");
        settings.SetOutputFolder(root + "/home/Pellam/");
    }
    // The job goes first, while the home and folders it may still use exist; then everything under
    // root is removed.
    void TearDown() override {
        job.reset();
        home.reset();
        fs::remove_all(root);
    }
    // Where the Image Recorder leaves the recorded disc.
    std::string Discs() const { return root + "/home/Pellam/discs"; }

    // Builds the job, points the host's log at it and attaches the manual loop before
    // OnInitDialog; the temp drive is then set to root/work, so the job's temp files stay under
    // root.
    void Open(StartBurningServices s) {
        job = std::make_unique<CStartBurningJob>(std::move(s));
        host.job = &job->Job();
        job->AttachLoop(&loop);
        job->OnInitDialog({});
        job->tempDrives.roots = {root + "/work/"};
        job->tempDrives.entries = {root + "/work/tmpPellam/"};
        job->tempDrives.selected = 0;
    }
    // Start, then pump until the job has ended (idle and no build running).
    void RunJob(int minutes = 3) {
        job->OnStart();
        // On timeout, ASSERT_LT leaves only this helper, printing the log; the caller's next check
        // then fails.
        auto end = std::chrono::steady_clock::now() + std::chrono::minutes(minutes);
        while (job->Job().State() != JobState::Idle || job->BuildRunning()) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << job->View().log;
            // The job's queued steps run as this loop is pumped, in waits of up to 50 ms.
            loop.PumpWait(std::chrono::milliseconds(50));
        }
    }
    // Log lines end in "\r\n" and carry a 10-character prefix. For "...\r\n0123456789Done!\r\n",
    // end is the last "\r\n", start points past the one before it, and the substring skips 10
    // characters, giving "Done!". With a single line, start is 0.
    std::string LastLogLine() const {
        const std::string& log = job->View().log;
        std::size_t end = log.rfind("\r\n");
        std::size_t start = log.rfind("\r\n", end - 1);
        start = start == std::string::npos ? 0 : start + 2;
        return log.substr(start + 10, end - start - 10);
    }
};

TEST_F(RealJobTest, VideoCdAndSuperVideoCdJobsRecordDiscsThatReadersAccept) {
    struct Case {
        int mode;
        const char* file;
        const char* kind;
        const char* volume; // the ISO 9660 name of the default label, in d-characters
    } cases[] = {{DISC_VCD, "vcd_pal.mpg", "Video CD", "MY_VCD"},
                 {DISC_SVCD, "svcd_ntsc.mpg", "Super Video CD", "MY_SVCD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A fresh root and job for each case.
        TearDown();
        SetUp();
        auto cd = engines::MakeSystemCdEngine();
        // The same file twice, so the disc holds the file system track and two file tracks.
        StartBurningServices s{clock,    boxes,  host,
                               settings, c.mode, {Fixture(c.file), Fixture(c.file)}};
        s.cdEngine = cd.get();
        Open(std::move(s));
        // Without a drive on this machine, the Image Recorder is the writer and starts chosen.
        ASSERT_GE(job->writers.GetCurSel(), 0);
        // More than one row means a drive was found; this test checks only what the Image Recorder
        // records.
        if (job->writers.GetCount() > 1) GTEST_SKIP() << "a real writer is attached";
        ASSERT_NE(job->writers.rows[job->writers.GetCurSel()].find("Image Recorder"),
                  std::string::npos);
        RunJob();
        ASSERT_EQ(LastLogLine(), "Done!") << job->View().log;
        EXPECT_EQ(job->View().startCaption, "Burn");
        EXPECT_TRUE(job->Burned());

        std::vector<fs::path> cues = testfiles::FilesIn(Discs(), ".cue");
        ASSERT_EQ(cues.size(), 1u);
        // Reads the cue sheet alone, without opening a device or asking CDDB.
        std::string info =
            Shell("cd-info --no-device-info --no-cddb --cue-file '" + cues[0].string() + "'");
        EXPECT_NE(info.find(c.kind), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Volume     : ") + c.volume + "\n"), std::string::npos)
            << info;
        // Track 1 holds the file system, one track per file follows.
        EXPECT_NE(info.find("  3: "), std::string::npos) << info;
        // cdrdao takes the cue sheet's file names from where it runs.
        std::string toc =
            Shell("cd '" + Discs() + "' && cdrdao show-toc '" + cues[0].filename().string() + "'");
        EXPECT_EQ(toc.find("ERROR"), std::string::npos) << toc;
        // Counts cdrdao's track headers: 1 file system track plus 2 file tracks gives 3.
        const std::regex track("\nTRACK ");
        auto tracks = std::distance(std::sregex_iterator(toc.begin(), toc.end(), track),
                                    std::sregex_iterator());
        EXPECT_EQ(tracks, 3) << toc;
        // The recorded disc holds what the job built.
        fs::path bin = job->Values().binPath;
        std::vector<fs::path> bins = testfiles::FilesIn(Discs(), ".bin");
        ASSERT_EQ(bins.size(), 1u);
        EXPECT_EQ(fs::file_size(bins[0]), fs::file_size(bin));
    }
}

TEST_F(RealJobTest, DvdJobsRecordImagesThatDvdReadersAccept) {
    // The mplex entry is taken from the mjpegtools library loaded here; the library stays open
    // until every case's job is gone.
    void* library = dlopen(PELLAM_MJPGTOOLS, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<engines::MplexEntry>(dlsym(library, kMplexEntry));
    ASSERT_NE(entry, nullptr);
    engines::EntryMultiplexer multiplexer(entry);

    // LPCM and a second stream, made here: every audio stream reaches the disc in its order.
    const std::string lpcm = ::testing::TempDir() + "pellam-lpcm-ac3.mpg";
    // A 1-second NTSC DVD file with one video stream and the same sine mapped twice: the first
    // copy as big-endian 16-bit PCM, the second as AC-3.
    ASSERT_EQ(testcmd::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i "
                                  "testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
                                  "sine=sample_rate=48000 -t 1 -map 0 -map 1 -map 1 -target "
                                  "ntsc-dvd -aspect 4:3 -ac 2 -c:a:0 pcm_s16be -c:a:1 ac3 '" +
                                      lpcm + "'",
                                  testcmd::Stderr::Dropped)
                  .status,
              0);
    struct Case {
        const char* name;
        std::vector<std::string> files;
        // Settings values, paired with the case names: 1 with PAL and 16:9, 0 with NTSC and 4:3.
        int tv;
        int aspect; // the files'
        // One chapter per source file: 2 for the doubled fixture, 1 otherwise.
        int chapters;
        double seconds;                 // of one source file
        std::vector<std::string> audio; // lsdvd's formats, in order
    } cases[] = {
        {"PAL 16:9, MPEG audio",
         {Fixture("dvd_pal_mpa.mpg"), Fixture("dvd_pal_mpa.mpg")},
         1,
         1,
         2,
         0,
         {"mpeg1"}},
        {"NTSC 4:3, AC-3", {Fixture("dvd_ntsc_ac3.mpg")}, 0, 0, 1, 0, {"ac3"}},
        {"NTSC 4:3, LPCM and AC-3", {lpcm}, 0, 0, 1, 0, {"lpcm", "ac3"}},
    };
    // Not const: each case's seconds, 0 in the table, is filled in from ffprobe.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string probe = Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                  c.files[0] + "'");
        // atof gives 0 for output it cannot read, and the length check then expects 0.
        c.seconds = std::atof(probe.c_str());
        auto dvd = engines::MakeSystemDvdEngine();
        auto mpgtx = engines::MakeSystemMpgtx();
        auto author = engines::MakeSystemDvdAuthor();
        // The job goes before the engines it uses, however this case ends.
        struct EndJob {
            std::unique_ptr<CStartBurningJob>& job;
            ~EndJob() { job.reset(); }
        } endJob{job};
        settings.tvType = c.tv;
        settings.aspectRatio = c.aspect;
        settings.letterBox = 0;
        StartBurningServices s{clock, boxes, host, settings, DISC_DVD, c.files};
        s.dvdEngine = dvd.get();
        s.mpgtx = mpgtx.get();
        s.multiplexer = &multiplexer;
        s.author = author.get();
        Open(std::move(s));
        // Without a drive on this machine, the Image Recorder is the writer and starts chosen.
        ASSERT_GE(job->writers.GetCurSel(), 0);
        if (job->writers.GetCount() > 1) GTEST_SKIP() << "a real writer is attached";
        ASSERT_NE(job->writers.rows[job->writers.GetCurSel()].find("Image Recorder"),
                  std::string::npos);
        RunJob(5);
        ASSERT_EQ(LastLogLine(), "Done!") << job->View().log;
        // "My DVD" is the default label; the authored folder is named after it.
        EXPECT_TRUE(fs::exists(root + "/home/Pellam/My DVD/VIDEO_TS/VIDEO_TS.IFO"));

        std::vector<fs::path> isos = testfiles::FilesIn(Discs(), ".iso");
        ASSERT_EQ(isos.size(), 1u);
        const std::string iso = isos[0].string();
        std::string lsdvd = Shell("lsdvd -a -c '" + iso + "'");
        std::vector<std::string> formats;
        // Each audio line's format word, collected in the order lsdvd lists them and compared with
        // c.audio.
        static const std::regex audioLine("Audio: \\d+, Language: [^,]*, Format: (\\w+)");
        for (std::sregex_iterator i(lsdvd.begin(), lsdvd.end(), audioLine), end; i != end; ++i)
            formats.push_back((*i)[1]);
        EXPECT_EQ(formats, c.audio) << lsdvd;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            lsdvd, m, std::regex("Title: 01, Length: (\\d+):(\\d+):([\\d.]+) Chapters: (\\d+)")))
            << lsdvd;
        // All files form one title.
        EXPECT_EQ(std::regex_search(lsdvd, std::regex("Title: 02")), false) << lsdvd;
        EXPECT_EQ(std::stoi(m[4]), c.chapters) << lsdvd;
        // "00:00:02.0" gives 0*3600 + 0*60 + 2.0 = 2 s, expected to be the source's seconds times
        // the file count, within 1 s.
        double length = std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stod(m[3]);
        EXPECT_NEAR(length, c.seconds * c.files.size(), 1.0) << lsdvd;

        std::string listing = Shell("isoinfo -l -i '" + iso + "'");
        EXPECT_NE(listing.find("VIDEO_TS.IFO"), std::string::npos) << listing;
        EXPECT_NE(listing.find("VTS_01_1.VOB"), std::string::npos) << listing;
        std::string udf = Shell("udfinfo '" + iso + "'");
        // The UDF label keeps the space and the case as typed.
        EXPECT_NE(udf.find("label=My DVD"), std::string::npos) << udf;
        // The ISO 9660 name in d-characters beside the UDF label as typed.
        std::string volume = Shell("isoinfo -d -i '" + iso + "'");
        EXPECT_NE(volume.find("\nVolume id: MY_DVD\n"), std::string::npos) << volume;
    }
    dlclose(library);
}

} // namespace
