/*
 * Checks the VCD project document writer four ways: the exact bytes it writes for each disc kind,
 * how labels and paths are escaped into character references, refusal of bad input without
 * touching the target file, and round trips through the image builder's own reader, xmllint and a
 * full image build. Expected documents come from Document, which spells out the CRLF text by hand,
 * so any change to the writer's layout must be mirrored there. Each test writes into a TempDir,
 * which is removed with all its contents when the test ends. Tests that need an external tool skip
 * when that tool is not installed.
 */
#include "burner/app/vcd_xml_writer.h"
#include "command_output.h"
#include "named_enums.h"
#include "test_files.h"

#include "platform/temp_folder.h"

#include "vcdbuild/vcd_build.h"
#include "vcdbuild/vcd_log.h"
#include "vcdbuild/vcd_xml_reader.h"
#include "vcdbuild/videocd_xml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testfiles::ReadAll;

namespace fs = std::filesystem;

// Makes a unique folder under the system temporary directory and removes it, with everything in
// it, on destruction.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "xmlwriter-XXXXXX").string();
        // mkdtemp replaces the trailing six X's inside the buffer itself, so the pattern is passed
        // as a writable std::string buffer rather than a literal.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        fs::remove_all(path_, ec);
    }
    // Joins with a plain slash; the name may itself hold a subfolder, as in missing/vcd.xml below.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Keeps the lines a builder object sends to its host window.
class RecordingWindow : public platform::MessageTarget {
  public:
    // The data argument is read as a C string. Null and empty texts are dropped, and a newline is
    // added only when the text lacks one, so "done" and "done\n" at level 2 both record "2:
    // done\n".
    platform::LRESULT OnMessage(unsigned, platform::WPARAM level, platform::LPARAM data) override {
        const char* text = reinterpret_cast<const char*>(data);
        if (text != nullptr && text[0] != 0)
            lines += std::to_string(level) + ": " + text +
                     (text[std::strlen(text) - 1] == '\n' ? "" : "\n");
        return 0;
    }
    std::string lines;
};

// result starts at 1 so that a read which never sets it is not mistaken for the reader's success
// value 0.
struct ReadBack {
    int result = 1;
    VcdProjectDesc desc;
    std::string log;
};

// Parses and validates the document with the image builder's own reader.
void ReadWithOurReader(const std::string& path, ReadBack& out) {
    RecordingWindow window;
    // The log sends every line, down to debug level, to the recording window, so a failed read can
    // print all that the reader said.
    CVcdLog log(&window, platform::RegisterWindowMessage("xml-writer-test"), VCD_LOG_DEBUG, false);
    CVcdXmlReader reader(log, &out.desc);
    out.result = reader.Read(path.c_str());
    out.log = window.lines;
}

bool HaveTool(const char* name) {
    return testcmd::HasProgram(name);
}

// Wraps the string in single quotes for a POSIX shell and turns each embedded quote into '\''
// (close, escaped quote, reopen); it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// volume-count and volume-number are both the number of sources, so three sources give 3 and 3 and
// an empty list gives 0 and 0. The volume id is inserted without escaping, so callers pass only
// labels that need none.
std::string Document(const char* cls, const char* version, const std::string& volumeId,
                     const std::vector<std::string>& srcs) {
    std::string d = std::string("<?xml version=\"1.0\"?>\r\n") +
                    "<!DOCTYPE videocd PUBLIC \"-//Orvanta//DTD VideoCD//EN\" \"" +
                    VIDEOCD_DTD_SYSTEM_ID + "\">\r\n" + "<videocd xmlns=\"" +
                    VIDEOCD_XML_NAMESPACE + "\" class=\"" + cls + "\" version=\"" + version +
                    "\">\r\n" +
                    "  <info>\r\n"
                    "    <album-id/>\r\n"
                    "    <volume-count>" +
                    std::to_string(srcs.size()) +
                    "</volume-count>\r\n"
                    "    <volume-number>" +
                    std::to_string(srcs.size()) +
                    "</volume-number>\r\n"
                    "    <restriction>0</restriction>\r\n"
                    "  </info>\r\n"
                    "  <pvd>\r\n"
                    "    <volume-id>" +
                    volumeId +
                    "</volume-id>\r\n"
                    "    <system-id>CD-RTOS CD-BRIDGE</system-id>\r\n"
                    "    <application-id>Orvanta DVD Creator</application-id>\r\n"
                    "    <preparer-id/>\r\n"
                    "    <publisher-id>Tavoe Software Inc.</publisher-id>\r\n"
                    "  </pvd>\r\n"
                    "  <sequence-items>\r\n";
    // Item ids count from zero in list order: seq_0_movie, seq_1_movie, seq_2_movie.
    for (std::size_t i = 0; i < srcs.size(); ++i)
        d += "    <sequence-item src=\"" + srcs[i] + "\" id=\"seq_" + std::to_string(i) +
             "_movie\"/>\r\n";
    return d + "  </sequence-items>\r\n</videocd>\r\n";
}

