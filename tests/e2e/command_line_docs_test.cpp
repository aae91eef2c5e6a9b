// The manual pages and the bash completion of the programs, as they are installed: the pages render
// without a warning, name every option the programs' help gives, and the completion offers the
// options, the values and the files the programs take.
#include "command_output.h"
#include "scoped_home.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef PELLAM_BURN

namespace {

namespace fs = std::filesystem;

// The build tree holds the pages and the completion where they are installed, beside bin/.
const fs::path kShare = fs::path(PELLAM_BURN).parent_path().parent_path() / "share";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The long options a program's --help names.
std::set<std::string> HelpOptions(const std::string& program) {
    const std::string help =
        testcmd::RunCommand(Quote(program) + " --help", testcmd::Stderr::Dropped).output;
    static const std::regex option("(^|[ ,])(--[a-z0-9][a-z0-9-]*)");
    std::set<std::string> options;
    for (std::sregex_iterator i(help.begin(), help.end(), option), end; i != end; ++i)
        options.insert((*i)[2]);
    return options;
}

TEST(ManualPages, RenderWithoutWarningsAndCarryTheVersion) {
    if (!testcmd::HasProgram("groff")) GTEST_SKIP() << "groff not installed";
    for (const char* page : {"Pellam", "Vandrel", "pellam-burn", "vcdbuild"}) {
        SCOPED_TRACE(page);
        const fs::path path = kShare / "man/man1" / (std::string(page) + ".1");
        ASSERT_TRUE(fs::exists(path)) << path;
        const auto warnings = testcmd::RunCommand("groff -ww -z -man -Tutf8 " +
                                                  Quote(path.string()) + " 2>&1 >/dev/null");
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.output, "");
        const std::string text = Read(path);
        EXPECT_EQ(text.find('@'), std::string::npos) << "a value left unset";
        for (const char* section :
             {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH EXIT STATUS", ".SH SEE ALSO"})
            EXPECT_NE(text.find(section), std::string::npos) << section;
    }
}

// A page or a completion that misses an option the program has, or names one it lost, is out of
// date.
TEST(ManualPages, TheCommandLinesPagesAndCompletionsNameEveryOptionOfTheirHelp) {
    struct Program {
        std::string path, name;
        std::size_t fewest; // options its help has at least
    } programs[] = {{PELLAM_BURN, "pellam-burn", 15}, {PELLAM_VCDBUILD, "vcdbuild", 11}};
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        const std::set<std::string> options = HelpOptions(p.path);
        EXPECT_GE(options.size(), p.fewest);
        const std::string page = Read(kShare / "man/man1" / (p.name + ".1"));
        const std::string completion = Read(kShare / "bash-completion/completions" / p.name);
        for (const std::string& option : options) {
            std::string roff;
            for (char c : option)
                roff += c == '-' ? "\\-" : std::string(1, c);
            EXPECT_NE(page.find(roff), std::string::npos) << option;
            EXPECT_TRUE(std::regex_search(completion, std::regex(option + "\\b"))) << option;
        }
    }
}

struct Completion : ::testing::Test {
    // One folder per test program: ctest runs the completion tests side by side.
    std::string root = ::testing::TempDir() + "completion-" + std::to_string(::getpid());
    std::unique_ptr<testenv::ScopedUser> user;

    void SetUp() override {
        user = std::make_unique<testenv::ScopedUser>(root);
        fs::create_directories(root + "/files/sub folder");
        for (const char* f : {"a.mpg", "B.MPEG", "c.vob", "d.m2p", "notes.txt", "-dash.mpg",
                              "project.xml", "image.bin", "image.cue"})
            std::ofstream(root + "/files/" + f).close();
    }
    void TearDown() override { user.reset(); }

    // What the completion function offers for the words, the last one being completed; sorted.
    std::vector<std::string> Complete(const char* command, const std::vector<std::string>& words) {
        const std::string function =
            std::string(command) == "vcdbuild" ? "_vcdbuild" : "_pellam_burn";
        std::string array;
        for (const std::string& w : words)
            array += " " + Quote(w);
        const std::string script =
            "source " + Quote((kShare / "bash-completion/completions" / command).string()) +
            "; COMP_WORDS=(" + array + "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; " +
            function + "; printf '%s\\n' \"${COMPREPLY[@]}\"";
        const auto r = testcmd::RunCommand("cd " + Quote(root + "/files") + " && bash -c " +
                                           Quote(script) + " </dev/null");
        EXPECT_EQ(r.status, 0) << r.output;
        std::vector<std::string> offered;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) offered.push_back(line);
        std::sort(offered.begin(), offered.end());
        return offered;
    }

    struct Case {
        std::vector<std::string> words; // the last one is being completed
        std::vector<std::string> offered;
    };
    void ExpectOffers(const char* command, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::string shown;
            for (const std::string& w : c.words)
                shown += "[" + w + "]";
            SCOPED_TRACE(shown);
            EXPECT_EQ(Complete(command, c.words), c.offered);
        }
    }
};

TEST_F(Completion, PellamBurnOffersItsOptionsValuesWritersAndMpegFiles) {
    const std::vector<Case> cases = {
        {{"pellam-burn", "--mo"}, {"--mode"}},
        {{"pellam-burn", "--s"}, {"--simulate", "--speed"}},
        {{"pellam-burn", "--no"}, {"--no-eject"}},
        {{"pellam-burn", "--mode", "s"}, {"svcd"}},
        // "--mode=d", as bash splits it at the '='.
        {{"pellam-burn", "--mode", "=", "d"}, {"dvd"}},
        {{"pellam-burn", "--mode", "="}, {"dvd", "svcd", "vcd"}},
        {{"pellam-burn", "--cd-driver", "g"}, {"generic-mmc", "generic-mmc-raw"}},
        {{"pellam-burn", "--speed", ""}, {}},
        {{"pellam-burn", "--output", ""}, {"sub folder"}},
        // The writers come from pellam-burn --list: here only the Image Recorder.
        {{PELLAM_BURN, "--mode", "dvd", "--writer", ""}, {"0"}},
        // MPEG files in either case, and folders; no other files.
        {{"pellam-burn", "--mode", "vcd", ""},
         {"-dash.mpg", "B.MPEG", "a.mpg", "c.vob", "d.m2p", "sub folder"}},
        {{"pellam-burn", "--mode", "vcd", "a.mpg", "--w"}, {"--wide", "--writer"}},
        // After "--" a name starting with a dash is a file.
        {{"pellam-burn", "--mode", "vcd", "--", "-"}, {"-dash.mpg"}},
    };
    ExpectOffers("pellam-burn", cases);
}

TEST_F(Completion, VcdbuildOffersItsOptionsImageTypesAndTheFilesOfEachOption) {
    const std::vector<Case> cases = {
        {{"vcdbuild", "--ver"}, {"--verbose", "--version"}},
        {{"vcdbuild", "-i", "t"}, {"tocimg"}},
        {{"vcdbuild", "--image-type", ""}, {"bincue", "cuebin", "imgtoc", "nrg", "tocimg"}},
        {{"vcdbuild", "-x", ""}, {"project.xml", "sub folder"}},
        {{"vcdbuild", "-c", ""}, {"image.cue", "sub folder"}},
        {{"vcdbuild", "--bin-file", "i"}, {"image.bin"}},
        {{"vcdbuild", "-v", ""},
         {"--bin-file", "--cue-file", "--gui", "--help", "--image-type", "--progress",
          "--sector-2336", "--usage", "--verbose", "--version", "--xml", "1", "2", "3"}},
    };
    ExpectOffers("vcdbuild", cases);
}

} // namespace

#endif
