// The VideoCD and SVCD corpus (tests/corpus/make_cd_corpus.sh) through the real pellam-burn: every
// file the standards allow goes onto a disc recorded by the Image Recorder, which readers no one
// here wrote accept and whose tracks are the source files; every other file is refused when it is
// added, with its reason.
#include "command_output.h"
#include "e2e_support.h"
#include "scoped_home.h"
#include "sector_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(PELLAM_BURN) && defined(PELLAM_CORPUS_DIR)

namespace {

namespace fs = std::filesystem;
using e2e::Bytes;
using e2e::Quote;

// Size of one pack's sector payload as Form2Payload reads it back; AsSectors pads every pack to a
// multiple of this, and the byte comparison counts sectors in these units.
constexpr std::size_t kPack = 2324;

struct CorpusFile {
    std::string file, chain;
    std::string verdict[2]; // VCD, SVCD: "accept" or "refuse:TEXT"
    std::string why[2];
};

struct Corpus {
    bool made = false;
    std::string log;
    std::vector<CorpusFile> files;
};

const Corpus& TheCorpus() {
    // Built on first use only, so the corpus script runs once per test process and both tests
    // share its result and manifest.
    static const Corpus corpus = [] {
        Corpus c;
        const e2e::ShellResult r = e2e::Shell(
            "bash " + Quote(std::string(PELLAM_SOURCE_DIR) + "/tests/corpus/make_cd_corpus.sh") +
            " " + Quote(PELLAM_CORPUS_DIR));
        // Only a zero exit counts as made; SetUp fails every test with the script's output
        // otherwise.
        c.made = r.status == 0;
        c.log = r.out;
        std::ifstream in(std::string(PELLAM_CORPUS_DIR) + "/manifest.tsv");
        std::string line;
        // The heading row is dropped so that it is never taken for a file.
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');)
                f.push_back(cell);
            // Columns are file, chain, VCD verdict, VCD reason, SVCD verdict, SVCD reason, so
            // verdict[k] and why[k] line up with kModes[k]; a row with any other number of cells
            // is skipped.
            if (f.size() == 6) c.files.push_back({f[0], f[1], {f[2], f[4]}, {f[3], f[5]}});
        }
        return c;
    }();
    return corpus;
}

std::string PathOf(const CorpusFile& f) {
    return std::string(PELLAM_CORPUS_DIR) + "/" + f.file;
}

const char* const kModes[] = {"vcd", "svcd"};

struct CdCorpus : ::testing::Test {
    // Named after the running test, so the two tests never share a home or a jobs folder.
    std::string root = ::testing::TempDir() + "cd-corpus-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::unique_ptr<testenv::ScopedUser> user;

    void SetUp() override {
        const Corpus& c = TheCorpus();
        ASSERT_TRUE(c.made) << c.log;
        ASSERT_FALSE(c.files.empty());
        user = std::make_unique<testenv::ScopedUser>(root);
    }
    void TearDown() override { user.reset(); }
    // Files follow "--", so a name starting with a dash is still a file; stdin is /dev/null so the
    // program cannot wait on input, and stderr lands in the output the tests search.
    testcmd::CommandOutput Burn(const std::string& mode,
                                const std::vector<std::string>& files) const {
        std::string line = std::string("'") + PELLAM_BURN + "' --mode " + mode +
                           " --label CORPUS --output " + Quote(root + "/jobs") + " --";
        for (const std::string& f : files)
            line += " " + Quote(f);
        return testcmd::RunCommand(line + " </dev/null", testcmd::Stderr::Captured);
    }
};

// The sectors the builder makes of a stream: each pack, with whatever follows it up to the next
// pack, padded with zeros to a whole sector.
Bytes AsSectors(const Bytes& stream) {
    // The MPEG pack start code; bytes before the first one are not part of any sector.
    static const std::uint8_t code[] = {0, 0, 1, 0xBA};
    std::vector<std::size_t> starts;
    // Each search resumes one byte past the last match, so every start code is listed once; a
    // stream without one yields no sectors.
    for (auto it = stream.begin();
         (it = std::search(it, stream.end(), code, code + 4)) != stream.end(); ++it)
        starts.push_back(static_cast<std::size_t>(it - stream.begin()));
    Bytes out;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // The last pack runs to the end of the stream.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : stream.size();
        out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                   stream.begin() + static_cast<std::ptrdiff_t>(end));
        // Earlier sectors already fill whole multiples, so only this pack's bytes are padded: a
        // 2400-byte pack plus trailer grows to 4648, two sectors, while exactly 2324 stays one.
        out.resize((out.size() + kPack - 1) / kPack * kPack, 0);
    }
    return out;
}

// ffprobe's "video,N" and "audio,N" lines, without what its decoders say about a stream that
// starts or ends mid-picture.
std::string FrameCounts(const std::string& path) {
    std::istringstream all(e2e::FfprobeFrames(path));
    std::string counts;
    for (std::string line; std::getline(all, line);)
        if (line.rfind("video,", 0) == 0 || line.rfind("audio,", 0) == 0) counts += line + "\n";
    return counts;
}