// Each disc kind maps to one class and version pair; the three VCD kinds share class vcd and
// differ only in version.
TEST(VcdXmlWriter, WritesTheDocumentOfEveryKindLineByLine) {
    struct Case {
        VcdType kind;
        const char* cls;
        const char* version;
    } cases[] = {{VcdType::Vcd10, "vcd", "1.0"},
                 {VcdType::Vcd11, "vcd", "1.1"},
                 {VcdType::Vcd20, "vcd", "2.0"},
                 {VcdType::Svcd, "svcd", "1.0"},
                 {VcdType::Hqvcd, "hqvcd", "1.0"}};
    TempDir dir;
    for (const auto& c : cases) {
        // A fresh writer per case, so no field carries over between kinds; the same file is
        // overwritten each time.
        CVcdXmlWriter w;
        w.kind = c.kind;
        w.volumeId = "MY_DISC";
        w.sources = {"/m/a.mpg", "/m/b.mpg", "/m/c.mpg"};
        ASSERT_EQ(w.WriteFile(dir.File("vcd.xml")), 0) << w.error;
        EXPECT_EQ(ReadAll(dir.File("vcd.xml")),
                  Document(c.cls, c.version, "MY_DISC", {"/m/a.mpg", "/m/b.mpg", "/m/c.mpg"}))
            << "kind " << c.kind;
    }
}

// With nothing set, the writer produces a VCD 2.0 document labelled no_volume, with counts of 0
// and an empty sequence-items element.
TEST(VcdXmlWriter, DefaultsAndAnEmptyList) {
    CVcdXmlWriter w;
    EXPECT_EQ(w.kind, VcdType::Vcd20);
    EXPECT_EQ(w.volumeId, "no_volume");
    auto text = w.BuildDocument();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, Document("vcd", "2.0", "no_volume", {}));
}

// The first argument is the number of spaces put before the printf-style expansion; an empty
// expansion still keeps the indent.
TEST(VcdXmlWriter, FormatLineIndentsAndExpands) {
    EXPECT_EQ(CVcdXmlWriter::FormatLine(0, "<a>"), "<a>");
    EXPECT_EQ(CVcdXmlWriter::FormatLine(4, "<n>%d</n>", 12), "    <n>12</n>");
    EXPECT_EQ(CVcdXmlWriter::FormatLine(2, "%s", ""), "  ");
}

