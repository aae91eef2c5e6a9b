/*
 * Tests the start-up steps: reading the disc mode from the command line into the global DiscMode,
 * reading the DirectX version from a registry table, finding missing helper programs, and a whole
 * CBurnerApp run. The tool checks use a folder of generated programs that both $PELLAM_TOOLS and
 * PATH name. The Startup fixture hands CBurnerApp fakes that all append to one Journal, so a test
 * compares a single ordered list of library, skin and dialog calls. The test pushes "exit" between
 * InitInstance and ExitInstance, which splits start-up events from shutdown events. Each run
 * reads, and may write, a settings file in a private temp folder.
 */
#include "burner_startup.h"
#include "scoped_home.h"
#include "test_files.h"
#include "tool_stand_ins.h"

#include "burner/app/helper_tools.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

using testfiles::ReadAll;

using platform::RegistryRoot;

// A quoted program name keeps any # inside it out of the search. The first # after the name
// decides the mode, and only an uppercase D, V or S right after it counts; anything later is
// ignored.
TEST(ParseDiscMode, TakesTheLetterAfterTheFirstHashPastTheProgramName) {
    struct Case {
        const char* line;
        bool ok;
        int mode;
    } cases[] = {
        {"Vandrel #D", true, DISC_DVD},
        {"Vandrel #V", true, DISC_VCD},
        {"Vandrel #S", true, DISC_SVCD},
        {"Vandrel xy#S", true, DISC_SVCD},
        {"Vandrel -x #S", true, DISC_SVCD},
        {"Vandrel #S#D", true, DISC_SVCD},
        {"Vandrel\t#D", true, DISC_DVD},
        {"Vandrel #Dextra", true, DISC_DVD},
        {"\"/opt/my apps/Vandrel\" #D", true, DISC_DVD},
        {"\"/opt/#V dir/Vandrel\" #S", true, DISC_SVCD},
        {"/opt/a#V/Vandrel #S", true, DISC_SVCD},
        {"Vandrel #d", false, -1},
        {"Vandrel #X", false, -1},
        {"Vandrel #", false, -1},
        {"Vandrel D", false, -1},
        {"Vandrel", false, -1},
        {"Vandrel    ", false, -1},
        {"/opt/a#V/Vandrel", false, -1},
        {"\"/opt/unclosed #D", false, -1},
        {"", false, -1},
    };
    for (const Case& c : cases) {
        DiscMode = 7; // untouched by a line that names no mode
        EXPECT_EQ(ParseDiscMode(c.line), c.ok) << c.line;
        EXPECT_EQ(DiscMode, c.ok ? c.mode : 7) << c.line;
    }
    // A null line is refused instead of read.
    EXPECT_FALSE(ParseDiscMode(nullptr));
}

// When the line is rebuilt, a program path containing a blank is quoted, so the parser skips it
// whole. With no further arguments there is no mode.
TEST(ParseDiscMode, CommandLineFromArgsQuotesAProgramPathWithBlanks) {
    const char* argv[] = {"/opt/my apps/Vandrel", "#D"};
    EXPECT_EQ(CommandLineFromArgs(2, argv), "\"/opt/my apps/Vandrel\" #D");
    ASSERT_TRUE(ParseDiscMode(CommandLineFromArgs(2, argv).c_str()));
    EXPECT_EQ(DiscMode, DISC_DVD);
    const char* bare[] = {"/opt/my apps/Vandrel"};
    EXPECT_FALSE(ParseDiscMode(CommandLineFromArgs(1, bare).c_str()));
}

// This key path is shared by the version tests and the Startup fixture's registry.
const char kDirectXKey[] = "SOFTWARE\\Microsoft\\DirectX\\";

