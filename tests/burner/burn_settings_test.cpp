/*
 * Tests BurnSettings: how it finds and reads its INI file, which defaults it fills in, and how
 * Save rewrites that file. Before each test the fixture points HOME and XDG_CONFIG_HOME into a
 * private temporary folder, so FilePath and the default output folder both resolve inside it.
 * TearDown puts the earlier values back. Seed writes a file at the expected path. Each test then
 * calls Load, changes fields or calls setters, and calls Save, checking either the raw file or a
 * second loaded object.
 */
#include "burn_settings.h"
#include "test_files.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace {

using testfiles::ReadAll;
using testfiles::WriteAll;

// A home and a configuration folder of the test's own.
class Settings : public ::testing::Test {
  protected:
    // Both variables are recorded before being overwritten so TearDown can restore them. The
    // expected path follows XDG_CONFIG_HOME: with Path() "/t/" it is "/t/config/Pellam/param.ini".
    void SetUp() override {
        ASSERT_TRUE(m_tmp.Ok());
        Save("HOME");
        Save("XDG_CONFIG_HOME");
        ::setenv("HOME", (m_tmp.Path() + "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_tmp.Path() + "config").c_str(), 1);
        m_path = m_tmp.Path() + "config/Pellam/param.ini";
    }
    void TearDown() override {
        // A variable that was set gets its old text back; one that was absent is unset, so it does
        // not stay pointed at the removed temporary folder.
        for (auto& [name, value] : m_env) {
            if (value.first)
                ::setenv(name.c_str(), value.second.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // Presence is kept apart from the text, since an unset variable and an empty one differ to
    // getenv.
    void Save(const char* name) {
        const char* v = std::getenv(name);
        m_env.push_back({name, {v != nullptr, v ? v : ""}});
    }
    // mkdir results are ignored, so calling Seed again in a loop just overwrites the same file.
    void Seed(const std::string& text) {
        ::mkdir((m_tmp.Path() + "config").c_str(), 0700);
        ::mkdir((m_tmp.Path() + "config/Pellam").c_str(), 0700);
        WriteAll(m_path, text);
    }
    platform::PrivateTempFolder m_tmp;
    std::string m_path;
    // Each entry holds a variable's name, whether it was set, and its old text.
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_env;
};

// Before Load nothing is filled in and Loaded is false; ARunThatEndedBeforeLoading relies on this
// state making Save refuse.
TEST_F(Settings, FreshObjectIsEmptyAndZero) {
    BurnSettings s;
    EXPECT_STREQ(s.outputFolder, "");
    EXPECT_STREQ(s.tempFolder, "");
    EXPECT_EQ(s.aspectRatio, 0);
    EXPECT_EQ(s.letterBox, 0);
    EXPECT_EQ(s.tvType, 0);
    EXPECT_FALSE(s.Loaded());
}

// With no file, Load takes OutputFolder from HOME plus "Pellam/" and sets LetterBox to 1. Save
// creates the missing folders and writes every key into the Vandrel, main and Writer sections with
// CRLF line ends.
TEST_F(Settings, WithoutAFileTheDefaultsAreUsedAndAllKeysWritten) {
    EXPECT_EQ(BurnSettings::FilePath(), m_path);
    BurnSettings s;
    s.Load();
    EXPECT_EQ(std::string(s.outputFolder), m_tmp.Path() + "home/Pellam/");
    EXPECT_STREQ(s.tempFolder, "");
    EXPECT_EQ(s.aspectRatio, 0);
    EXPECT_EQ(s.letterBox, 1);
    EXPECT_EQ(s.tvType, 0);
    ASSERT_TRUE(s.Save()) << "the configuration folder is made";
    EXPECT_EQ(ReadAll(m_path), "[Vandrel]\r\n"
                               "OutputFolder=" +
                                   m_tmp.Path() +
                                   "home/Pellam/\r\n"
                                   "TempFolder=\r\n"
                                   "AspectRatio=0\r\n"
                                   "LetterBox=1\r\n"
                                   "[main]\r\n"
                                   "TVType=0\r\n"
                                   "[Writer]\r\n"
                                   "CdDriver=generic-mmc-raw\r\n");
}

// Section and key names match in any case. "1junk" keeps its leading 1, while "junk" or an empty
// value reads as 0. A key in the wrong section or a malformed line is ignored, leaving the
// defaults (LetterBox 1).
TEST_F(Settings, ReadsEachKeyFromItsOwnSection) {
    struct Case {
        const char* file;
        int aspect, letterBox, tv;
    } cases[] = {
        {"[Vandrel]\nTVType=1\n", 0, 1, 0}, // TVType is read from "main" only
        {"[vandrel]\r\naspectratio=1\r\nLETTERBOX=0\r\n[MAIN]\r\ntvtype=1\r\n", 1, 0, 1},
        {"[Vandrel]\nAspectRatio=2\nLetterBox=7\n[main]\nTVType=-1\n", 2, 7, -1},
        {"[Vandrel]\nAspectRatio=1junk\nLetterBox=junk\n[main]\nTVType=\n", 1, 0, 0},
        {"\x01\x02 binary\0 garbage\n[main\n[Vandrel]]\nLetterBox 0\n", 0, 1, 0},
    };
    // A fresh object each round keeps one case's values from carrying into the next.
    for (const Case& c : cases) {
        Seed(c.file);
        BurnSettings s;
        s.Load();
        EXPECT_EQ(s.aspectRatio, c.aspect) << c.file;
        EXPECT_EQ(s.letterBox, c.letterBox) << c.file;
        EXPECT_EQ(s.tvType, c.tv) << c.file;
    }
}

// The CD driver is a name: anything but the two drivers reads as the raw one, which a Save then
// writes back; the five older keys never move for it.
TEST_F(Settings, CdDriverReadsOnlyTheTwoDriversAndComesBackFromASave) {
    struct Case {
        const char* file;
        engines::CdDriver driver;
    } cases[] = {
        {"[Writer]\nCdDriver=generic-mmc\n", engines::CdDriver::GenericMmc},
        {"[writer]\r\ncddriver=generic-mmc\r\n", engines::CdDriver::GenericMmc},
        {"[Writer]\nCdDriver=generic-mmc-raw\n", engines::CdDriver::GenericMmcRaw},
        {"[Writer]\nCdDriver=GENERIC-MMC\n", engines::CdDriver::GenericMmcRaw},
        {"[Writer]\nCdDriver=generic-mmc-cooked\n", engines::CdDriver::GenericMmcRaw},
        {"[Vandrel]\nCdDriver=generic-mmc\n", engines::CdDriver::GenericMmcRaw},
        {"[Writer]\nCdDriver=\n", engines::CdDriver::GenericMmcRaw},
    };
    for (const Case& c : cases) {
        Seed(c.file);
        BurnSettings s;
        // Starting from GenericMmc shows that Load sets the field even when it falls back to the
        // raw driver.
        s.cdDriver = engines::CdDriver::GenericMmc; // what Load must replace
        s.Load();
        EXPECT_EQ(s.cdDriver, c.driver) << c.file;
    }
    // The round trip keeps the seeded LetterBox=0 and writes the driver choice both ways.
    Seed("[Vandrel]\nLetterBox=0\n");
    BurnSettings s;
    s.Load();
    s.cdDriver = engines::CdDriver::GenericMmc;
    ASSERT_TRUE(s.Save());
    BurnSettings back;
    back.Load();
    EXPECT_EQ(back.cdDriver, engines::CdDriver::GenericMmc);
    EXPECT_EQ(back.letterBox, 0);
    back.cdDriver = engines::CdDriver::GenericMmcRaw;
    ASSERT_TRUE(back.Save());
    BurnSettings again;
    again.Load();
    EXPECT_EQ(again.cdDriver, engines::CdDriver::GenericMmcRaw);
}

// Load and Save neither clamp nor reject an AspectRatio outside its known values.
TEST_F(Settings, ValuesOutsideTheirMeaningsAreKept) {
    Seed("[Vandrel]\r\nAspectRatio=2\r\n");
    BurnSettings s;
    s.Load();
    EXPECT_EQ(s.aspectRatio, 2);
    ASSERT_TRUE(s.Save());
    BurnSettings back;
    back.Load();
    EXPECT_EQ(back.aspectRatio, 2);
}

// Save edits in place. Comments, other sections, unknown keys and blank lines stay put, and a
// present key is replaced where it stands. A missing key goes at the end of its section
// (TempFolder after Extra, before the blank line), and a missing section goes at the end of the
// file. All line ends become CRLF.
TEST_F(Settings, SaveKeepsEverythingElseInTheFile) {
    Seed("; written by hand\n[Other]\nKey=value\n\n[Vandrel]\nOutputFolder=/old/\nExtra=1\n\n"
         "[main]\nAppVer=6.0\n");
    BurnSettings s;
    s.Load();
    EXPECT_STREQ(s.outputFolder, "/old/");
    // Non-ASCII text, quotes and an ampersand are stored and read back byte for byte.
    s.SetOutputFolder("/media/Фильмы & \"Tom's\"/");
    s.SetTempFolder("/data/tmpPellam/");
    s.tvType = 1;
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(ReadAll(m_path), "; written by hand\r\n[Other]\r\nKey=value\r\n\r\n"
                               "[Vandrel]\r\nOutputFolder=/media/Фильмы & \"Tom's\"/\r\nExtra=1\r\n"
                               "TempFolder=/data/tmpPellam/\r\nAspectRatio=0\r\nLetterBox=1\r\n\r\n"
                               "[main]\r\nAppVer=6.0\r\nTVType=1\r\n"
                               "[Writer]\r\nCdDriver=generic-mmc-raw\r\n");
    BurnSettings back;
    back.Load();
    EXPECT_STREQ(back.outputFolder, "/media/Фильмы & \"Tom's\"/");
    EXPECT_STREQ(back.tempFolder, "/data/tmpPellam/");
}

// A folder that is too long, whether read from the file or passed to a setter, is refused rather
// than truncated. Load keeps the default and a setter keeps the old value. fits is exactly
// kFolderChars characters and is accepted; one more is refused.
TEST_F(Settings, FoldersThatDoNotFitAreNeverCut) {
    const std::string longPath = "/" + std::string(1500, 'a') + "/";
    const std::string fits = "/" + std::string(BurnSettings::kFolderChars - 2, 'b') + "/";
    Seed("[Vandrel]\nOutputFolder=" + longPath + "\nTempFolder=" + longPath + "\n");
    BurnSettings s;
    s.Load();
    EXPECT_EQ(std::string(s.outputFolder), m_tmp.Path() + "home/Pellam/");
    EXPECT_STREQ(s.tempFolder, "");
    EXPECT_FALSE(s.SetTempFolder(longPath));
    EXPECT_STREQ(s.tempFolder, "");
    EXPECT_FALSE(s.SetOutputFolder(fits + "c"));
    EXPECT_EQ(std::string(s.outputFolder), m_tmp.Path() + "home/Pellam/");
    EXPECT_TRUE(s.SetOutputFolder(fits));
    EXPECT_EQ(std::string(s.outputFolder), fits);

    // Blanks around a value go, as INI reading takes them off.
    Seed("[Vandrel]\nOutputFolder=" + fits + "\nTempFolder= spaced \n");
    // Loading the same object again replaces the earlier folders with the file's trimmed values.
    s.Load();
    EXPECT_EQ(std::string(s.outputFolder), fits);
    EXPECT_STREQ(s.tempFolder, "spaced");
}

// param.ini kept with the user's other dotfiles and linked into the configuration folder.
TEST_F(Settings, ALinkedFileIsWrittenThroughItsLinkAndAReadOnlyOneIsLeftAlone) {
    // Seed makes the folders, and the file is removed so a relative link can take its place.
    Seed("");
    ::unlink(m_path.c_str());
    ::mkdir((m_tmp.Path() + "dotfiles").c_str(), 0700);
    const std::string target = m_tmp.Path() + "dotfiles/param.ini";
    WriteAll(target, "[Vandrel]\r\nAspectRatio=1\r\n");
    // The link resolves from config/Pellam up two levels to dotfiles/param.ini.
    ASSERT_EQ(::symlink("../../dotfiles/param.ini", m_path.c_str()), 0);

    BurnSettings s;
    s.Load();
    EXPECT_EQ(s.aspectRatio, 1);
    s.tvType = 1;
    ASSERT_TRUE(s.Save());
    struct stat st {};
    ASSERT_EQ(::lstat(m_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is kept";
    const std::string saved = ReadAll(target);
    EXPECT_NE(saved.find("TVType=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("AspectRatio=1"), std::string::npos) << saved;
    // Exactly one entry in each folder shows Save left no temporary file beside the link or its
    // target.
    for (const std::string& folder : {m_tmp.Path() + "dotfiles", m_tmp.Path() + "config/Pellam"})
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  1)
            << folder << ": no temporary file is left";

    // Made read-only by the user (through the link or not): left as it is, whoever runs it.
    ::chmod(target.c_str(), 0444);
    s.tvType = 0;
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadAll(target), saved);
    ASSERT_EQ(::lstat(m_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ::unlink(m_path.c_str());
    ::rename(target.c_str(), m_path.c_str());
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadAll(m_path), saved);
}

// No INI value holds a line break; a folder with one (here the default, from HOME) is not
// written, so the next start makes the same default instead of reading a changed folder.
TEST_F(Settings, AnOutputFolderWithALineBreakSurvivesASaveAndLoad) {
    // A newline in HOME carries into the default output folder.
    const std::string home = m_tmp.Path() + "line\nbreak";
    ::setenv("HOME", home.c_str(), 1);
    BurnSettings s;
    s.Load();
    EXPECT_EQ(std::string(s.outputFolder), home + "/Pellam/");
    s.aspectRatio = 1;
    ASSERT_TRUE(s.Save());
    const std::string saved = ReadAll(m_path);
    // The key is left out, so the next Load rebuilds the same default from HOME.
    EXPECT_EQ(saved.find("OutputFolder"), std::string::npos) << saved;
    BurnSettings back;
    back.Load();
    EXPECT_EQ(std::string(back.outputFolder), home + "/Pellam/");
    EXPECT_EQ(back.aspectRatio, 1);
}

// Save on an object that was never loaded returns false and leaves the stored file untouched.
TEST_F(Settings, ARunThatEndedBeforeLoadingLeavesTheFileAlone) {
    const std::string stored = "[Vandrel]\r\nOutputFolder=/mine/\r\nAspectRatio=1\r\n";
    Seed(stored);
    BurnSettings s; // start-up stopped before the settings were read
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadAll(m_path), stored);

    ::unlink(m_path.c_str());
    // Without a file, the unloaded Save also creates nothing.
    EXPECT_FALSE(s.Save());
    EXPECT_NE(::access(m_path.c_str(), F_OK), 0) << "nothing is created either";
}

// A plain file named config blocks the folder. Load still gives the defaults, and Save fails
// without touching that file.
TEST_F(Settings, AFileThatCannotBeWrittenLosesOnlyTheRunsChanges) {
    // The configuration path is taken by a plain file: no folder can be made there.
    WriteAll(m_tmp.Path() + "config", "not a folder");
    BurnSettings s;
    s.Load();
    EXPECT_EQ(s.letterBox, 1);
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadAll(m_tmp.Path() + "config"), "not a folder");
}

} // namespace
