// Every DVD-compliant file of the encoder corpus (tests/corpus/make_dvd_corpus.sh) through the
// real pellam-burn into the Image Recorder, the image read back by lsdvd, ffprobe and MPlayer.
#include "command_output.h"
#include "scoped_home.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef PELLAM_BURN

namespace {

namespace fs = std::filesystem;

struct CorpusRow {
    std::string file, chain, verdict, tv, aspect, audio;
};

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by))
        parts.push_back(part);
    return parts;
}

// Made once into the build folder and kept for later runs. `made` holds the maker's complaints
// when a chain could not make its file (which would leave that file out of the manifest).
std::string CorpusFolder(std::string* made = nullptr) {
    static std::string complaints;
    static const std::string folder = [] {
        std::string out = fs::absolute("dvd_corpus").string();
        auto r =
            testcmd::RunCommand("bash '" PELLAM_SOURCE_DIR "/tests/corpus/make_dvd_corpus.sh' '" +
                                    out + "' 2>&1 >/dev/null",
                                testcmd::Stderr::Dropped);
        if (r.status != 0) complaints = "exit " + std::to_string(r.status) + ": " + r.output;
        return out;
    }();
    if (made) *made = complaints;
    return folder;
}

std::vector<CorpusRow> Manifest() {
    std::vector<CorpusRow> rows;
    std::vector<std::string> lines =
        Split(testfiles::ReadAll(CorpusFolder() + "/manifest.tsv"), '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = Split(lines[i], '\t');
        if (f.size() == 6) rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return rows;
}

std::string Shell(const std::string& command) {
    return testcmd::RunCommand(command, testcmd::Stderr::Dropped).output;
}

// What ffprobe decodes: the video's frames, then for each audio stream in stream order its
// frames, or for LPCM, whose packets ffprobe counts as frames, its samples.
struct FrameCounts {
    long video = -1;
    std::vector<long> audio;
};

FrameCounts CountFrames(const std::string& path) {
    FrameCounts counts;
    for (const std::string& line :
         Split(Shell("ffprobe -v error -count_frames -show_entries "
                     "stream=index,codec_type,codec_name,nb_read_frames -of csv=p=0 '" +
                     path + "'"),
               '\n')) {
        std::vector<std::string> f = Split(line, ',');
        if (f.size() < 4) continue;
        const long frames = std::atol(f[3].c_str());
        if (f[2] == "video") counts.video = frames;
        if (f[2] != "audio") continue;
        if (f[1] != "pcm_dvd") {
            counts.audio.push_back(frames);
            continue;
        }
        long samples = 0;
        for (const std::string& n :
             Split(Shell("ffprobe -v error -select_streams " + f[0] +
                         " -show_entries frame=nb_samples -of csv=p=0 '" + path + "'"),
                   '\n'))
            samples += std::atol(n.c_str());
        counts.audio.push_back(samples);
    }
    return counts;
}

// lsdvd's "Title: 01, Length: ..." of a disc image or folder, in seconds; -1 when absent.
double TitleLength(const std::string& lsdvd, int* chapters = nullptr) {
    static const std::regex title("Title: 01, Length: (\\d+):(\\d+):([\\d.]+) Chapters: (\\d+)");
    std::smatch m;
    if (!std::regex_search(lsdvd, m, title)) return -1;
    if (chapters) *chapters = std::stoi(m[4]);
    return std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stod(m[3]);
}

// The playing time of the file as dvdauthor itself makes a disc of it: as it stands, or, when
// it has no navigation packs (ffmpeg's -f vob), copied by ffmpeg into its DVD format first.
double ReferenceLength(const std::string& source, const std::string& tv, const std::string& dir) {
    const std::string env = "VIDEO_FORMAT=" + tv + " ";
    auto author = [&](const std::string& file) {
        fs::remove_all(dir);
        Shell(env + "dvdauthor -o '" + dir + "' -t '" + file + "' && " + env + "dvdauthor -o '" +
              dir + "' -T");
        return TitleLength(Shell("lsdvd '" + dir + "'"));
    };
    double length = author(source);
    if (length > 0) return length;
    const std::string copy = dir + ".mpg";
    Shell("ffmpeg -nostdin -v error -y -i '" + source + "' -map 0:v -map 0:a -c copy -f dvd '" +
          copy + "'");
    return author(copy);
}

// lsdvd's name of each corpus audio format.
std::string LsdvdAudio(const std::string& corpusName) {
    static const std::map<std::string, std::string> names = {
        {"mp2", "mpeg1"}, {"ac3", "ac3"}, {"lpcm", "lpcm"}};
    auto it = names.find(corpusName);
    return it == names.end() ? corpusName : it->second;
}

struct DvdCorpus : ::testing::Test {
    // Per process: two runs of the suite at once (two work trees, two builds) would otherwise
    // remove each other's job folders.
    std::string root = ::testing::TempDir() + "pellam-dvd-corpus-" + std::to_string(::getpid());
    void SetUp() override { fs::remove_all(root); }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(DvdCorpus, EveryCompliantFileBecomesADiscThatDescribesItAndTheOthersAreRefused) {
    for (const char* tool : {"lsdvd", "mplayer", "isoinfo", "ffprobe", "dvdauthor", "mencoder",
                             "mpeg2enc", "gst-launch-1.0"})
        if (!testcmd::HasProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    std::vector<CorpusRow> rows = Manifest();
    std::string complaints;
    CorpusFolder(&complaints);
    ASSERT_EQ(complaints, "") << "every chain makes its file";
    ASSERT_FALSE(rows.empty()) << "no corpus in " << CorpusFolder();
    // One file's fatal failure ends only that file's checks.
    auto check = [&](const CorpusRow& row) {
        SCOPED_TRACE(row.file + " (" + row.chain + ")");
        const std::string source = CorpusFolder() + "/" + row.file;
        const std::string home = root + "/" + row.file;
        fs::create_directories(home);
        testenv::ScopedHome scopedHome(home);
        testenv::ScopedEnv config("XDG_CONFIG_HOME", (home + "/.config").c_str());
        // No TV type or aspect given: the disc takes the file's own.
        auto run = testcmd::RunCommand(std::string("'") + PELLAM_BURN + "' --mode dvd '" + source +
                                           "' </dev/null",
                                       testcmd::Stderr::Captured);
        if (row.verdict.starts_with("refuse:")) {
            // Refused as it is added, with its reason, and nothing made.
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find(row.verdict.substr(7)), std::string::npos) << run.output;
            EXPECT_FALSE(fs::exists(home + "/Pellam")) << run.output;
            return;
        }
        ASSERT_EQ(row.verdict, "accept");
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<fs::path> isos = testfiles::FilesIn(home + "/Pellam/discs", ".iso");
        ASSERT_EQ(isos.size(), 1u) << run.output;
        const std::string iso = isos[0].string();

        // What lsdvd reads from the disc's tables.
        std::string lsdvd = Shell("lsdvd -v -a '" + iso + "'");
        int chapters = 0;
        const double length = TitleLength(lsdvd, &chapters);
        ASSERT_GT(length, 0) << lsdvd;
        EXPECT_EQ(chapters, 1) << lsdvd;
        EXPECT_NE(lsdvd.find("Format: " + row.tv), std::string::npos) << lsdvd;
        const std::string aspect = row.aspect == "16:9" ? "16/9" : "4/3";
        EXPECT_NE(lsdvd.find("Aspect ratio: " + aspect), std::string::npos) << lsdvd;
        std::vector<std::string> audio = Split(row.audio, '+');
        std::vector<std::string> formats;
        static const std::regex audioLine("Audio: \\d+, Language: [^,]*, Format: (\\w+)");
        for (std::sregex_iterator i(lsdvd.begin(), lsdvd.end(), audioLine), end; i != end; ++i)
            formats.push_back((*i)[1]);
        ASSERT_EQ(formats.size(), audio.size()) << lsdvd;
        for (std::size_t a = 0; a < audio.size(); ++a)
            EXPECT_EQ(formats[a], LsdvdAudio(audio[a])) << lsdvd;

        // Every frame of the source reaches the disc's VOB.
        const std::string vob = home + "/VTS_01_1.VOB";
        Shell("isoinfo -i '" + iso + "' -x '/VIDEO_TS/VTS_01_1.VOB;1' > '" + vob + "'");
        FrameCounts in = CountFrames(source), out = CountFrames(vob);
        EXPECT_GT(in.video, 0);
        EXPECT_EQ(out.video, in.video);
        EXPECT_EQ(out.audio, in.audio);
        const double fps = row.tv == "PAL" ? 25.0 : 30000.0 / 1001.0;
        const double reference = ReferenceLength(source, row.tv, home + "/reference");
        ASSERT_GT(reference, 0);
        // lsdvd gives milliseconds.
        EXPECT_LE(std::fabs(length - reference), 1.0 / fps + 0.0015) << lsdvd;

        // MPlayer plays the title from the image.
        auto play = testcmd::RunCommand("mplayer -really-quiet -dvd-device '" + iso +
                                            "' dvd://1 -vo null -ao null -frames 25 </dev/null",
                                        testcmd::Stderr::Captured);
        EXPECT_EQ(play.status, 0) << play.output;
    };
    for (const CorpusRow& row : rows)
        check(row);
}

} // namespace

#endif