// Listed versions map through a table, and a longer string that begins with a listed one maps the
// same way. Other strings fall back to their fourth character, so "4.06.99" gives 60 and "4.05"
// gives 50. A string that is too short or empty, has another major number, or has a non-digit at
// that place gives 93. None of these shows a box.
TEST(DirectXVersion, TableThenTheFourthCharacter) {
    struct Case {
        const char* version;
        int result;
    } cases[] = {
        {"4.05.00.0155", 50},
        {"4.05.01.1721", 50},
        {"4.05.01.1998", 50},
        {"4.06.02.0436", 60},
        {"4.07.00.0700", 70},
        {"4.07.00.0716", 71},
        {"4.08.00.0400", 80},
        {"4.08.01.0881", 85},
        {"4.09.00.0900", 90},
        {"4.09.00.0901", 91},
        {"4.09.00.0902", 92},
        {"4.09.00.0904", 90},
        {"4.09.00.0902-more", 92},
        {"4.07.00.07", 70},
        {"4.06.99", 60},
        {"4.05", 50},
        {"4.0", 93},
        {"", 93},
        {"5.00.00.0000", 93},
        {"4.0x.00.0000", 93},
    };
    for (const Case& c : cases) {
        platform::TableRegistry reg;
        reg.Put(RegistryRoot::LocalMachine, kDirectXKey, "Version", c.version);
        platform::RecordingMessageBoxes boxes;
        EXPECT_EQ(GetDirectXVersion(reg, boxes), c.result) << c.version;
        EXPECT_TRUE(boxes.Texts().empty());
    }
    platform::RecordingMessageBoxes boxes;
    EXPECT_EQ(GetDirectXVersion(platform::DesktopRegistry(), boxes), 90);
}

// A missing key and a key without Version both show the read-failure box and give -1.
TEST(DirectXVersion, UnreadableRegistryTellsTheUserAndGivesMinusOne) {
    platform::TableRegistry noKey, noValue;
    noValue.PutKey(RegistryRoot::LocalMachine, kDirectXKey);
    for (const platform::TableRegistry* reg : {&noKey, &noValue}) {
        platform::RecordingMessageBoxes boxes;
        EXPECT_EQ(GetDirectXVersion(*reg, boxes), -1);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Fail to read register!  "});
    }
}

// Every program the jobs run, standing in a folder that $PELLAM_TOOLS and PATH both name and
// nothing else does, but for the hidden ones.
class ToolsOnly {
  public:
    // Creates every program except the hidden ones in folder, then points both variables at it for
    // as long as this object lives. The variables sit in optionals so they are set only after the
    // programs exist.
    ToolsOnly(const std::string& folder, const std::vector<std::string>& hidden) {
        testtools::MakeStandIns(folder, hidden);
        tools_.emplace("PELLAM_TOOLS", folder.c_str());
        path_.emplace("PATH", folder.c_str());
    }

  private:
    std::optional<testenv::ScopedEnv> tools_, path_;
};

// For each mode, a single hidden program must be the only one reported. The test checks its
// package, whether it stops every job, and a message that starts with its name and names its
// package.
TEST(HelperTools, EachMissingProgramIsNamedWithItsUseAndPackage) {
    platform::PrivateTempFolder tmp;
    ASSERT_TRUE(tmp.Ok());
    struct Case {
        int mode;
        const char* hidden;
        const char* package;
        bool blocks; // no disc at all can be made
    } cases[] = {
        {DISC_VCD, "cdrdao", "cdrdao", false},
        {DISC_SVCD, "cdrdao", "cdrdao", false},
        {DISC_DVD, "mplex", "mjpegtools", true},
        {DISC_DVD, "dvdauthor", "dvdauthor", true},
        {DISC_DVD, "growisofs", "growisofs", false},
        {DISC_DVD, "dvd+rw-mediainfo", "dvd+rw-tools", false},
        {DISC_DVD, "dvd+rw-format", "growisofs", false},
        {DISC_DVD, "genisoimage", "genisoimage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        {
            // The same folder with nothing hidden reports nothing. This scope ends before the next
            // ToolsOnly reuses the folder and the variables.
            ToolsOnly tools(tmp.Path() + "tools", {});
            EXPECT_TRUE(MissingHelperTools(c.mode).empty());
        }
        ToolsOnly tools(tmp.Path() + "tools", {c.hidden});
        const std::vector<HelperTool> missing = MissingHelperTools(c.mode);
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_STREQ(missing[0].name, c.hidden);
        EXPECT_STREQ(missing[0].package, c.package);
        EXPECT_EQ(BlocksEveryJob(missing), c.blocks);
        const std::string text = MissingToolText(missing[0]);
        EXPECT_EQ(text.rfind(std::string(c.hidden) + " is missing: it ", 0), 0u) << text;
        EXPECT_NE(text.find("Install the Debian package \"" + std::string(c.package) + "\"."),
                  std::string::npos)
            << text;
    }
    // A tool of the other mode is no matter.
    ToolsOnly tools(tmp.Path() + "tools", {"growisofs", "mplex"});
    EXPECT_TRUE(MissingHelperTools(DISC_VCD).empty());
    EXPECT_EQ(MissingHelperTools(DISC_DVD).size(), 2u);
    EXPECT_EQ(MissingToolsMessage({}), "");
}