// Escaped characters become decimal references padded to three digits (& as &#038;, tab as
// &#009;). Non-ASCII characters are replaced only when they are in the writer's table; others pass
// through as their UTF-8 bytes.
TEST(VcdXmlWriter, EscapesByCharacterAndKeepsTheReferenceTable) {
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"", ""},
        {"Tom & Jerry", "Tom &#038; Jerry"},
        {"caf\xC3\xA9", "caf&#233;"},         // e acute from the table
        {"\xC2\xA1\xC3\xBF", "&#161;&#255;"}, // first and last entry of the table
        {"Stra\xC3\x9F"
         "e \xC3\x98",
         "Stra\xC3\x9F"
         "e \xC3\x98"}, // sharp s, O stroke: not in it
        {"<a href=\"x\">'", "&#060;a href=&#034;x&#034;&#062;&#039;"},
        {"a\tb\nc\rd", "a&#009;b&#010;c&#013;d"},
        {"\xD0\xB6 \xE6\x97\xA5 \xF0\x9F\x8E\xAC", "\xD0\xB6 \xE6\x97\xA5 \xF0\x9F\x8E\xAC"},
        {"\x7F", "\x7F"},
    };
    for (const auto& c : cases) {
        auto out = CVcdXmlWriter::EscapeEntities(c.text);
        ASSERT_TRUE(out) << c.text;
        EXPECT_EQ(*out, c.written) << c.text;
    }
    // Each of these makes EscapeEntities return an empty result instead of text, whether the bytes
    // are not valid UTF-8 or the character cannot appear in XML.
    const char* refused[] = {
        "\xE9",             // Latin-1 byte, not UTF-8
        "ok\xC3",           // cut sequence
        "\xC3(",            // bad continuation byte
        "\xC0\xAF",         // overlong slash
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "bell\x07",         // control character XML cannot hold
        "\xEF\xBF\xBE",     // U+FFFE
    };
    for (const char* text : refused)
        EXPECT_FALSE(CVcdXmlWriter::EscapeEntities(text)) << text;
    // The explicit length is needed here because, read as a C string, the input would end at the
    // NUL and pass as "a".
    EXPECT_FALSE(CVcdXmlWriter::EscapeEntities(std::string_view("a\0b", 3)));
}

// Each case first fills the target with "keep", so a refusal must come before anything is written
// to it.
TEST(VcdXmlWriter, RefusesWithoutTouchingTheFile) {
    TempDir dir;
    const std::string path = dir.File("vcd.xml");
    struct Case {
        VcdType kind;
        std::string label;
        std::string source;
        const char* error;
    } cases[] = {
        {VcdType::Invalid, "L", "/m/a.mpg", "kind 0"},
        {static_cast<VcdType>(6), "L", "/m/a.mpg", "kind 6"},
        {VcdType::Vcd20, "bad \xFF label", "/m/a.mpg", "disc label"},
        {VcdType::Svcd, "L", "/m/caf\xE9.mpg", "/m/caf\xE9.mpg"},
    };
    // The error must name what was refused: the kind's number, the words disc label, or the bad
    // path itself.
    for (const auto& c : cases) {
        { std::ofstream(path) << "keep"; }
        CVcdXmlWriter w;
        w.kind = c.kind;
        w.volumeId = c.label;
        // The bad source sits second, after a valid one, so checking only the first item would not
        // be enough.
        w.sources = {"/m/first.mpg", c.source};
        EXPECT_EQ(w.WriteFile(path), -1);
        EXPECT_NE(w.error.find(c.error), std::string::npos) << w.error;
        EXPECT_EQ(ReadAll(path), "keep");
    }
    CVcdXmlWriter w;
    // A path whose folder does not exist fails to open, and the error names that path.
    EXPECT_EQ(w.WriteFile(dir.File("missing/vcd.xml")), -1);
    EXPECT_NE(w.error.find("missing/vcd.xml"), std::string::npos) << w.error;
}

TEST(VcdXmlWriter, OverwritesCompletelyPrivatelyAndNeverThroughALink) {
    TempDir dir;
    const std::string path = dir.File("vcd.xml");
    { std::ofstream(path) << std::string(10000, 'x'); }
    CVcdXmlWriter w;
    w.sources = {"/m/a.mpg"};
    ASSERT_EQ(w.WriteFile(path), 0) << w.error;
    EXPECT_EQ(ReadAll(path), Document("vcd", "2.0", "no_volume", {"/m/a.mpg"}));

    const std::string fresh = dir.File("fresh.xml");
    ASSERT_EQ(w.WriteFile(fresh), 0);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // A newly created file gets permission bits 0600: only the owner may read and write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Someone else's link in place of the file is not followed.
    const std::string victim = dir.File("victim");
    { std::ofstream(victim) << "precious"; }
    fs::create_symlink(victim, dir.File("link.xml"));
    // A symbolic link at the target path makes the write fail with -1, and the file it points to
    // keeps its content.
    EXPECT_EQ(w.WriteFile(dir.File("link.xml")), -1);
    EXPECT_EQ(ReadAll(victim), "precious");

    // VcdXmlPathIn adds vcd.xml with a single slash whether or not the folder already ends in one.
    EXPECT_EQ(VcdXmlPathIn("/tmp/pellam-ab12"), "/tmp/pellam-ab12/vcd.xml");
    EXPECT_EQ(VcdXmlPathIn("/tmp/pellam-ab12/"), "/tmp/pellam-ab12/vcd.xml");
}

