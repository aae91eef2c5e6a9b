// pellam-burn's write options as a user gives them, through its real main: the speed, the
// simulation, the verify pass and the CD driver, with the Image Recorder and with a CD writer
// whose cdrdao is a stand-in replaying a recorded write.
#include "command_output.h"
#include "scoped_home.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef PELLAM_BURN

namespace {

namespace fs = std::filesystem;

using testfiles::ReadAll;

std::string Fixture(const char* name) {
    return std::string(PELLAM_FIXTURES) + "/" + name;
}

// `text` as one word for the shell.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// The program's absolute path on PATH, for a stand-in that runs the real one.
std::string RealProgram(const char* name) {
    std::string path = testcmd::RunCommand(std::string("command -v ") + name).output;
    while (!path.empty() && path.back() == '\n')
        path.pop_back();
    return path;
}

struct WriteOptions : ::testing::Test {
    std::string root = ::testing::TempDir() + "write-options-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string tools = root + "/tools";
    std::unique_ptr<testenv::ScopedUser> user;
    std::unique_ptr<testenv::ScopedEnv> toolPath;

    void SetUp() override {
        user = std::make_unique<testenv::ScopedUser>(root);
        fs::create_directories(tools);
        toolPath = std::make_unique<testenv::ScopedEnv>("PELLAM_TOOLS", tools.c_str());
    }
    void TearDown() override {
        toolPath.reset();
        user.reset();
    }

    std::string Discs() const { return root + "/home/Pellam/discs"; }
    std::vector<std::string> Recorded() const {
        std::vector<std::string> files;
        std::error_code ec;
        for (fs::directory_iterator it(Discs(), ec), end; !ec && it != end; it.increment(ec))
            files.push_back(it->path().filename().string());
        return files;
    }
    // pellam-burn with `args`; standard output (the recorded disc) in `result`.
    testcmd::CommandOutput Burn(const std::string& args, std::string* result = nullptr) {
        const std::string out = root + "/stdout.txt";
        auto r = testcmd::RunCommand(Quoted(PELLAM_BURN) + " " + args + " </dev/null 2>&1 >" +
                                     Quoted(out));
        if (result) *result = ReadAll(out);
        return r;
    }
};

bool Has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// ---- the Image Recorder

struct RecorderCase {
    const char* mode;
    const char* file;
    const char* extension; // of the recorded disc
    const char* verified;  // the log's line for a copy that reads back the same
};
const RecorderCase kRecorderCases[] = {
    {"vcd", "vcd_pal.mpg", ".cue", "  Verify: the disc matches the image.\n"},
    {"dvd", "dvd_pal_mpa.mpg", ".iso", "  Verify passed: "},
};

// The recorder writes as fast as the disk lets it: a speed is taken and means nothing. A
// simulation leaves nothing in the discs folder.
TEST_F(WriteOptions, TheImageRecorderTakesASpeedVerifiesAndSimulates) {
    for (const RecorderCase& c : kRecorderCases) {
        SCOPED_TRACE(c.mode);
        fs::remove_all(Discs());
        std::string result;
        // A label of each mode's own: a DVD is not made in a VideoCD's job folder.
        const std::string mode = c.mode;
        auto r = Burn("--mode " + mode + " --label Good-" + mode + " --speed 8 --verify " +
                          Quoted(Fixture(c.file)),
                      &result);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(Has(r.output, c.verified)) << r.output;
        EXPECT_TRUE(Has(r.output, "  Done!\n")) << r.output;
        const std::string disc = result.substr(0, result.find('\n'));
        EXPECT_EQ(disc.rfind(Discs() + "/Good-" + mode, 0), 0u) << result;
        EXPECT_TRUE(disc.ends_with(c.extension) && fs::is_regular_file(disc)) << result;

        fs::remove_all(Discs());
        r = Burn("--mode " + mode + " --label Trial-" + mode +
                     " --speed 8 --verify --simulate --no-eject " + Quoted(Fixture(c.file)),
                 &result);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(Has(r.output, "  Simulation finished: nothing was written to the disc.\n"))
            << r.output;
        // Nothing written is nothing read back.
        EXPECT_FALSE(Has(r.output, "Verify")) << r.output;
        EXPECT_EQ(result, "");
        EXPECT_TRUE(Recorded().empty()) << testing::PrintToString(Recorded());
    }
}

// The file system tool's image is damaged after it was written, as a bad disc would be: the
// read-back finds it and the job fails, keeping no disc.
TEST_F(WriteOptions, ADamagedDvdRecordingFailsItsVerify) {
    for (const char* tool : {"genisoimage", "isoinfo", "dvdauthor"})
        if (!testcmd::HasProgram(tool)) GTEST_SKIP() << tool << " not installed";
    // Four bytes a little into the video file, where its extent in the image says.
    WriteScript(
        tools + "/genisoimage",
        Quoted(RealProgram("genisoimage")) +
            " \"$@\" || exit\n"
            "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
            "[ -f \"$out\" ] || exit 0\n"
            "at=$(isoinfo -l -i \"$out\" | "
            "sed -n 's/.*\\[ *\\([0-9]*\\) 00\\] *VTS_01_1.VOB.*/\\1/p')\n"
            "printf '\\377\\377\\377\\377' | dd of=\"$out\" bs=1 seek=$((at * 2048 + 1000)) "
            "conv=notrunc 2>/dev/null\n");
    std::string result;
    const auto r =
        Burn("--mode dvd --label Bad --verify " + Quoted(Fixture("dvd_pal_mpa.mpg")), &result);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Has(r.output, "  Verify failed: VTS_01_1.VOB differs from the folder's file"))
        << r.output;
    EXPECT_TRUE(Has(r.output, "  Failed!\n")) << r.output;
    EXPECT_FALSE(Has(r.output, "Done!")) << r.output;
    EXPECT_EQ(result, "");
    EXPECT_TRUE(Recorded().empty()) << testing::PrintToString(Recorded());
}