// One log of what the fakes were asked, in order.
struct Journal {
    std::vector<std::string> events;
};

// Load returns the address of m_library unless loads is false. Symbol returns &m_entry only for
// that handle and only while exports is true. Free logs whether the handle it got was its own.
class FakeLoader : public platform::LibraryLoader {
  public:
    explicit FakeLoader(Journal& j) : m_j(j) {}
    platform::LibraryHandle Load(const std::string& name) override {
        m_j.events.push_back("load " + name);
        return loads ? &m_library : nullptr;
    }
    void* Symbol(platform::LibraryHandle h, const std::string& name) override {
        m_j.events.push_back("symbol " + name);
        return h == &m_library && exports ? &m_entry : nullptr;
    }
    void Free(platform::LibraryHandle h) override {
        m_j.events.push_back(h == &m_library ? "free" : "free other");
    }
    bool loads = true, exports = true;
    int m_library = 0, m_entry = 0;

  private:
    Journal& m_j;
};

// Start returns 1 or 0 according to starts. LoadSkinFromResource logs whether a module was given,
// along with the resource number and type.
class FakeSkin : public SkinEngine {
  public:
    explicit FakeSkin(Journal& j) : m_j(j) {}
    int Start() override {
        m_j.events.push_back("skin start");
        return starts ? 1 : 0;
    }
    int LoadSkinFromResource(const void* module, int resource, const char* type) override {
        m_j.events.push_back(std::string("skin load ") + (module ? "module" : "null") + " " +
                             std::to_string(resource) + " " + type);
        return 1;
    }
    int Shutdown() override {
        m_j.events.push_back("skin shutdown");
        return 1;
    }
    bool starts = true;

  private:
    Journal& m_j;
};

// Logs the title, and whether the settings were already loaded when the dialog runs. This shows
// the settings are read before the window opens.
class FakeDialog : public MainDialogHost {
  public:
    FakeDialog(Journal& j, const BurnSettings& s) : m_j(j), m_s(s) {}
    int RunMainDialog(const std::string& title) override {
        m_j.events.push_back("dialog [" + title + "]" + (m_s.Loaded() ? " settings read" : ""));
        return 1;
    }

  private:
    Journal& m_j;
    const BurnSettings& m_s;
};

class Startup : public ::testing::Test {
  protected:
    // Gives every test a complete tools folder, a settings file holding kStored, and version
    // 4.09.00.0904. That version maps to 90, which passes the 8.0 check.
    void SetUp() override {
        ASSERT_TRUE(m_tmp.Ok());
        m_tools.emplace(m_tmp.Path() + "tools", std::vector<std::string>{});
        m_path = m_tmp.Path() + "param.ini";
        std::ofstream(m_path, std::ios::binary) << kStored;
        m_registry.Put(RegistryRoot::LocalMachine, kDirectXKey, "Version", "4.09.00.0904");
    }
    // Runs start-up and exit as the program does and gives the journal.
    std::vector<std::string> Run(const std::string& commandLine) {
        // InitInstance returns false even after the dialog has run, because start-up ends there.
        // The title and stage are read before exit, and both library globals must be null once
        // ExitInstance is done.
        CBurnerApp app({m_registry, m_boxes, m_loader, m_skin, m_dialog, m_settings, m_path});
        EXPECT_FALSE(app.InitInstance(commandLine));
        m_title = app.m_strTitle;
        m_stage = app.LastStage();
        m_j.events.push_back("exit");
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(g_hMjpgTools, nullptr);
        EXPECT_EQ(g_pfnMplex, nullptr);
        return m_j.events;
    }
    // CRLF lines in two sections. The refusal tests compare the file with this string byte for
    // byte.
    static constexpr const char* kStored = "[Vandrel]\r\nOutputFolder=/mine/\r\nAspectRatio=1\r\n"
                                           "[main]\r\nTVType=1\r\n";
    platform::PrivateTempFolder m_tmp;
    std::optional<ToolsOnly> m_tools; // every helper program there unless a test hides one
    std::string m_path;
    Journal m_j;
    platform::TableRegistry m_registry;
    platform::RecordingMessageBoxes m_boxes;
    // Declared after m_j and m_settings, which these fakes bind to by reference, so both exist
    // when the fakes are built.
    FakeLoader m_loader{m_j};
    FakeSkin m_skin{m_j};
    BurnSettings m_settings;
    FakeDialog m_dialog{m_j, m_settings};
    std::string m_title;
    CBurnerApp::Stage m_stage{};
};