// The byte count adds up as follows: 100 letters of 2 bytes give 200, the 8-byte middle part gives
// 208, then 255 - 208 - 4 = 43 n's, then .mpg, for 255 in all.
std::string LongName() {
    // 255 bytes: 100 two-byte letters, an ampersand, a quote and blanks, then padding.
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "\xC3\xA9";
    name += " & \"x\" '";
    name += std::string(255 - name.size() - 4, 'n');
    name += ".mpg";
    return name;
}

TEST(VcdXmlWriter, OurReaderAndXmllintGetBackEveryLabelAndPath) {
    ASSERT_EQ(LongName().size(), 255u);
    const std::vector<std::string> labels = {
        "Tom & Jerry",
        "Say \"cheese\"",
        "it's <mine> & >yours<",
        "\xC3\x9C"
        "bersicht \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC",
        "caf\xC3\xA9 \xC2\xBD \xC3\xBF",
        " lead and trail ",
        "tab\there",
        "&amp; stays &#038; text",
        "   ",
        "",
    };
    const std::vector<std::string> paths = {
        "/home/me/My Movies/a film.mpg",
        "/home/me/\"quoted\" name.mpg",
        "/home/me/Tom & Jerry/it's <1>.mpg",
        "/home/me/\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xE6\x98\xA0\xE7\x94\xBB.mpg",
        "/home/me/line\nbreak\r\tand tab.mpg",
        "/home/me/" + LongName(),
        "/home/me/" + LongName() + "/" + LongName(),
    };
    TempDir dir;
    const std::string path = dir.File("vcd.xml");
    for (std::size_t i = 0; i < labels.size(); ++i) {
        CVcdXmlWriter w;
        // Odd indexes write SVCD and even ones VCD 2.0, so both kinds meet the awkward labels.
        w.kind = i % 2 ? VcdType::Svcd : VcdType::Vcd20;
        w.volumeId = labels[i];
        // Every label is written with all seven paths, including a newline, carriage return and
        // tab inside one path and two long names joined as folder and file.
        w.sources = paths;
        ASSERT_EQ(w.WriteFile(path), 0) << w.error;

        ReadBack back;
        ReadWithOurReader(path, back);
        ASSERT_EQ(back.result, 0) << labels[i] << "\n" << back.log;
        EXPECT_EQ(back.desc.vcdType, w.kind) << back.log;
        // volumeId is optional in the read description, so value_or("") lets the empty label
        // compare equal.
        EXPECT_EQ(back.desc.volumeId.value_or(""), labels[i]);
        ASSERT_EQ(back.desc.sequenceItems.size(), paths.size());
        for (std::size_t p = 0; p < paths.size(); ++p) {
            EXPECT_EQ(back.desc.sequenceItems[p].src, paths[p]);
            EXPECT_EQ(back.desc.sequenceItems[p].id, "seq_" + std::to_string(p) + "_movie");
        }
        // volume-count was written as the number of sources, here 7.
        EXPECT_EQ(back.desc.volumeCount, static_cast<int>(paths.size()));
        EXPECT_EQ(back.desc.publisherId.value_or(""), "Tavoe Software Inc.");

        if (HaveTool("xmllint")) {
            // xmllint --noout prints nothing for a file that parses and exits 0; quoting keeps the
            // shell from splitting the path at its blanks.
            EXPECT_EQ(std::system(("xmllint --noout " + ShellQuote(path)).c_str()), 0) << labels[i];
        }
    }
    // The skip comes after the loop, so the reader checks still run for every label when xmllint
    // is missing.
    if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
}