// ---- a CD writer

// The kernel's table of one CD/DVD writer, as /proc/sys/dev/cdrom/info shows it.
constexpr char kOneWriter[] = "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n"
                              "\n"
                              "drive name:\t\tsr0\n"
                              "drive speed:\t\t24\n"
                              "drive # of slots:\t1\n"
                              "Can close tray:\t\t1\n"
                              "Can open tray:\t\t1\n"
                              "Can lock tray:\t\t1\n"
                              "Can change speed:\t1\n"
                              "Can read multisession:\t1\n"
                              "Can write CD-R:\t\t1\n"
                              "Can write CD-RW:\t\t1\n"
                              "Can read DVD:\t\t1\n"
                              "Can write DVD-R:\t\t1\n"
                              "Can write DVD-RAM:\t1\n";

// No transcript of cdrdao's disk-info of a blank CD-R was found; these lines follow the fields and
// formats of cdrdao 1.2.4's report.
constexpr char kBlankCdR[] = "Cdrdao version 1.2.4 - (C) Andreas Mueller <andreas@daneb.de>\n"
                             "/dev/sr0: HL-DT-ST BD-RE WP50NB40       Rev: 1.03\n"
                             "Using driver: Generic SCSI-3/MMC - Version 2.0 (options 0x0000)\n"
                             "\n"
                             "CD-RW                : no\n"
                             "Total Capacity       : 79:59:74 (359999 blocks, 703/807 MB)\n"
                             "CD-R medium          : Ritek Co.\n"
                             "Recording Speed      : 4X - 10X\n"
                             "CD-R empty           : yes\n";

// A recorded transcript's output as the tool printed it, without what the poster's shell added.
std::string TranscriptText(const std::string& name) {
    std::string text;
    for (const std::string& line : testfiles::TranscriptLines(name))
        if (line.rfind("[sudo]", 0) != 0) text += line + "\n";
    return text;
}

