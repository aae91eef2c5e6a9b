/*
 * Drives the build front end, CVcdXmlBuild, and the VcdBuildImage entry point. Each test writes a
 * small project XML into a temporary directory and runs a build whose log lines, version banners
 * and progress blocks go to a RecordingWindow. Results are judged by return codes, the lines and
 * messages the window records, and the files left on disk: 0 means success, 1 a failed build, and
 * -1 arguments refused before any work. Prepare is checked on its own for the sink paths it
 * derives for each image type, and a cancelling window shows what a cancel mid-write leaves
 * behind.
 */
#include "cdrdao_sink.h"
#include "image_files.h"
#include "log_capture.h"
#include "vcd_build.h"
#include "videocd_xml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using imgtest::TempDir;

// Writes project.xml into dir, replacing any earlier one, with the doctype and namespace
// constants, the given class and version attributes, a fixed info and pvd head, and `body`;
// returns the path.
std::string WriteProject(const TempDir& dir, const std::string& body, const char* cls = "vcd",
                         const char* version = "2.0") {
    std::string path = dir.File("project.xml");
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE videocd PUBLIC \"" << VIDEOCD_DTD_PUBLIC_ID
        << "\" \"" << VIDEOCD_DTD_SYSTEM_ID << "\">\n<videocd xmlns=\"" << VIDEOCD_XML_NAMESPACE
        << "\" class=\"" << cls << "\" version=\"" << version << "\">\n"
        << "<info/><pvd><volume-id>TEST</volume-id></pvd>\n"
        << body << "</videocd>\n";
    return path;
}