TEST(VcdXmlWriter, TheBuilderMakesAnImageFromTheWrittenDocument) {
    TempDir dir;
    // The fixtures under names that broke the old document: an ampersand, quotes, non-Latin.
    const std::string folder =
        dir.File("Tom & Jerry's \"best\" <\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC>");
    // The folder name holds an ampersand, quotes, angle brackets and non-Latin letters. The source
    // paths in the document therefore need escaping, and the builder can open the files only if
    // they come back unchanged.
    fs::create_directory(folder);
    const std::vector<std::string> sources = {folder + "/ntsc caf\xC3\xA9.mpg",
                                              folder + "/film & more.mpg"};
    fs::copy_file(std::string(PELLAM_FIXTURES) + "/vcd_ntsc.mpg", sources[0]);
    fs::copy_file(std::string(PELLAM_FIXTURES) + "/vcd_film.mpg", sources[1]);

    CVcdXmlWriter w;
    w.kind = VcdType::Vcd20;
    w.volumeId = "Tom & Jerry";
    w.sources = sources;
    // As the burn job does: into the user's private temporary folder.
    platform::PrivateTempFolder temp;
    // The private folder's path already ends in a slash, which the comparison on the next line
    // relies on.
    const std::string xml = VcdXmlPathIn(temp);
    ASSERT_EQ(xml, temp.Path() + "vcd.xml");
    struct stat st {};
    ASSERT_EQ(::stat(temp.Path().c_str(), &st), 0);
    // 0700 lets only the owner list, enter or write the folder that holds the document.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(w.WriteFile(xml), 0) << w.error;

    VcdBuildOptions o;
    // VcdSetPath returns false when it cannot take a path, so each one is asserted before the
    // build.
    ASSERT_TRUE(VcdSetPath(o.xmlPath, xml));
    ASSERT_TRUE(VcdSetPath(o.cuePath, dir.File("VideoCD.cue")));
    ASSERT_TRUE(VcdSetPath(o.binPath, dir.File("VideoCD.bin")));
    RecordingWindow window;
    int cancel = 0;
    // A non-zero return fails the test and prints every line the builder logged.
    ASSERT_EQ(VcdBuildImage(&window, "msg_QuvoDiscBuilder", &o, &cancel), 0) << window.lines;
    const auto bin = fs::file_size(dir.File("VideoCD.bin"));
    // The bin holds raw 2352-byte sectors, so its size must be a whole number of them.
    EXPECT_EQ(bin % 2352, 0u);
    // Both MPEG tracks are in the image, so it is larger than the two files together.
    EXPECT_GT(bin, fs::file_size(sources[0]) + fs::file_size(sources[1]));
    // The label reaches the disc: the volume id of the primary volume descriptor (sector 16 of
    // the Mode 2 Form 1 track, after sync, header and subheader).
    const std::string image = ReadAll(dir.File("VideoCD.bin"));
    // All of sector 16 must lie inside the image before it is read: 17 sectors are 39984 bytes.
    ASSERT_GT(image.size(), 17u * 2352);
    // 16 * 2352 = 37632, plus 12 bytes of sync, 4 of header and 8 of subheader, gives 37656.
    const std::size_t pvd = 16 * 2352 + 24;
    // An ISO 9660 primary volume descriptor starts with type byte 1 followed by CD001.
    EXPECT_EQ(image.substr(pvd, 6), "\x01"
                                    "CD001");
    // The volume id field starts 40 bytes into the descriptor and is 32 bytes wide, padded with
    // spaces: 11 label characters plus 21 blanks. Its raw ampersand shows that the escaping was
    // undone on the way.
    EXPECT_EQ(image.substr(pvd + 40, 32), "Tom & Jerry" + std::string(21, ' '));
    const std::string cue = ReadAll(dir.File("VideoCD.cue"));
    // With two sources, a third track in the cue sheet shows there is one track besides the two
    // MPEG ones.
    EXPECT_NE(cue.find("TRACK 03"), std::string::npos) << cue;

    if (!HaveTool("cd-info")) GTEST_SKIP() << "cd-info is not installed";
    const std::string listing = dir.File("cd-info.txt");
    // The exit status is ignored; all output, errors included, goes to a file that the checks
    // below search.
    std::system(("cd-info --no-device-info --cue-file " + ShellQuote(dir.File("VideoCD.cue")) +
                 " > " + ShellQuote(listing) + " 2>&1")
                    .c_str());
    const std::string info = ReadAll(listing);
    // cd-info must report the label as written, with the ampersand as a plain character.
    EXPECT_NE(info.find("Volume     : Tom & Jerry\n"), std::string::npos) << info;
    EXPECT_NE(info.find("CD-RTOS"), std::string::npos) << info;
}

} // namespace