struct CdWriter : WriteOptions {
    // The machine seen by pellam-burn: the kernel's table lists sr0 (in a mount namespace of its
    // own, so that nothing outside sees it); cdrdao and eject are the stand-ins in `tools`, which
    // keep the written image as the disc and read it back, damaged when `damage` exists.
    void SetUp() override {
        WriteOptions::SetUp();
        if (testcmd::RunCommand("unshare -m true", testcmd::Stderr::Dropped).status != 0)
            GTEST_SKIP() << "no mount namespace can be made here";
        std::ofstream(tools + "/cdrom-info") << kOneWriter;
        std::ofstream(tools + "/disk-info.out") << kBlankCdR;
        std::ofstream(tools + "/write.out")
            << TranscriptText("cdrdao-write-generic-mmc-raw-bincue-ok-public.txt");
        WriteScript(tools + "/cdrdao",
                    "dir=$(dirname \"$0\")\n"
                    "echo \"cdrdao $*\" >> \"$dir/calls.log\"\n"
                    "cmd=$1\n"
                    "for a; do last=$a; done\n"
                    "while [ $# -gt 0 ]; do [ \"$1\" = --datafile ] && data=$2; shift; done\n"
                    "case $cmd in\n"
                    "disk-info) cat \"$dir/disk-info.out\" >&2 ;;\n"
                    "write)\n"
                    "  bin=$(sed -n 's/^FILE \"\\(.*\\)\" BINARY.*/\\1/p' \"$last\")\n"
                    "  case $bin in /*) ;; *) bin=$(dirname \"$last\")/$bin ;; esac\n"
                    "  cp \"$bin\" \"$dir/disc.bin\" || exit 1\n"
                    "  cat \"$dir/write.out\" >&2 ;;\n"
                    "read-cd)\n"
                    "  cp \"$dir/disc.bin\" \"$data\" || exit 1\n"
                    "  [ -f \"$dir/damage\" ] && printf X | dd of=\"$data\" bs=1 "
                    "seek=$((2352 * 20 + 100)) conv=notrunc 2>/dev/null ;;\n"
                    "*) exit 1 ;;\n"
                    "esac\n"
                    "exit 0\n");
        WriteScript(tools + "/eject", "echo \"eject $*\" >> \"$(dirname \"$0\")/calls.log\"\n");
    }
    testcmd::CommandOutput BurnOnTheWriter(const std::string& args) {
        const std::string setUp = "mount -t tmpfs pellam-test /proc/sys/dev && "
                                  "mkdir /proc/sys/dev/cdrom && cp " +
                                  Quoted(tools + "/cdrom-info") +
                                  " /proc/sys/dev/cdrom/info && exec " + Quoted(PELLAM_BURN) + " " +
                                  args;
        return testcmd::RunCommand("unshare -m sh -c " + Quoted(setUp) + " </dev/null",
                                   testcmd::Stderr::Captured);
    }
    // The calls that write, read back or eject, in order; the disc is asked after as often as
    // the job likes.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::istringstream in(ReadAll(tools + "/calls.log"));
        for (std::string line; std::getline(in, line);)
            if (line != "cdrdao disk-info --device /dev/sr0") calls.push_back(line);
        return calls;
    }
};

// The driver and the speed chosen reach cdrdao's command line; the disc is read back raw and
// compared with the image, and a disc that reads back otherwise fails the job with the reason.
TEST_F(CdWriter, TheChosenDriverWritesAndTheDiscIsReadBack) {
    auto r = BurnOnTheWriter("--mode vcd --label Disc --cd-driver generic-mmc --speed 4 --verify " +
                             Quoted(Fixture("vcd_pal.mpg")));
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 3u) << ReadAll(tools + "/calls.log");
    EXPECT_EQ(calls[0], "cdrdao write --device /dev/sr0 --driver generic-mmc --speed 4 -n " + root +
                            "/home/Pellam/Disc/VideoCD.cue");
    EXPECT_EQ(calls[1].rfind("cdrdao read-cd --read-raw --device /dev/sr0 --datafile ", 0), 0u)
        << calls[1];
    // The disc stays in for the read-back and comes out after it.
    EXPECT_EQ(calls[2], "eject /dev/sr0");
    EXPECT_TRUE(Has(r.output, "  Verify: the disc matches the image.\n")) << r.output;
    EXPECT_TRUE(Has(r.output, "  Done!\n")) << r.output;

    // The driver the window keeps in the settings, with no --cd-driver; a damaged read-back.
    fs::remove(tools + "/calls.log");
    std::ofstream(tools + "/damage").close();
    const std::string settings = root + "/home/.config/Pellam/param.ini";
    std::string kept = ReadAll(settings);
    const std::size_t at = kept.find("CdDriver=generic-mmc-raw\r\n");
    ASSERT_NE(at, std::string::npos) << kept; // the first run's default
    testfiles::WriteAll(settings, kept.replace(at, std::strlen("CdDriver=generic-mmc-raw"),
                                               "CdDriver=generic-mmc"));
    r = BurnOnTheWriter("--mode vcd --label Damaged --verify " + Quoted(Fixture("vcd_pal.mpg")));
    EXPECT_EQ(r.status, 1) << r.output;
    calls = Calls();
    ASSERT_GE(calls.size(), 1u) << ReadAll(tools + "/calls.log");
    EXPECT_EQ(calls[0], "cdrdao write --device /dev/sr0 --driver generic-mmc -n " + root +
                            "/home/Pellam/Damaged/VideoCD.cue");
    EXPECT_TRUE(Has(r.output, "  Verify: track 1 differs from the image at sector 20.\n"))
        << r.output;
    EXPECT_TRUE(Has(r.output, "  The written disc does not match the image.\n")) << r.output;
    EXPECT_TRUE(Has(r.output, "  Failed!\n")) << r.output;
    // Nothing of the read-back is left beside the image.
    for (const auto& entry : fs::directory_iterator(root + "/home/Pellam/Damaged"))
        EXPECT_EQ(entry.path().filename().string().find(".pellam-verify"), std::string::npos)
            << entry.path();
}

} // namespace

#endif