TEST_F(CdCorpus, FilesTheStandardsDoNotAllowAreRefusedWhenAddedWithTheirReason) {
    for (const CorpusFile& f : TheCorpus().files) {
        for (int k = 0; k < 2; ++k) {
            if (f.verdict[k] == "accept") continue;
            // Anything that is not "accept" must be a refusal; otherwise the manifest is malformed
            // and the test stops.
            ASSERT_EQ(f.verdict[k].rfind("refuse:", 0), 0u) << f.file << ": " << f.verdict[k];
            SCOPED_TRACE(f.file + " (" + f.chain + ") as " + kModes[k] + ": " + f.why[k]);
            // Each refused file is burned on its own, so the failure and its message belong to it
            // alone.
            const auto r = Burn(kModes[k], {PathOf(f)});
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find("pellam-burn: " + PathOf(f) + ": "), std::string::npos)
                << r.output;
            // substr(7) drops the "refuse:" prefix, leaving the reason text the output must
            // contain.
            EXPECT_NE(r.output.find(f.verdict[k].substr(7)), std::string::npos) << r.output;
            // Refused before anything was built.
            EXPECT_EQ(r.output.find("Starting..."), std::string::npos) << r.output;
        }
    }
}

TEST_F(CdCorpus, FilesTheStandardsAllowMakeDiscsThatReadersAcceptHoldingTheSources) {
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(kModes[k]);
        std::vector<const CorpusFile*> accepted;
        std::vector<std::string> paths;
        for (const CorpusFile& f : TheCorpus().files)
            if (f.verdict[k] == "accept") {
                accepted.push_back(&f);
                paths.push_back(PathOf(f));
            }
        ASSERT_FALSE(accepted.empty());
        // Cleared for each mode so the image checked is this mode's, not one left by the other.
        fs::remove_all(root + "/home/Pellam/discs");
        const auto r = Burn(kModes[k], paths);
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string discs = root + "/home/Pellam/discs";
        const std::string cue = discs + "/CORPUS-1.cue", bin = discs + "/CORPUS-1.bin";
        ASSERT_TRUE(fs::exists(cue) && fs::exists(bin)) << r.output;

        const ImageCheck sectors = CheckRawImage(bin);
        EXPECT_TRUE(sectors.ok()) << sectors.firstProblem;

        const e2e::CdInfo info = e2e::ParseCdInfo(
            e2e::Shell("cd-info --no-device-info --no-cddb --cue-file " + Quote(cue)).out);
        // cd-info names an SVCD "Super Video CD (SVCD) or Chaoji Video CD (CVD)".
        const std::string kind = k == 0 ? "Video CD" : "Super Video CD";
        EXPECT_EQ(info.xaKind.substr(0, kind.size()), kind) << info.xaKind;
        // One track per accepted file plus one before them: file t is info.tracks[t + 1] and track
        // t + 2 in the cue, so the first file is tracks[1], cue track 2.
        ASSERT_EQ(info.tracks.size(), accepted.size() + 1);

        // Run inside the discs folder, given only the cue's file name.
        const e2e::ShellResult toc = e2e::Shell("cd " + Quote(discs) + " && cdrdao show-toc " +
                                                Quote(fs::path(cue).filename().string()));
        EXPECT_EQ(toc.status, 0) << toc.out;
        EXPECT_EQ(toc.out.find("ERROR"), std::string::npos) << toc.out;

        const std::string split = root + "/split";
        fs::create_directories(split);
        const e2e::ShellResult chunks =
            e2e::Shell("cd " + Quote(split) + " && bchunk " + Quote(bin) + " " + Quote(cue) + " t");
        EXPECT_EQ(chunks.status, 0) << chunks.out;

        const Bytes image = e2e::ReadAll(bin);
        for (std::size_t t = 0; t < accepted.size(); ++t) {
            const CorpusFile& f = *accepted[t];
            SCOPED_TRACE(f.file + " (" + f.chain + ") on track " + std::to_string(t + 2));
            // The sound goes to a file that takes it at once: -ao null plays in real time.
            const e2e::ShellResult play = e2e::Shell(
                "mplayer -benchmark -noconfig all -vo null -ao pcm:fast:file=/dev/null " +
                Quote("cue://" + cue + ":" + std::to_string(t + 2)) + " </dev/null");
            EXPECT_EQ(play.status, 0) << play.out;
            // The end-of-file message shows the track played to its end rather than stopping
            // early.
            EXPECT_NE(play.out.find("Exiting... (End of file)"), std::string::npos) << play.out;

            // The packs, byte for byte, after the track's start and front margin.
            const Bytes want = AsSectors(e2e::ReadAll(PathOf(f)));
            const std::uint32_t packs = static_cast<std::uint32_t>(want.size() / kPack);
            const Bytes first(want.begin(), want.begin() + kPack);
            std::uint32_t at = info.tracks[t + 1].lsn;
            const std::uint32_t limit = at + 150;
            // The packs need not start at the track's first sector: up to 150 sectors from it are
            // searched for the first pack's payload.
            while (at < limit && e2e::Form2Payload(image, at, 1) != first)
                ++at;
            ASSERT_LT(at, limit) << "the first pack is not near the track's start";
            // From the first pack on, exactly as many sectors as the source makes are read back
            // and must match byte for byte.
            const Bytes track = e2e::Form2Payload(image, at, packs);
            EXPECT_TRUE(track == want);

            const std::string extracted = root + "/track.mpg";
            e2e::WriteAll(extracted, track);
            // The same path is rewritten for each track; its frame counts must equal the source's.
            EXPECT_EQ(FrameCounts(extracted), FrameCounts(PathOf(f)));
        }
    }
}

} // namespace

#endif