// Builds one sequence-item per fixture name, each resolved under PELLAM_FIXTURES.
std::string SequenceItems(std::initializer_list<const char*> fixtures) {
    std::string s = "<sequence-items>\n";
    for (const char* f : fixtures)
        s += std::string("<sequence-item src=\"") + PELLAM_FIXTURES + "/" + f + "\"/>\n";
    return s + "</sequence-items>\n";
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; a rejected path is reported and the options are still returned.
VcdBuildOptions Options(const std::string& xml, const std::string& cue, const std::string& bin) {
    VcdBuildOptions o;
    EXPECT_TRUE(VcdSetPath(o.xmlPath, xml));
    EXPECT_TRUE(VcdSetPath(o.cuePath, cue));
    EXPECT_TRUE(VcdSetPath(o.binPath, bin));
    return o;
}

// Counts only the entries directly in dir, without recursing; the (void)e just marks the loop
// variable as used.
std::size_t Entries(const std::string& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        (void)e, ++n;
    return n;
}

// Runs a front end whose lines go to a recording window.
struct WindowBuild {
    // Declared before build so the window exists when build takes its address, and is destroyed
    // after build.
    RecordingWindow window;
    CVcdXmlBuild build;
    // The window message id is registered from the same name that later tests compare against
    // lastMessage.
    explicit WindowBuild(const VcdBuildOptions& o)
        : build(&window, platform::RegisterWindowMessage("msg_QuvoDiscBuilder"), o) {}
    // True when any recorded line has exactly `level` and contains `part`.
    bool Has(int level, const std::string& part) const {
        for (const auto& l : window.lines)
            if (l.level == level && l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST(BuildFrontEnd, MissingXmlPathTouchesNothing) {
    TempDir dir;
    VcdBuildOptions o;
    ASSERT_TRUE(VcdSetPath(o.cuePath, dir.File("x.cue")));
    // The cue points into the empty temp dir, so the count below shows the failed run wrote
    // nothing there.
    WindowBuild b(o);
    EXPECT_EQ(b.build.Run(), 1);
    EXPECT_TRUE(b.Has(VCD_LOG_ERROR, "xml input file argument missing"));
    EXPECT_EQ(Entries(dir.path()), 0u);
}

TEST(BuildFrontEnd, VersionWinsOverHelpAndUsage) {
    VcdBuildOptions o;
    // All three flags are set at once, and only the version banner may come out.
    o.showVersion = o.showHelp = o.showUsage = 1;
    WindowBuild b(o);
    EXPECT_EQ(b.build.Run(), 0);
    ASSERT_EQ(b.window.versionBanners.size(), 1u);
    // rfind at position 0 checks that the banner starts with the expected text.
    EXPECT_EQ(b.window.versionBanners[0].rfind("QuvoDiscBuild 6.0.7.10(win32)\n", 0), 0u);
    EXPECT_TRUE(b.window.lines.empty());
}

TEST(BuildFrontEnd, UsageTextNamesTheProgramInLowerCase) {
    VcdBuildOptions o;
    o.showUsage = 1;
    WindowBuild b(o);
    EXPECT_EQ(b.build.Run(), 0);
    ASSERT_EQ(b.window.lines.size(), 13u);
    EXPECT_EQ(b.window.lines[0].text, "QuvoDiscBuild 6.0.7.10(win32)\n");
    EXPECT_EQ(b.window.lines[2].text, " quvodiscbuild [/?] | [-h] | [/help] | [/u] | [-usage]\n");
    for (const auto& l : b.window.lines)
        EXPECT_EQ(l.level, VCD_LOG_RAW);
}

TEST(BuildFrontEnd, OutputPathsFollowTheGivenOnes) {
    TempDir dir;
    const std::string img = dir.File("IMG");
    struct Case {
        int type;
        std::string cue, bin;
        std::string wantA, wantB; // sink paths; for TOC sinkB is the image base
    } cases[] = {
        {VCD_IMAGE_BINCUE, img + "/videocd.cue", "", img + "/videocd.cue", img + "/videocd.bin"},
        {VCD_IMAGE_BINCUE, dir.File("x.img"), "", dir.File("x.cue"), dir.File("x.bin")},
        {VCD_IMAGE_BINCUE, dir.File("a.cue"), dir.File("b.dat"), dir.File("a.cue"),
         dir.File("b.bin")},
        {VCD_IMAGE_TOC, img + "/videocd.cue", "", img + "/videocd.toc", img + "/videocd"},
        // A base given is taken as it stands, also when it ends in ".toc" without its extension.
        {VCD_IMAGE_TOC, dir.File("v.toc"), dir.File("my.toc.img"), dir.File("v.toc"),
         dir.File("my.toc.img")},
        {VCD_IMAGE_TOC, dir.File("v.toc"), dir.File("my.toc"), dir.File("v.toc"),
         dir.File("my.toc")},
        {VCD_IMAGE_NRG, dir.File("ignored.cue"), dir.File("disc.img"), dir.File("disc.nrg"),
         dir.File("disc.nrg")},
    };
    // A BIN/CUE cue keeps its path if it ends in .cue; otherwise its extension becomes .cue. The
    // bin takes the given bin path, or else the cue path, with extension .bin. TOC derives a .toc
    // file and a base without extension, but keeps a given base as it is. NRG writes one file
    // named from the bin path with .nrg and ignores the cue.
    for (const auto& c : cases) {
        // p.xml is never written, so Prepare must reach Ready from the paths alone, without
        // reading the project.
        VcdBuildOptions o = Options(dir.File("p.xml"), c.cue, c.bin);
        o.imageType = c.type;
        WindowBuild b(o);
        ASSERT_EQ(b.build.Prepare(), CVcdXmlBuild::Prepared::Ready) << c.cue;
        ASSERT_NE(b.build.sinks.sinkA, nullptr);
        ASSERT_NE(b.build.sinks.sinkB, nullptr);
        EXPECT_EQ(b.build.sinks.sinkA->path(), c.wantA);
        if (c.type == VCD_IMAGE_TOC) {
            // Both TOC sinks are taken as CVcdCdrDao and must agree on the same image base.
            EXPECT_EQ(static_cast<CVcdCdrDao*>(b.build.sinks.sinkB)->imgBase(), c.wantB);
            EXPECT_EQ(static_cast<CVcdCdrDao*>(b.build.sinks.sinkA)->imgBase(), c.wantB);
        } else {
            EXPECT_EQ(b.build.sinks.sinkB->path(), c.wantB);
        }
        // Only NRG uses one sink object for both roles.
        EXPECT_EQ(c.type == VCD_IMAGE_NRG, b.build.sinks.sinkA == b.build.sinks.sinkB);
    }
    // img appears only as a directory inside the given paths, so its absence shows Prepare created
    // nothing.
    EXPECT_FALSE(fs::exists(img)); // preparing creates no file
}

TEST(BuildFrontEnd, EntryRefusesMissingWindowMessageOrOptions) {
    VcdBuildOptions o;
    RecordingWindow window;
    // Clears the active window so a null window has nothing to fall back on.
    platform::SetActiveWindow(nullptr);
    EXPECT_EQ(VcdBuildImage(nullptr, "msg_QuvoDiscBuilder", &o, nullptr), -1);
    EXPECT_EQ(VcdBuildImage(&window, "", &o, nullptr), -1);
    EXPECT_EQ(VcdBuildImage(&window, nullptr, &o, nullptr), -1);
    EXPECT_EQ(VcdBuildImage(&window, "msg_QuvoDiscBuilder", nullptr, nullptr), -1);
    // Refused calls return -1 before writing any line.
    EXPECT_TRUE(window.lines.empty());
    // A null window stands for the active one.
    platform::SetActiveWindow(&window);
    // With an active window set, a null window is replaced by it. The options carry no XML path,
    // so the build itself runs, writes its lines there and fails with 1.
    EXPECT_EQ(VcdBuildImage(nullptr, "msg_QuvoDiscBuilder", &o, nullptr), 1);
    // Resets the global active window so later tests start without one.
    platform::SetActiveWindow(nullptr);
    EXPECT_FALSE(window.lines.empty());
}

TEST(BuildFrontEnd, BuildsAnImageAndReportsToTheWindow) {
    TempDir dir;
    std::string xml = WriteProject(dir, SequenceItems({"vcd_ntsc.mpg", "vcd_film.mpg"}));
    VcdBuildOptions o = Options(xml, dir.File("VideoCD.cue"), dir.File("VideoCD.bin"));
    // With progress on, the window must receive both scan and write progress blocks.
    o.progress = 1;
    RecordingWindow window;
    // A zero cancel flag lets the build run to the end.
    int cancel = 0;
    EXPECT_EQ(VcdBuildImage(&window, "msg_QuvoDiscBuilder", &o, &cancel), 0);
    bool finished = false;
    for (const auto& l : window.lines)
        finished |=
            l.level == VCD_LOG_INFO && l.text.rfind("finished ok, image created with ", 0) == 0;
    EXPECT_TRUE(finished);
    // Messages arrive under the id registered for the same name.
    EXPECT_EQ(window.lastMessage, platform::RegisterWindowMessage("msg_QuvoDiscBuilder"));
    ASSERT_FALSE(window.writeBlocks.empty());
    // The last write block reports completion at 100 percent.
    EXPECT_EQ(window.writeBlocks.back().percent, 100);
    EXPECT_FALSE(window.scanBlocks.empty());
    // The burner's variant never sends GUI-mode XML lines.
    for (const auto& l : window.lines)
        EXPECT_EQ(l.text.find("<progress"), std::string::npos);
    auto binSize = fs::file_size(dir.File("VideoCD.bin"));
    // The bin must hold whole 2352-byte sectors, more than 300 of them.
    EXPECT_EQ(binSize % 2352, 0u);
    EXPECT_GT(binSize, 300u * 2352);
}

// Sets the cancel flag as soon as the writer reports the first sequence track.
class CancellingWindow : public RecordingWindow {
  public:
    // Shared with the build through the cancel pointer given to VcdBuildImage.
    int cancel = 0;
    // Records the message first, then raises the flag once the latest write block reports track 2
    // or later. The store goes through std::atomic_ref, so it is an atomic write to the int the
    // build reads.
    platform::LRESULT OnMessage(unsigned m, platform::WPARAM w, platform::LPARAM l) override {
        RecordingWindow::OnMessage(m, w, l);
        if (!writeBlocks.empty() && writeBlocks.back().track >= 2)
            std::atomic_ref<int>(cancel).store(1);
        return 0;
    }
};

TEST(BuildFrontEnd, CancelDuringTheWriteFailsTheBuild) {
    TempDir dir;
    std::string xml = WriteProject(dir, SequenceItems({"vcd_ntsc.mpg", "vcd_pal.mpg"}));
    VcdBuildOptions o = Options(xml, dir.File("VideoCD.cue"), dir.File("VideoCD.bin"));
    o.progress = 1;
    CancellingWindow window;
    // Cancelling turns the result into a failure, 1.
    EXPECT_EQ(VcdBuildImage(&window, "msg_QuvoDiscBuilder", &o, &window.cancel), 1);
    // Does the same search as WindowBuild::Has, over this window's lines.
    auto has = [&](int level, const char* text) {
        for (const auto& l : window.lines)
            if (l.level == level && l.text.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(VCD_LOG_INFO, "finished with ERRORS, due to user's request to cancel."));
    EXPECT_TRUE(has(VCD_LOG_ERROR, "building videocd failed"));
    // No part of an image is left, not even under a temporary name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "only the project";
}

TEST(BuildFrontEnd, FailedReadAndUnknownTypeAreFailures) {
    TempDir dir;
    struct Case {
        const char* cls;
        const char* version;
        const char* error;
    } cases[] = {{"vcd", "3.0", "parsing tree failed"}, {"svcd", "2.0", "parsing tree failed"}};
    // Version 3.0 of class vcd and class svcd at 2.0 are both rejected during parsing; each pass
    // overwrites project.xml.
    for (const auto& c : cases) {
        std::string xml = WriteProject(dir, SequenceItems({"vcd_ntsc.mpg"}), c.cls, c.version);
        WindowBuild b(Options(xml, dir.File("o.cue"), ""));
        EXPECT_EQ(b.build.Run(), 1);
        EXPECT_TRUE(b.Has(VCD_LOG_ERROR, c.error)) << c.cls << " " << c.version;
    }
    // A project file that does not exist fails at parsing, with the file name quoted in the error.
    WindowBuild missing(Options(dir.File("none.xml"), dir.File("o.cue"), ""));
    EXPECT_EQ(missing.build.Run(), 1);
    EXPECT_TRUE(missing.Has(VCD_LOG_ERROR, "error while parsing file `"));
}

} // namespace