// The library and its entry point come first, then the skin. The dialog sees the settings already
// read, and exit frees the library before shutting the skin down.
TEST_F(Startup, AFullRunInOrder) {
    std::vector<std::string> expected{"load libmjpgTools.so",
                                      "symbol mplex",
                                      "skin start",
                                      "skin load null 129 RT_SKINMAGIC",
                                      "dialog [Pellam ] settings read",
                                      "exit",
                                      "free",
                                      "skin shutdown"};
    EXPECT_EQ(Run("/usr/bin/Vandrel #D"), expected);
    EXPECT_EQ(m_stage, CBurnerApp::Stage::DialogRan);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_STREQ(m_settings.outputFolder, "/mine/");
    EXPECT_EQ(m_settings.tvType, 1);
    // Exit stored all five keys, keeping the values read.
    std::string stored = ReadAll(m_path);
    EXPECT_NE(stored.find("OutputFolder=/mine/\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("LetterBox=1\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("AspectRatio=1\r\n"), std::string::npos) << stored;
}

// Missing DVD helpers produce one OK warning box before the dialog. The events are unchanged and
// the dialog still opens.
TEST_F(Startup, AMissingProgramIsNamedBeforeTheWindowOpensWhichStillOpens) {
    m_tools.reset();
    m_tools.emplace(m_tmp.Path() + "tools", std::vector<std::string>{"dvdauthor", "genisoimage"});
    EXPECT_EQ(Run("Vandrel #D"),
              (std::vector<std::string>{"load libmjpgTools.so", "symbol mplex", "skin start",
                                        "skin load null 129 RT_SKINMAGIC",
                                        "dialog [Pellam ] settings read", "exit", "free",
                                        "skin shutdown"}));
    EXPECT_EQ(m_stage, CBurnerApp::Stage::DialogRan);
    const std::vector<platform::RecordingMessageBoxes::Box> boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONWARNING);
    EXPECT_EQ(boxes[0].text,
              "Some programs the burner needs are not installed.\n\n"
              "dvdauthor is missing: it authors the DVD's VIDEO_TS folder. Install the Debian "
              "package \"dvdauthor\". No DVD can be made without it.\n\n"
              "genisoimage is missing: it makes the image the Image Recorder records. Install the "
              "Debian package \"genisoimage\". The Image Recorder cannot record a DVD into a "
              "file; drives still work.");
    // The CD modes do not run them.
    Run("Vandrel #V");
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

// Each mode has its own title. The journal is cleared every time so successive runs do not pile
// up.
TEST_F(Startup, TitleByDiscMode) {
    struct Case {
        const char* line;
        const char* title;
    } cases[] = {
        {"Vandrel #V", "Orvanta MPEG to VCD Burner "},
        {"Vandrel #S", "Orvanta MPEG to SVCD Burner "},
        {"Vandrel #D", "Pellam "},
    };
    for (const Case& c : cases) {
        m_j.events.clear();
        Run(c.line);
        EXPECT_EQ(m_title, c.title) << c.line;
    }
}

// Each refusal stops at its stage, shows only OK boxes, never starts the skin and leaves the
// settings file equal to kStored. In "no key", -1 leads to both the read box and the version box.
// 4.07.00.0716 maps to 71, which is under 80. 4.08.00.0400 maps to 80 and passes, so that refusal
// comes from the library. In "no entry" the library did load, so exit frees it.
TEST_F(Startup, EveryRefusalShowsItsBoxAndLeavesTheSettingsFileAlone) {
    struct Case {
        const char* name;
        const char* line;
        const char* version; // null: no DirectX key
        bool loads, exports;
        std::vector<std::string> boxes;
        std::vector<std::string> events;
        CBurnerApp::Stage stage;
    } cases[] = {
        {"no mode",
         "Vandrel #x",
         "4.09.00.0904",
         true,
         true,
         {},
         {"exit"},
         CBurnerApp::Stage::NoDiscMode},
        {"no key",
         "Vandrel #D",
         nullptr,
         true,
         true,
         {"Fail to read register!  ", "This program needs directX 8.0 or greater to run!   "},
         {"exit"},
         CBurnerApp::Stage::NoDirectX},
        {"old DirectX",
         "Vandrel #V",
         "4.07.00.0716",
         true,
         true,
         {"This program needs directX 8.0 or greater to run!   "},
         {"exit"},
         CBurnerApp::Stage::NoDirectX},
        {"no library",
         "Vandrel #D",
         "4.08.00.0400",
         false,
         true,
         {"Can't load mplex DLL!"},
         {"load libmjpgTools.so", "exit"},
         CBurnerApp::Stage::NoLibrary},
        {"no entry",
         "Vandrel #S",
         "4.09.00.0904",
         true,
         false,
         {"Load mplex DLL error!"},
         {"load libmjpgTools.so", "symbol mplex", "exit", "free"},
         CBurnerApp::Stage::NoEntry},
    };
    for (const Case& c : cases) {
        m_j.events.clear();
        platform::RecordingMessageBoxes boxes;
        platform::TableRegistry registry;
        // A null version leaves the key out, so the read fails.
        if (c.version) registry.Put(RegistryRoot::LocalMachine, kDirectXKey, "Version", c.version);
        FakeLoader loader(m_j);
        loader.loads = c.loads;
        loader.exports = c.exports;
        BurnSettings settings;
        // Each case gets a fresh registry, boxes, loader and settings. The skin and dialog are the
        // fixture's and still log to m_j.
        CBurnerApp app({registry, boxes, loader, m_skin, m_dialog, settings, m_path});
        EXPECT_FALSE(app.InitInstance(c.line)) << c.name;
        EXPECT_EQ(app.LastStage(), c.stage) << c.name;
        m_j.events.push_back("exit");
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(boxes.Texts(), c.boxes) << c.name;
        for (const auto& box : boxes.Boxes())
            EXPECT_EQ(box.type, platform::MB_OK) << c.name;
        EXPECT_EQ(m_j.events, c.events) << c.name;
        EXPECT_EQ(app.m_bSkinStarted, 0);
        EXPECT_EQ(ReadAll(m_path), kStored) << c.name;
    }
}

// When the skin's Start returns 0, there is no resource load and no shutdown, yet the dialog still
// runs.
TEST_F(Startup, ASkinThatDoesNotStartIsNotShutDown) {
    m_skin.starts = false;
    std::vector<std::string> events = Run("Vandrel #V");
    EXPECT_EQ(events, (std::vector<std::string>{
                          "load libmjpgTools.so", "symbol mplex", "skin start",
                          "dialog [Orvanta MPEG to VCD Burner ] settings read", "exit", "free"}));
}

// Peek compares the globals with the loader's addresses while the dialog runs. This shows the
// library and the entry point stay loaded until exit.
TEST_F(Startup, MplexIsFoundAndKeptWhileTheDialogRuns) {
    class Peek : public MainDialogHost {
      public:
        explicit Peek(FakeLoader& l) : loader(l) {}
        int RunMainDialog(const std::string&) override {
            library = g_hMjpgTools == &loader.m_library;
            entry = g_pfnMplex == &loader.m_entry;
            return 1;
        }
        FakeLoader& loader;
        bool library = false, entry = false;
    } peek(m_loader);
    CBurnerApp app({m_registry, m_boxes, m_loader, m_skin, peek, m_settings, m_path});
    app.InitInstance("Vandrel #D");
    app.ExitInstance();
    EXPECT_TRUE(peek.library);
    EXPECT_TRUE(peek.entry);
}

} // namespace
