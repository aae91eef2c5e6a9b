// End-to-end tests of the vcdbuild command: whole projects are built into images and read back
// by independent readers (cd-info, bchunk, cdrdao, MPlayer, ffprobe and the sector checker);
// bad input and cancels go through the command as a user would meet them.
#include "e2e_support.h"
#include "image_files.h"
#include "sector_check.h"
#include "support/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace e2e;
using imgtest::TempDir;

// Sectors before each MPEG track: 150 sectors are two seconds at 75 sectors per second. Plan, the
// cue checks and the MPlayer dump check all count the pregap with this value.
constexpr std::uint32_t kPregap = 150;

// Joins the fixture folder the build defines with `name`, so "vcd_ntsc.mpg" becomes
// "<fixtures>/vcd_ntsc.mpg".
std::string Fixture(const char* name) {
    return std::string(PELLAM_FIXTURES) + "/" + name;
}

// Counts the 2324-byte packs a source fills, one per Form 2 sector, with a partial pack rounded
// up. A 5000-byte file gives (5000 + 2323) / 2324 = 3.
std::uint32_t PacksOf(const std::string& path) {
    return static_cast<std::uint32_t>((std::filesystem::file_size(path) + 2323) / 2324);
}

// Counts the 2048-byte Form 1 sectors `bytes` needs, rounded up: 3000 bytes give 2 and 0 bytes
// give 0.
std::uint32_t Sectors(std::uint64_t bytes) {
    return static_cast<std::uint32_t>((bytes + 2047) / 2048);
}

// Gives `v` as zero-padded decimal of at least two digits, as in the track file names: 3 gives
// "03" and 123 keeps all three digits.
std::string Bcd(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02u", v);
    return b;
}

// Reads one packed BCD byte, as ENTRIES and the scan records store them: 0x42 gives 4 * 10 + 2 =
// 42. Nibbles above 9 are not rejected.
unsigned FromBcd(std::uint8_t b) {
    return (b >> 4) * 10u + (b & 15u);
}

// ---- what the layout must give for a project ----

struct Expected {
    bool svcd = false; // SVCD and HQVCD
    bool pbc = false;
    // Empty sectors before and after the packs of each sequence track. VCD uses 30 and 45; Plan
    // sets both to 0 for SVCD and HQVCD.
    std::uint32_t front = 30, rear = 45;
    // isoSize is the first sector after the ISO 9660 track and is never below 300. total is the
    // sector count of the whole image, which is also the lead-out.
    std::uint32_t isoSize = 0, total = 0;
    // One value per segment or per sequence, in project order: a segment's first sector, and a
    // sequence's pregap sector, track start and pack count.
    std::vector<std::uint32_t> segmentStart, seqPregap, seqStart, seqPacks;
    // Every file the ISO tree must list, keyed by its upper-case path. Plan always sets the last
    // CdFile field to -1, so the file number is checked apart.
    std::map<std::string, CdFile> files;
    // Top-level folder names only; a custom file in "DATA/X" adds "DATA".
    std::set<std::string> dirs;
    std::string InfoFile() const { return svcd ? "SVCD/INFO.SVD" : "VCD/INFO.VCD"; }
    std::string EntriesFile() const { return svcd ? "SVCD/ENTRIES.SVD" : "VCD/ENTRIES.VCD"; }
};

// The sector plan of `x`; the sizes of the files whose contents the layout does not fix (PSD,
// SEARCH.DAT, SCANDATA.DAT) are taken from what the image reports.
Expected Plan(const ProjectXml& x, const CdInfo& got) {
    // Walks the disc in the order the image must have: fixed system files, PBC files, the SVCD
    // files, the head rounded to 75 sectors, segments, extended files, custom files, then one
    // pregap and track per sequence.
    Expected e;
    // The extended LOT_X/PSD_X pair is planned only for a VCD 2.0 with playback control; SVCD,
    // HQVCD and VCD 1.1 never get it here.
    const bool vcd20 = x.cls == "vcd" && x.version == "2.0";
    e.svcd = x.cls != "vcd";
    e.pbc = !x.pbc.empty();
    if (e.svcd) e.front = e.rear = 0;
    // Returns the size cd-info lists for a path, or 0 when cd-info lacks it. A missing file then
    // takes no sectors in the plan, and the later map comparison shows the gap.
    auto reported = [&](const std::string& path) {
        auto it = got.files.find(path);
        return it == got.files.end() ? std::uint64_t{0} : it->second.size;
    };
    const std::string sys = e.svcd ? "SVCD/" : "VCD/";
    const std::string ext = e.svcd ? ".SVD" : ".VCD";
    // A second call for the same path replaces the first entry, so each path appears once in the
    // plan.
    auto file = [&](const std::string& path, std::uint32_t lsn, std::uint64_t size, bool form2) {
        e.files[path] = CdFile{lsn, size, form2, -1};
    };
    // INFO and ENTRIES sit at the fixed sectors 150 and 151, one sector each. Other checks read
    // these two sectors straight from the BIN at those positions.
    file(sys + "INFO" + ext, 150, 2048, false);
    file(sys + "ENTRIES" + ext, 151, 2048, false);
    std::uint32_t next = 152;
    if (e.pbc) {
        const std::uint64_t psd = reported(sys + "PSD" + ext);
        // LOT is 65536 bytes, which is 32 sectors, so PSD starts at 152 + 32 = 184. A 3000-byte
        // PSD then moves `next` to 184 + 2 = 186.
        file(sys + "LOT" + ext, 152, 65536, false);
        file(sys + "PSD" + ext, 184, psd, false);
        next = 184 + Sectors(psd);
    }
    if (e.svcd) {
        // TRACKS.SVD takes one sector and SEARCH.DAT follows it directly, in as many sectors as
        // its reported size needs.
        file("SVCD/TRACKS.SVD", next, 2048, false);
        const std::uint64_t search = reported("SVCD/SEARCH.DAT");
        file("SVCD/SEARCH.DAT", next + 1, search, false);
        next += 1 + Sectors(search);
    }
    // For a VCD without PBC, next is 152, so cur = (152 + 74) / 75 * 75 = 225. A `next` already on
    // a multiple of 75 stays as it is.
    std::uint32_t cur = (next + 74) / 75 * 75; // the head ends on a multiple of 75 sectors
    unsigned item = 1;
    for (const auto& s : x.segments) {
        // Each segment takes whole 150-sector units, and the ITEM number advances by the unit
        // count. A 200-pack segment gives units 2, takes 300 sectors, and the next segment is ITEM
        // number + 2.
        const std::uint32_t packs = PacksOf(s.src), units = (packs + 149) / 150;
        char name[32];
        std::snprintf(name, sizeof name, "SEGMENT/ITEM%04u.%s", item, e.svcd ? "MPG" : "DAT");
        // Even though the data are Form 2, the listed size counts 2048 bytes per sector, because
        // that is the size the comparison with cd-info expects.
        file(name, cur, std::uint64_t{packs} * 2048, true);
        e.segmentStart.push_back(cur);
        cur += units * 150;
        item += units;
    }
    if (e.svcd) {
        const std::uint64_t scan = reported("EXT/SCANDATA.DAT");
        // The size of SCANDATA.DAT comes from cd-info, like PSD and SEARCH.DAT, and it follows the
        // last segment directly.
        file("EXT/SCANDATA.DAT", cur, scan, false);
        cur += Sectors(scan);
    }
    if (vcd20 && e.pbc) {
        const std::uint64_t psdx = reported("EXT/PSD_X.VCD");
        // LOT_X sits 32 sectors ahead of PSD_X, as in the plain pair.
        file("EXT/LOT_X.VCD", cur, 65536, false);
        file("EXT/PSD_X.VCD", cur + 32, psdx, false);
        cur += 32 + Sectors(psdx);
    }
    for (const auto& f : x.files) {
        std::string path = f.folder.empty() ? f.name : f.folder + "/" + f.name;
        // ISO names are compared upper case, so a project name "readme.txt" is expected as
        // "README.TXT".
        std::transform(path.begin(), path.end(), path.begin(), ::toupper);
        const auto bytes = std::filesystem::file_size(f.src);
        // A mixed file holds raw 2336-byte blocks, so it takes bytes / 2336 sectors (a partial
        // block is dropped) and is listed at 2048 bytes per sector. Any other file is Form 1 with
        // its exact byte size. RawBlocks(2) gives 4672 bytes, so 2 sectors listed as 4096.
        const std::uint32_t n = f.mixed ? static_cast<std::uint32_t>(bytes / 2336) : Sectors(bytes);
        file(path, cur, f.mixed ? std::uint64_t{n} * 2048 : bytes, f.mixed);
        // Only the first path component becomes a folder, so nested folders in a custom file add
        // only their top level.
        if (!f.folder.empty()) e.dirs.insert(path.substr(0, path.find('/')));
        cur += n;
    }
    // The ISO track is at least 300 sectors even when the head and files end earlier.
    e.isoSize = std::max<std::uint32_t>(300, cur);
    std::uint32_t rel = 0;
    // Worked example for a VCD with isoSize 300 and a 1000-pack sequence: pregap at 300, track
    // start at 450, file at 450 of (30 + 1000 + 45) * 2048 bytes, and the next pregap at 450 +
    // 1075 = 1525.
    for (std::size_t i = 0; i < x.sequences.size(); ++i) {
        const std::uint32_t packs = PacksOf(x.sequences[i].src);
        char name[32];
        std::snprintf(name, sizeof name, e.svcd ? "MPEG2/AVSEQ%02zu.MPG" : "MPEGAV/AVSEQ%02zu.DAT",
                      i + 1);
        e.seqPregap.push_back(e.isoSize + rel);
        rel += kPregap;
        e.seqStart.push_back(e.isoSize + rel);
        e.seqPacks.push_back(packs);
        // The file starts at the track start, so its listed size includes both margins, while
        // seqPacks holds the packs alone.
        file(name, e.isoSize + rel, std::uint64_t{e.front + packs + e.rear} * 2048, true);
        // A track shorter than four seconds is padded with empty sectors to 300.
        rel += std::max<std::uint32_t>(e.front + packs + e.rear, 300);
    }
    // rel already counts each pregap and each padded track, so total is the sector count just past
    // the last track.
    e.total = e.isoSize + rel;
    // The three system folders are always expected, whatever the segments and custom files are.
    for (const char* d : {"EXT", e.svcd ? "MPEG2" : "MPEGAV", e.svcd ? "SVCD" : "VCD"})
        e.dirs.insert(d);
    // SVCD always lists SEGMENT; a VCD lists it only when it has segments.
    if (e.svcd || !x.segments.empty()) e.dirs.insert("SEGMENT");
    return e;
}

// ---- projects ----

struct DiscCase {
    // Name used in the test names and in PrintTo; it is also the cache key of Disc's built images.
    const char* name;
    // Makes the project and may write its scratch sources into the given folder first.
    std::function<ProjectXml(const TempDir&)> make;
};
// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const DiscCase& c, std::ostream* os) {
    *os << c.name;
}

// The Form 2 blocks of a raw ("mixed") custom file: subheader twice, data, EDC.
Bytes RawBlocks(int count) {
    // Each block is one raw Form 2 sector from byte 16 on, 2336 bytes, so the builder can copy it
    // into the image unchanged.
    Bytes out;
    for (int b = 0; b < count; ++b) {
        Sector s{};
        // File 1, channel 0, submode 0x20 for every block. The last block adds 0x80 to it, so its
        // submode is 0xA0.
        const std::uint8_t sub[4] = {1, 0, static_cast<std::uint8_t>(b + 1 == count ? 0xA0 : 0x20),
                                     0};
        std::copy(sub, sub + 4, s.begin() + 16);
        std::copy(sub, sub + 4, s.begin() + 20);
        // The pattern depends on the block index, so a block written to the wrong sector changes
        // the payload.
        for (int i = 0; i < 2324; ++i)
            s[24 + i] = static_cast<std::uint8_t>(i * 7 + b);
        // EDC over the subheader copies and the data, bytes 16 to 2347, is stored low byte first
        // at 2348, so the sector checker accepts the block.
        const std::uint32_t edc = ReferenceEdc(s.data() + 16, 2332);
        for (int i = 0; i < 4; ++i)
            s[2348 + i] = static_cast<std::uint8_t>(edc >> (8 * i));
        // Only bytes 16 on are kept; this is the 2336-byte block size Plan divides a mixed file
        // by.
        out.insert(out.end(), s.begin() + 16, s.end());
    }
    return out;
}

// Two VCD 1.1 sequences with no segments, custom files, entries, pauses or PBC, so Plan takes only
// the head path with no PBC files and 30/45 margins.
ProjectXml Vcd11(const TempDir&) {
    ProjectXml x;
    x.version = "1.1";
    x.sequences = {{Fixture("vcd_ntsc.mpg"), "seq-ntsc", "", {}, {}},
                   {Fixture("vcd_film.mpg"), "seq-film", "", {}, {}}};
    return x;
}

// Four lists in document order: lid-play, lid-select, lid-play2 and lid-end. LotAndPsdLinkTheLists
// expects them at list ids 1 to 4 with these links, waits and items.
const char kPbc[] = R"(<playlist id="lid-play"><next ref="lid-select"/><wait>2</wait>
<play-item ref="seg-motion"/><play-item ref="seq-ntsc"/></playlist>
<selection id="lid-select"><bsn>1</bsn><prev ref="lid-play" x1="0" y1="0" x2="100" y2="50"/>
<return ref="lid-end"/><default ref="lid-play2"/><timeout ref="lid-end"/><wait>5</wait>
<loop jump-timing="delayed">2</loop><play-item ref="seg-still"/>
<select ref="lid-play" x1="0" y1="0" x2="127" y2="127"/>
<select ref="lid-play2" x1="128" y1="0" x2="255" y2="127"/>
<select ref="lid-end" x1="0" y1="128" x2="255" y2="255"/></selection>
<playlist id="lid-play2"><return ref="lid-select"/><play-item ref="entry-ntsc-1"/>
<play-item ref="seq-pal"/></playlist>
<endlist id="lid-end"/>
)";

// Only Vcd20 sets pbc. The LOT/PSD test also requires EXT/LOT_X.VCD, so the ProjectXml class and
// version defaults left here must give a VCD 2.0.
ProjectXml Vcd20(const TempDir& dir) {
    ProjectXml x;
    // A one-still-pack, one-audio-pack segment, so the segment test sees a video submode and an
    // audio submode in one unit.
    WriteAll(dir.File("still.mpg"),
             imgtest::MakePacks({{imgtest::PackKind::Still, 0}, {imgtest::PackKind::Audio, 0}}));
    // 3000 bytes of text take two Form 1 sectors, the second one part full.
    Bytes text(3000);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<std::uint8_t>('a' + i % 26);
    WriteAll(dir.File("readme.txt"), text);
    // Two raw blocks make a mixed file of two Form 2 sectors.
    WriteAll(dir.File("mixed.dat"), RawBlocks(2));
    x.files = {{"DATA", "README.TXT", dir.File("readme.txt"), false},
               {"DATA", "MIXED.DAT", dir.File("mixed.dat"), true}};
    x.segments = {{Fixture("two_video.mpg"), "seg-motion", {}},
                  {dir.File("still.mpg"), "seg-still", {}}};
    // The first sequence has two entry points, at 0.4 and 0.8 seconds, and one pause at 0.6. The
    // second has pauses at 0.3 and 0.9. These are the times the ENTRIES and trigger checks resolve
    // against the source's own packs.
    x.sequences = {{Fixture("vcd_ntsc.mpg"),
                    "seq-ntsc",
                    "entry-ntsc-0",
                    {{"entry-ntsc-1", 0.4}, {"entry-ntsc-2", 0.8}},
                    {0.6}},
                   {Fixture("vcd_pal.mpg"), "seq-pal", "entry-pal-0", {}, {0.3, 0.9}}};
    x.pbc = kPbc;
    return x;
}

// With updateScanOffsets, the payload may differ from the source, and the track tests find this
// option in x.options to know it.
ProjectXml Svcd(bool updateScanOffsets) {
    ProjectXml x;
    x.cls = "svcd";
    x.version = "1.0";
    // This is the only project with options, and ScanOffsetsPointAtAccessPoints relies on that to
    // tell the two SVCD cases apart.
    if (updateScanOffsets) x.options = {{"update scan offsets", "true"}};
    x.sequences = {{Fixture("svcd_ntsc.mpg"), "seq-ntsc", "", {{"entry-ntsc-1", 0.5}}, {}},
                   {Fixture("svcd_pal.mpg"), "seq-pal", "", {}, {}}};
    return x;
}

// HQVCD is planned like SVCD (svcd is any class but "vcd"), with one PAL sequence.
ProjectXml Hqvcd(const TempDir&) {
    ProjectXml x;
    x.cls = "hqvcd";
    x.version = "1.0";
    x.sequences = {{Fixture("svcd_pal.mpg"), "seq-pal", "", {}, {}}};
    return x;
}

// ---- one built image with the facts the checks need ----

class Built {
  public:
    // Holds references, so the project and folder must outlive this object. Image declares both
    // before its Built member.
    Built(const ProjectXml& x, const TempDir& dir) : x_(x), dir_(dir) {}

    // Builds BIN/CUE with 2352-byte sectors into out/ and reads it with cd-info.
    void Build() {
        // Build must run before any field is read; the checks use run, bin, report, info and plan
        // as filled here.
        std::filesystem::create_directories(Out());
        const std::string text = xml();
        WriteAll(dir_.File("project.xml"), Bytes(text.begin(), text.end()));
        // The BIN path is given with -b, so every other file in out/ is something the command
        // wrote on its own.
        run = RunVcdbuild({"-x", dir_.File("project.xml"), "-c", Cue(), "-b", Bin()});
        bin = ReadAll(Bin());
        // The --iso9660 -l listing gives the file records that ParseCdInfo turns into paths,
        // sectors and sizes.
        report = Shell("cd-info --no-device-info --no-cddb --cue-file " + Quote(Cue()) +
                       " --iso9660 -l");
        info = ParseCdInfo(report.out);
        // Plan comes last because it takes the sizes of PSD, SEARCH.DAT and SCANDATA.DAT from the
        // parsed listing.
        plan = Plan(x_, info);
    }
    std::string xml() const { return x_.Render(); }
    std::string Out() const { return dir_.File("out"); }
    std::string Cue() const { return Out() + "/v.cue"; }
    std::string Bin() const { return Out() + "/v.bin"; }

    const ProjectXml& x_;
    const TempDir& dir_;
    RunResult run;
    Bytes bin;
    ShellResult report;
    CdInfo info;
    Expected plan;
};

// The readers' results on a source file, taken once for all projects that use it.
const std::string& SourceFfprobeFrames(const std::string& path) {
    // Cached for the whole process and keyed by path. References into a std::map stay valid when
    // other keys are added later, so a returned reference can be held.
    static std::map<std::string, std::string> done;
    auto it = done.find(path);
    // On a miss, the assignment stores the result and yields the stored element, which is what
    // gets returned.
    return it != done.end() ? it->second : done[path] = FfprobeFrames(path);
}

const std::vector<std::string>& SourceMplayerFrames(const std::string& path) {
    static std::map<std::string, std::vector<std::string>> done;
    // One scratch folder for all source reads, kept until the process ends.
    static TempDir scratch;
    auto it = done.find(path);
    return it != done.end() ? it->second : done[path] = MplayerFrames(path, scratch.path());
}

// One image per project, built on first use and shared by the checks of that project.
struct Image {
    // Members are built in declaration order (dir, x, built), so c.make gets a folder that exists,
    // and Built binds to fully built members before Build runs.
    explicit Image(const DiscCase& c) : x(c.make(dir)), built(x, dir) { built.Build(); }
    TempDir dir;
    ProjectXml x;
    Built built;
};

class Disc : public ::testing::TestWithParam<DiscCase> {
  protected:
    void SetUp() override {
        // An empty command path means the build gave no vcdbuild to test, so every Disc test is
        // skipped.
        if (std::string(PELLAM_VCDBUILD).empty()) GTEST_SKIP() << "no vcdbuild command";
        // Caches one image per case name for the process: the first test of a project builds it,
        // and later tests reuse its BIN, reports and plan. The scratch folders stay until exit.
        static std::map<std::string, std::unique_ptr<Image>> images;
        auto& image = images[GetParam().name];
        if (!image) image = std::make_unique<Image>(GetParam());
        img = image.get();
        // A failed build stops each test of that project here, with the command output, before any
        // check reads a missing image.
        ASSERT_EQ(built().run.exitCode, 0) << built().run.out << built().run.err;
    }
    const Built& built() const { return img->built; }
    const Expected& plan() const { return img->built.plan; }
    const Bytes& bin() const { return img->built.bin; }
    const ProjectXml& x() const { return img->x; }

    Image* img = nullptr;
    // Each test gets its own scratch folder, unlike the shared image folder.
    TempDir dir; // scratch files of one test
};

TEST_P(Disc, WritesOnlyTheNamedFilesAndValidSectors) {
    // Exactly the two named files: no leftover part file, log or extra track file in the output
    // folder.
    EXPECT_EQ(ListTree(built().Out()), (std::vector<std::string>{"v.bin", "v.cue"}));
    // The success line must carry plan().total, so the command's own count agrees with the layout.
    EXPECT_NE(built().run.out.find("finished ok, image created with " +
                                   std::to_string(plan().total) + " sectors"),
              std::string::npos)
        << built().run.out;
    EXPECT_EQ(built().run.err, "");
    // Checks the sync, header, EDC, ECC and subheader of each sector in the raw BIN; each sector
    // must also be Form 1 or Form 2.
    const ImageCheck c = CheckRawImage(built().Bin());
    EXPECT_TRUE(c.ok()) << c.firstProblem;
    EXPECT_EQ(c.sectors, plan().total);
    EXPECT_EQ(c.badSync + c.badHeader + c.badEdc + c.badEcc + c.badSubheader, 0u);
    EXPECT_EQ(c.form1 + c.form2, c.sectors);
}

TEST_P(Disc, CdInfoListsTheTracksVolumeAndEveryFile) {
    if (!Have("cd-info")) GTEST_SKIP() << "cd-info not installed";
    const CdInfo& got = built().info;
    ASSERT_EQ(built().report.status, 0) << built().report.out;
    // One data track plus one track per sequence; checks that index into tracks below rely on this
    // count.
    ASSERT_EQ(got.tracks.size(), 1 + x().sequences.size()) << built().report.out;
    EXPECT_EQ(got.tracks[0].lsn, 0u);
    for (std::size_t i = 0; i < got.tracks.size(); ++i) {
        EXPECT_EQ(got.tracks[i].number, static_cast<int>(i + 1));
        EXPECT_EQ(got.tracks[i].type, "XA") << "track " << i + 1;
        if (i > 0) {
            // Each sequence track starts after its pregap, at seqStart, not at seqPregap.
            EXPECT_EQ(got.tracks[i].lsn, plan().seqStart[i - 1]) << "track " << i + 1;
        }
    }
    // The lead-out is the plan's whole-image count and the ISO block count is isoSize, at least
    // 300.
    EXPECT_EQ(got.leadout, plan().total);
    EXPECT_EQ(got.isoBlocks, plan().isoSize);
    std::string label = got.label;
    // The label has trailing spaces, so they are cut before comparing with the volume id.
    label.erase(label.find_last_not_of(' ') + 1);
    EXPECT_EQ(label, x().volumeId);
    EXPECT_EQ(got.volume, x().volumeId);
    EXPECT_EQ(got.application, x().applicationId);
    EXPECT_EQ(got.preparer, "QUVODISCBUILDER 6.0.7.10(WIN32)");
    EXPECT_EQ(got.system, "CD-RTOS CD-BRIDGE");
    // cd-info names the disc by the id of its INFO file; it knows no HQVCD id.
    const std::string infoId(reinterpret_cast<const char*>(&bin()[150u * 2352 + 24]), 8);
    EXPECT_EQ(infoId, x().cls == "vcd" ? "VIDEO_CD" : x().cls == "svcd" ? "SUPERVCD" : "HQ-VCD  ");
    // HQVCD has no xaKind to compare, since cd-info does not know its id.
    if (x().cls != "hqvcd") {
        EXPECT_EQ(got.xaKind,
                  plan().svcd ? "Super Video CD (SVCD) or Chaoji Video CD (CVD)" : "Video CD")
            << built().report.out;
    }
    // Whole-map equality covers every path, sector, size and form at once; both listings are
    // printed on a mismatch.
    EXPECT_EQ(got.files, plan().files) << "cd-info:\n"
                                       << Describe(got.files) << "layout:\n"
                                       << Describe(plan().files);
    EXPECT_EQ(got.dirs, plan().dirs);
    // Each sequence file carries its track's number in the file number of its record.
    for (std::size_t i = 0; i < x().sequences.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name,
                      plan().svcd ? "MPEG2/AVSEQ%02zu.MPG" : "MPEGAV/AVSEQ%02zu.DAT", i + 1);
        auto it = got.files.find(name);
        ASSERT_NE(it, got.files.end()) << name;
        // VCD puts the track number in the file number (AVSEQ01 gets 1, AVSEQ02 gets 2), while
        // SVCD expects 0 in each.
        EXPECT_EQ(it->second.fileNumber, plan().svcd ? 0 : static_cast<int>(i + 1)) << name;
    }
}

// The LSN of every INDEX line of the cue sheet, by track.
std::map<int, std::vector<std::uint32_t>> CueIndexes(const std::string& cue,
                                                     std::string* fileLine) {
    // Only lines with exactly these indents are matched. An INDEX before any TRACK lands under
    // track 0, and any other layout is ignored.
    std::map<int, std::vector<std::uint32_t>> out;
    std::istringstream in(cue);
    int track = 0;
    for (std::string l; std::getline(in, l);) {
        unsigned n, m, sec, f;
        if (std::sscanf(l.c_str(), "  TRACK %u MODE2/2352", &n) == 1) track = static_cast<int>(n);
        if (std::sscanf(l.c_str(), "    INDEX %u %u:%u:%u", &n, &m, &sec, &f) == 4)
            out[track].push_back((m * 60 + sec) * 75 + f);
        // Keeps the last FILE line; a null fileLine skips this.
        if (l.rfind("FILE ", 0) == 0 && fileLine) *fileLine = l;
    }
    return out;
}

// The cue sheet gives each track its pregap, start and entry points; bchunk splits it.
TEST_P(Disc, CueSheetAndBchunkSplit) {
    const std::string cue = imgtest::ReadText(built().Cue());
    std::string fileLine;
    const auto indexes = CueIndexes(cue, &fileLine);
    // The sheet uses CRLF line ends, and getline leaves the CR, so the expected line ends in "\r".
    // The path is written as given, not made relative.
    EXPECT_EQ(fileLine, "FILE \"" + built().Bin() + "\" BINARY\r");
    ASSERT_EQ(indexes.size(), 1 + x().sequences.size()) << cue;
    // Track 1 has one index at 0: the ISO track has no pregap of its own.
    EXPECT_EQ(indexes.at(1), std::vector<std::uint32_t>{0});
    // ENTRIES user data: a 12-byte head, then 4-byte records of BCD track number and BCD MSF.
    const std::uint8_t* entries = &bin()[151u * 2352 + 24];
    std::size_t k = 0;
    for (std::size_t i = 0; i < x().sequences.size(); ++i) {
        // Each sequence track needs INDEX 0 at its pregap, INDEX 1 at its start, then one INDEX
        // per entry point, at the same sectors ENTRIES gives.
        std::vector<std::uint32_t> want = {plan().seqPregap[i], plan().seqStart[i]};
        ++k; // ENTRIES holds the track start first, then the entry points
        for (std::size_t e = 0; e < x().sequences[i].entries.size(); ++e, ++k) {
            const std::uint8_t* r = entries + 12 + 4 * k;
            // The BCD MSF is absolute, so 150 is taken off: bytes 0x00 0x06 0x15 give (0 * 60 + 6)
            // * 75 + 15 - 150 = 315.
            want.push_back((FromBcd(r[1]) * 60 + FromBcd(r[2])) * 75 + FromBcd(r[3]) - 150);
        }
        EXPECT_EQ(indexes.at(static_cast<int>(i + 2)), want) << cue;
    }

    // The cue checks above run even without bchunk; only the split needs it.
    if (!Have("bchunk")) GTEST_SKIP() << "bchunk not installed";
    const std::string split = dir.File("split");
    std::filesystem::create_directories(split);
    ShellResult r = Shell("cd " + Quote(split) + " && bchunk " + Quote(built().Bin()) + " " +
                          Quote(built().Cue()) + " t");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> names;
    // bchunk names each track "t" plus the two-digit track number plus ".iso", so the set of names
    // shows each track was split once.
    for (std::size_t i = 0; i <= x().sequences.size(); ++i)
        names.push_back("t" + Bcd(static_cast<unsigned>(i + 1)) + ".iso");
    EXPECT_EQ(ListTree(split), names);
    // bchunk writes each MODE2/2352 track as 2048-byte blocks from the track's last INDEX line
    // up to the next track's first one.
    EXPECT_EQ(std::filesystem::file_size(split + "/t01.iso"), std::uint64_t{plan().isoSize} * 2048);
    for (std::size_t i = 0; i < x().sequences.size(); ++i) {
        // A track ends at the next track's pregap; the last track ends at the end of the image.
        const std::uint32_t end =
            i + 1 < x().sequences.size() ? plan().seqPregap[i + 1] : plan().total;
        // The size runs from the last INDEX of the track, which is its last entry point or its
        // start, to the end of the track.
        EXPECT_EQ(std::filesystem::file_size(split + "/" + names[i + 1]),
                  std::uint64_t{end - indexes.at(static_cast<int>(i + 2)).back()} * 2048)
            << names[i + 1];
    }
    // The first track is a plain ISO 9660 image.
    const Bytes iso = ReadAll(split + "/t01.iso");
    // The ISO 9660 volume descriptor is at block 16, and its id "CD001" is at bytes 1 to 5.
    ASSERT_GT(iso.size(), 16u * 2048 + 6);
    EXPECT_EQ(std::string(iso.begin() + 16 * 2048 + 1, iso.begin() + 16 * 2048 + 6), "CD001");
}

// Every MPEG track read back by MPlayer from the cue sheet, and by extracting the Form 2 data,
// holds the source stream unchanged and decodes to the same pictures.
TEST_P(Disc, TracksHoldTheSourceStreams) {
    // Each reader is optional; the payload and zero checks run without either.
    const bool mplayer = Have("mplayer"), ffprobe = Have("ffprobe");
    for (std::size_t i = 0; i < x().sequences.size(); ++i) {
        SCOPED_TRACE("track " + std::to_string(i + 2));
        // The source is padded to whole packs, so a source whose size is not a multiple of 2324
        // can still match the track.
        const Bytes source = PadToPacks(ReadAll(x().sequences[i].src));
        const std::uint32_t packs = plan().seqPacks[i];
        // The packs start after the front margin, which is 30 sectors on VCD and 0 on SVCD and
        // HQVCD.
        const Bytes track = Form2Payload(bin(), plan().seqStart[i] + plan().front, packs);
        // With scan offset updates the builder rewrites the scan records, so exact equality is
        // tested only without it; ScanOffsetsPointAtAccessPoints checks the other bytes.
        const bool rewritten = std::find(x().options.begin(), x().options.end(),
                                         std::make_pair(std::string("update scan offsets"),
                                                        std::string("true"))) != x().options.end();
        if (!rewritten) {
            EXPECT_TRUE(track == source) << "payload differs from the source";
        }
        // Margins and pregap carry zero data.
        const Bytes before = Form2Payload(bin(), plan().seqPregap[i], kPregap + plan().front);
        // The rear margin and the padding of a short track up to the next track.
        const std::uint32_t packsEnd = plan().seqStart[i] + plan().front + packs;
        // trackEnd is the next pregap, or total for the last track; the padding of a short track
        // lies up to it.
        const std::uint32_t trackEnd =
            i + 1 < x().sequences.size() ? plan().seqPregap[i + 1] : plan().total;
        // No track may end less than 300 sectors after its start, so every short source fixture
        // needs padding here.
        EXPECT_GE(trackEnd - plan().seqStart[i], 300u);
        // Everything from the last pack to the track's end, rear margin and padding together, must
        // carry zero payload.
        const Bytes after = Form2Payload(bin(), packsEnd, trackEnd - packsEnd);
        EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](auto b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](auto b) { return b == 0; }));

        // The payload is written out so the readers decode the same bytes that are on the disc.
        const std::string extracted = dir.File("track" + std::to_string(i + 2) + ".mpg");
        WriteAll(extracted, track);
        if (mplayer) {
            const std::string dump = dir.File("dump.mpg");
            // MPlayer opens track i + 2 of the cue sheet itself, so it tests the sheet and the BIN
            // together, not the payload cut out above.
            Shell("mplayer -really-quiet -noconfig all -dumpstream -dumpfile " + Quote(dump) + " " +
                  Quote("cue://" + built().Cue() + ":" + std::to_string(i + 2)) + " </dev/null");
            // The read covers the whole track range from the pregap: zeros for pregap and front
            // margin, the packs, then zeros up to trackEnd, each sector as 2324 payload bytes.
            Bytes expect(std::size_t{kPregap + plan().front} * 2324, 0);
            expect.insert(expect.end(), track.begin(), track.end());
            expect.resize(expect.size() + std::size_t{trackEnd - packsEnd} * 2324, 0);
            EXPECT_TRUE(ReadAll(dump) == expect) << "MPlayer's cue:// read of the track differs";
            const auto& want = SourceMplayerFrames(x().sequences[i].src);
            // More than ten frames are required so that two empty frame lists cannot pass as
            // equal.
            EXPECT_GT(want.size(), 10u);
            EXPECT_EQ(MplayerFrames(extracted, dir.path()), want);
        }
        if (ffprobe) {
            const std::string& want = SourceFfprobeFrames(x().sequences[i].src);
            // The source must show a video frame, for the same reason: an empty probe would match
            // anything empty.
            EXPECT_NE(want.find("video,"), std::string::npos) << want;
            EXPECT_EQ(FfprobeFrames(extracted), want);
        }
    }
}

// Subheaders of the segment sectors by what each pack carries.
TEST_P(Disc, SegmentsHoldTheSourceStreams) {
    // Only Vcd20 has segments; the other projects skip.
    if (x().segments.empty()) GTEST_SKIP() << "no segments in this project";
    for (std::size_t s = 0; s < x().segments.size(); ++s) {
        SCOPED_TRACE(x().segments[s].id);
        const Bytes source = PadToPacks(ReadAll(x().segments[s].src));
        // Unlike the track test, the payload begins at the segment's first sector with no margin.
        const std::uint32_t packs = PacksOf(x().segments[s].src);
        const std::uint32_t first = plan().segmentStart[s];
        EXPECT_TRUE(Form2Payload(bin(), first, packs) == source);
        const auto facts = ReadPacks(source);
        for (std::uint32_t p = 0; p < packs; ++p) {
            // Byte 16 of the raw sector starts the subheader: file, channel, submode, coding.
            const std::uint8_t* sub = &bin()[std::size_t{first + p} * 2352 + 16];
            const PackFacts& f = facts[p];
            // Defaults for a pack with neither video nor audio. By the CD-XA submode bits, 0x40 is
            // real time, 0x20 Form 2, 0x02 video, 0x04 audio, 0x01 end of record and 0x80 end of
            // file.
            int submode = 0x60, channel = 0, coding = 0x1f;
            if (f.video[0] || f.video[1] || f.video[2]) {
                submode = 0x62;
                // The channel follows which video stream the pack carries: stream 1 gives channel
                // 2, stream 2 gives channel 3, and stream 0 gives channel 1.
                channel = f.video[1] ? 2 : f.video[2] ? 3 : 1;
                coding = f.video[1] ? 0x1f : f.video[2] ? 0x3f : 0x0f;
                // End of record is set only on a stream 1 or stream 2 video pack that also holds
                // the sequence end.
                if ((f.video[1] || f.video[2]) && f.sequenceEnd) submode |= 0x01;
            } else if (f.audio[0] || f.audio[1] || f.audio[2]) {
                submode = 0x64, channel = 1, coding = 0x7f;
            }
            // Only the last pack of the segment gets the end-of-file bit.
            if (p + 1 == packs) submode |= 0x80;
            EXPECT_EQ(sub[0], 1) << "pack " << p;
            EXPECT_EQ(sub[1], channel) << "pack " << p;
            EXPECT_EQ(sub[2], submode) << "pack " << p;
            EXPECT_EQ(sub[3], coding) << "pack " << p;
        }
        // The rest of the 150-sector unit is empty Form 2.
        for (std::uint32_t p = packs; p < (packs + 149) / 150 * 150; ++p)
            ASSERT_EQ(bin()[std::size_t{first + p} * 2352 + 18], 0x20) << "sector " << first + p;
        // The decoded frames of the segment payload must match the source's, which are cached per
        // path.
        if (Have("ffprobe")) {
            const std::string extracted = dir.File("segment.mpg");
            WriteAll(extracted, Form2Payload(bin(), first, packs));
            EXPECT_EQ(FfprobeFrames(extracted), SourceFfprobeFrames(x().segments[s].src));
        }
    }
}

// ENTRIES lists each track start and then each entry point, at the access point nearest the
// requested time; auto pauses set the trigger bit on the first pack at or after their time.
TEST_P(Disc, EntriesAndPausesPointIntoTheTracks) {
    // ENTRIES starts at byte 24 of sector 151, the fixed place Plan gives it.
    const std::uint8_t* entries = &bin()[151u * 2352 + 24];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries), 8), "ENTRYVCD");
    std::size_t expectCount = 0;
    for (const auto& s : x().sequences)
        expectCount += 1 + s.entries.size();
    // The record count is a big-endian 16-bit value at bytes 10 and 11: one per sequence start
    // plus one per entry point.
    ASSERT_EQ(std::size_t{entries[10]} << 8 | entries[11], expectCount);
    std::size_t k = 0;
    for (std::size_t i = 0; i < x().sequences.size(); ++i) {
        SCOPED_TRACE(x().sequences[i].src);
        // Checks that the record names track i + 2 and returns its sector with the 150-sector
        // offset taken off, as in the cue check.
        auto entryLsn = [&](std::size_t n) {
            const std::uint8_t* e = entries + 12 + 4 * n;
            EXPECT_EQ(FromBcd(e[0]), i + 2) << "entry " << n;
            return (FromBcd(e[1]) * 60 + FromBcd(e[2])) * 75 + FromBcd(e[3]) - 150;
        };
        EXPECT_EQ(entryLsn(k++), plan().seqStart[i]);
        const auto facts = ReadPacks(ReadAll(x().sequences[i].src));
        // minPts is the earliest PTS in the source, and entry and pause times count from it. Packs
        // without a PTS do not move it.
        double minPts = 1e9;
        for (const auto& f : facts)
            if (f.lastPts) minPts = std::min(minPts, *f.lastPts);
        for (const auto& entry : x().sequences[i].entries) {
            std::uint32_t best = 0;
            double bestDist = 1e9;
            // The entry goes to the access point whose video PTS is nearest to minPts + time. On a
            // tie the strict < keeps the earlier pack.
            for (std::uint32_t p = 0; p < facts.size(); ++p) {
                if (!facts[p].accessPoint) continue;
                const double d = std::fabs(*facts[p].videoPts - minPts - entry.time);
                if (d < bestDist) bestDist = d, best = p;
            }
            // Pack p of the source lies at seqStart + front + p, which is where the entry must
            // point.
            EXPECT_EQ(entryLsn(k++), plan().seqStart[i] + plan().front + best) << entry.id;
        }
        // Trigger bits.
        std::vector<std::uint32_t> want;
        // `pauses` is a sorted copy, so a project may list its pauses in any order.
        std::size_t next = 0;
        auto pauses = x().sequences[i].pauses;
        std::sort(pauses.begin(), pauses.end());
        // One pack takes every pause at or below its PTS. With pauses 0.3 and 0.9 and packs at
        // 0.0, 0.4 and 1.0 relative, packs 1 and 2 get the trigger bit.
        for (std::uint32_t p = 0; p < facts.size() && next < pauses.size(); ++p) {
            if (!facts[p].lastPts) continue;
            bool hit = false;
            while (next < pauses.size() && pauses[next] <= *facts[p].lastPts - minPts)
                ++next, hit = true;
            if (hit) want.push_back(p);
        }
        // Two pauses that fall before the same pack yield one pack, so the sizes differ and this
        // check fails.
        EXPECT_EQ(want.size(), pauses.size());
        std::vector<std::uint32_t> got;
        for (std::uint32_t p = 0; p < facts.size(); ++p)
            if (bin()[std::size_t{plan().seqStart[i] + plan().front + p} * 2352 + 18] & 0x10)
                got.push_back(p);
        EXPECT_EQ(got, want);
    }
}

// The list ID table points at the records of the play, selection and end lists in document
// order, and each list's links point at the records of their targets.
TEST_P(Disc, LotAndPsdLinkTheLists) {
    // Only Vcd20 has lists; the other projects skip.
    if (x().pbc.empty()) GTEST_SKIP() << "no playback control in this project";
    // Reads the user data of a file from cd-info's start sector, 2048 bytes per sector and whole
    // sectors only. It returns empty when cd-info lacks the path, which the ASSERTs below catch.
    auto file = [&](const char* path, std::size_t bytes) {
        auto it = built().info.files.find(path);
        Bytes out;
        if (it == built().info.files.end()) return out;
        for (std::uint32_t s = 0; s < Sectors(bytes); ++s) {
            const std::uint8_t* d = &bin()[std::size_t{it->second.lsn + s} * 2352 + 24];
            out.insert(out.end(), d, d + 2048);
        }
        return out;
    };
    // Both pairs must hold the same lists and links. They differ only in the selection type byte.
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "LOT_X/PSD_X" : "LOT/PSD");
        const Bytes lot = file(extended ? "EXT/LOT_X.VCD" : "VCD/LOT.VCD", 65536);
        // Only the first 8192 bytes, four sectors, are read, enough for the four records these
        // lists make.
        const Bytes psd = file(extended ? "EXT/PSD_X.VCD" : "VCD/PSD.VCD", 8192);
        ASSERT_EQ(lot.size(), 65536u);
        ASSERT_FALSE(psd.empty());
        auto be16 = [](const Bytes& b, std::size_t at) { return unsigned{b[at]} << 8 | b[at + 1]; };
        // The LOT begins with a zero word, then one 16-bit offset per list id from 1, at byte 2 *
        // lid.
        EXPECT_EQ(be16(lot, 0), 0u);
        std::vector<unsigned> offset(5);
        for (int lid = 1; lid <= 4; ++lid)
            offset[lid] = be16(lot, 2 * lid);
        // The slot after list 4 must be unused (0xFFFF), so the builder made no fifth list.
        EXPECT_EQ(be16(lot, 10), 0xFFFFu) << "only four lists";
        const std::uint8_t selType = extended ? 0x1A : 0x18;
        // Expected first byte of each record, by list id. Index 0 is unused because list ids start
        // at 1.
        const std::uint8_t types[5] = {0, 0x10, selType, 0x10, 0x1F};
        for (int lid = 1; lid <= 4; ++lid) {
            // LOT offsets count 8-byte units, so the record of a list with offset 3 starts at PSD
            // byte 24.
            ASSERT_LT(offset[lid] * 8u, psd.size()) << "lid " << lid;
            EXPECT_EQ(psd[offset[lid] * 8u], types[lid]) << "lid " << lid;
        }
        // Record starts of the first play list, the selection and the second play list, used for
        // the field checks below.
        const std::size_t play = offset[1] * 8u, sel = offset[2] * 8u, play2 = offset[3] * 8u;
        EXPECT_EQ(be16(psd, play + 2), 1u) << "list id of the first play list";
        EXPECT_EQ(psd[play + 1], 2u) << "items in the first play list";
        EXPECT_EQ(psd[play + 12], 2u) << "wait time";
        // Play items are checked by number: the first segment is 1000 and track 2 is 2, as the
        // messages name them.
        EXPECT_EQ(be16(psd, play + 14), 1000u) << "first segment";
        EXPECT_EQ(be16(psd, play + 16), 2u) << "first sequence (track 2)";
        EXPECT_EQ(psd[sel + 2], 3u) << "selections";
        EXPECT_EQ(be16(psd, sel + 4), 2u) << "list id of the selection";
        EXPECT_EQ(psd[sel + 16], 5u) << "selection wait";
        EXPECT_EQ(psd[sel + 17], 0x82u) << "loop count 2, delayed jump";
        EXPECT_EQ(be16(psd, sel + 18), 1001u) << "second segment";
        EXPECT_EQ(be16(psd, play2 + 14), 101u) << "second entry point";
        EXPECT_EQ(be16(psd, play2 + 16), 3u) << "second sequence (track 3)";
        EXPECT_EQ(be16(psd, play + 6), offset[2]) << "play list next -> selection";
        EXPECT_EQ(be16(psd, sel + 6), offset[1]) << "selection prev -> play list";
        EXPECT_EQ(be16(psd, sel + 10), offset[4]) << "selection return -> end list";
        EXPECT_EQ(be16(psd, sel + 12), offset[3]) << "selection default -> second play list";
        EXPECT_EQ(be16(psd, sel + 14), offset[4]) << "selection timeout -> end list";
        // The three select areas must point at the first play list, the second play list and the
        // end list, in document order.
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(be16(psd, sel + 20 + 2 * t), offset[t == 0   ? 1
                                                          : t == 1 ? 3
                                                                   : 4])
                << "selection target " << t;
        EXPECT_EQ(be16(psd, play2 + 8), offset[2]) << "second play list return -> selection";
    }
}

// SVCD scan information: with "update scan offsets" every record names the neighbouring
// access points of its pack; everything else in the stream stays as in the source.
TEST_P(Disc, ScanOffsetsPointAtAccessPoints) {
    // Only SVCD and HQVCD plans have scan records.
    if (!plan().svcd) GTEST_SKIP() << "no SVCD scan information";
    // Only SvcdUpdateScanOffsets sets any option, so a non-empty list is taken to mean the updates
    // are on.
    const bool update = !x().options.empty();
    for (std::size_t i = 0; i < x().sequences.size(); ++i) {
        SCOPED_TRACE(x().sequences[i].src);
        const Bytes source = PadToPacks(ReadAll(x().sequences[i].src));
        // With no front margin on SVCD, the packs start at seqStart itself.
        const Bytes track = Form2Payload(bin(), plan().seqStart[i], plan().seqPacks[i]);
        ASSERT_EQ(track.size(), source.size());
        const auto facts = ReadPacks(source);
        std::vector<std::uint32_t> aps;
        for (std::uint32_t p = 0; p < facts.size(); ++p)
            if (facts[p].accessPoint) aps.push_back(p);
        // At least two access points are needed, so each record can have some neighbour to name.
        ASSERT_GT(aps.size(), 1u);
        Bytes masked = track, maskedSource = source;
        std::size_t records = 0;
        for (std::uint32_t p = 0; p < facts.size(); ++p) {
            for (std::size_t at : facts[p].scanRecords) {
                ++records;
                // `at` is the byte offset of the record inside pack p's 2324 bytes; the four
                // 3-byte fields begin 2 bytes into it.
                const std::uint8_t* r = &track[std::size_t{p} * 2324 + at];
                if (!update) continue;
                // prev and next are the nearest access points before and after p; back is the
                // earliest before p and fwd the latest after it. With access points {0, 10, 20}
                // and p = 12, the fields are 10, 20, 0 and 20. With none before p, prev is all
                // ones and back stays p.
                std::uint32_t prev = 0xFFFFFF, next = 0xFFFFFF, back = p, fwd = p;
                for (std::uint32_t a : aps) {
                    if (a < p) {
                        prev = a;
                        if (back == p) back = a;
                    }
                    if (a > p) {
                        if (next == 0xFFFFFF) next = a;
                        fwd = a;
                    }
                }
                const std::uint32_t want[4] = {prev, next, back, fwd};
                for (int k = 0; k < 4; ++k) {
                    const std::uint8_t* f = r + 2 + 3 * k;
                    std::uint32_t got;
                    // All three bytes 0xFF stand for "none", which is 0xFFFFFF in want.
                    if (f[0] == 0xFF && f[1] == 0xFF && f[2] == 0xFF) {
                        got = 0xFFFFFF;
                    } else {
                        // Otherwise the field is a BCD minute, second and frame with the top bit
                        // set on the second and third bytes. It is decoded to a pack count as (m *
                        // 60 + s) * 75 + f.
                        EXPECT_TRUE((f[1] & 0x80) && (f[2] & 0x80)) << "pack " << p;
                        got =
                            (FromBcd(f[0]) * 60 + FromBcd(f[1] & 0x7F)) * 75 + FromBcd(f[2] & 0x7F);
                    }
                    EXPECT_EQ(got, want[k]) << "pack " << p << " field " << k;
                    // Any pack a field names inside the stream must itself be an access point.
                    if (got != 0xFFFFFF && got != p && got < facts.size()) {
                        EXPECT_TRUE(facts[got].accessPoint) << "pack " << p << " -> " << got;
                    }
                }
                // The four fields are blanked in both copies, so the next comparison sees every
                // byte outside them.
                std::fill_n(masked.begin() + static_cast<std::ptrdiff_t>(p * 2324 + at + 2), 12, 0);
                std::fill_n(maskedSource.begin() + static_cast<std::ptrdiff_t>(p * 2324 + at + 2),
                            12, 0);
            }
        }
        // More than ten records, so the checks above ran on a real stream.
        EXPECT_GT(records, 10u);
        EXPECT_TRUE(masked == maskedSource) << "bytes outside the scan records changed";
        if (update) {
            // With updates on, at least one record must differ from the source.
            EXPECT_FALSE(track == source) << "no scan record was rewritten";
        }
    }
}

// Each test is named after its case, e.g. Projects/Disc.CueSheetAndBchunkSplit/Svcd.
INSTANTIATE_TEST_SUITE_P(
    Projects, Disc,
    ::testing::Values(DiscCase{"Vcd11TwoSequences", Vcd11}, DiscCase{"Vcd20WithPbc", Vcd20},
                      DiscCase{"Svcd", [](const TempDir&) { return Svcd(false); }},
                      DiscCase{"SvcdUpdateScanOffsets", [](const TempDir&) { return Svcd(true); }},
                      DiscCase{"Hqvcd", Hqvcd}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ---- the image types of one project ----

class ImageTypes : public ::testing::Test {
  protected:
    // Builds one 2352-byte reference image per test, and each image type below is compared sector
    // by sector against it.
    void SetUp() override {
        if (std::string(PELLAM_VCDBUILD).empty()) GTEST_SKIP() << "no vcdbuild command";
        // The entry at 0.6 seconds gives track 2 a third INDEX, which the TOC and cdrdao checks
        // look for.
        x.sequences = {{Fixture("vcd_ntsc.mpg"), "seq-ntsc", "", {{"entry-1", 0.6}}, {}},
                       {Fixture("vcd_film.mpg"), "seq-film", "", {}, {}}};
        const std::string text = x.Render();
        WriteAll(dir.File("project.xml"), Bytes(text.begin(), text.end()));
        std::filesystem::create_directories(dir.File("ref"));
        ASSERT_EQ(Build({"-c", dir.File("ref/v.cue"), "-b", dir.File("ref/v.bin")}).exitCode, 0);
        ref = ReadAll(dir.File("ref/v.bin"));
        // The reference must be whole 2352-byte sectors, so total is exact.
        ASSERT_EQ(ref.size() % 2352, 0u);
        total = static_cast<std::uint32_t>(ref.size() / 2352);
        // An invalid reference would make every comparison below pointless, so it is checked
        // first.
        const ImageCheck check = CheckRawImage(dir.File("ref/v.bin"));
        ASSERT_TRUE(check.ok()) << check.firstProblem;
        // Track ranges of the reference image from its cue sheet: [pregap, start) and
        // [start, next pregap).
        const auto idx = CueIndexes(imgtest::ReadText(dir.File("ref/v.cue")), nullptr);
        // Track 1 has only INDEX 1 at 0, so its pregap and start are both 0. Other tracks take
        // INDEX 0 and INDEX 1.
        for (const auto& [track, lsns] : idx) {
            pregap.push_back(track == 1 ? 0 : lsns.at(0));
            start.push_back(track == 1 ? 0 : lsns.at(1));
        }
        // Exactly three tracks, and track 2 has pregap, start and entry, so entry is its third
        // index.
        ASSERT_EQ(start.size(), 3u);
        ASSERT_EQ(idx.at(2).size(), 3u);
        entry = idx.at(2).at(2);
        // cd-info of the reference is the file listing the TOC and NRG images must reproduce.
        refInfo = ParseCdInfo(Shell("cd-info --no-device-info --no-cddb --cue-file " +
                                    Quote(dir.File("ref/v.cue")) + " --iso9660 -l")
                                  .out);
    }
    // Prepends the project and expects success. The EXPECT does not stop the test, so the checks
    // after it still run.
    RunResult Build(std::vector<std::string> args) {
        args.insert(args.begin(), {"-x", dir.File("project.xml")});
        RunResult r = RunVcdbuild(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return r;
    }
    // A track ends at the next track's pregap; the last one ends at the image's end.
    std::uint32_t End(std::size_t track) const {
        return track + 1 < start.size() ? pregap[track + 1] : total;
    }
    // Bytes of the reference sectors [first, end), whole or from byte 16 on.
    Bytes RefSectors(std::uint32_t first, std::uint32_t end, bool from16) const {
        // With from16, each sector loses its 12 sync bytes and 4 header bytes, which is the
        // 2336-byte form the -s and NRG outputs store.
        Bytes out;
        for (std::uint32_t s = first; s < end; ++s) {
            auto at = ref.begin() + static_cast<std::ptrdiff_t>(std::size_t{s} * 2352);
            out.insert(out.end(), at + (from16 ? 16 : 0), at + 2352);
        }
        return out;
    }

    TempDir dir;
    ProjectXml x;
    Bytes ref;
    std::uint32_t total = 0;
    std::vector<std::uint32_t> pregap, start;
    std::uint32_t entry = 0; // the entry point of track 2
    CdInfo refInfo;
};

TEST_F(ImageTypes, Bin2336HoldsEverySectorFromItsSubheaderOn) {
    std::filesystem::create_directories(dir.File("s"));
    // -s asks for 2336-byte sectors: every sector from its subheader on.
    Build({"-s", "-c", dir.File("s/v.cue"), "-b", dir.File("s/v.bin")});
    EXPECT_EQ(ListTree(dir.File("s")), (std::vector<std::string>{"v.bin", "v.cue"}));
    const Bytes bin = ReadAll(dir.File("s/v.bin"));
    // Same sector count as the reference, at 2336 bytes each.
    EXPECT_EQ(bin.size(), std::size_t{total} * 2336);
    EXPECT_TRUE(bin == RefSectors(0, total, true));
    // The same cue sheet apart from the sector size and the file name.
    std::string want = imgtest::ReadText(dir.File("ref/v.cue"));
    // Every MODE2/2352 line becomes MODE2/2336, so the index times must stay exactly as in the
    // reference.
    for (std::size_t at; (at = want.find("MODE2/2352")) != std::string::npos;)
        want.replace(at, 10, "MODE2/2336");
    // Only the FILE path differs besides the mode; the first place it appears is replaced.
    want.replace(want.find(dir.File("ref/v.bin")), dir.File("ref/v.bin").size(),
                 dir.File("s/v.bin"));
    EXPECT_EQ(imgtest::ReadText(dir.File("s/v.cue")), want);
}

// A sector number as cdrdao shows it: "mm:ss:ff(     n)".
std::string CdrdaoTime(std::uint32_t lsn) {
    // Minutes, seconds and frames of the sector number, then the number in six places: 4665 gives
    // "01:02:15(  4665)".
    char b[32];
    std::snprintf(b, sizeof b, "%02u:%02u:%02u(%6u)", lsn / 4500, lsn / 75 % 60, lsn % 75, lsn);
    return b;
}

TEST_F(ImageTypes, TocImagesAreTheTracksAndPregaps) {
    // The same layout is checked for 2352-byte and 2336-byte TOC images.
    for (bool s2336 : {false, true}) {
        SCOPED_TRACE(s2336 ? "2336" : "2352");
        const std::string out = dir.File(s2336 ? "toc2336" : "toc");
        std::filesystem::create_directories(out);
        // -b gives a base name; the builder adds _NN.img and _NN_pregap.img to it.
        std::vector<std::string> args = {"-i", "tocimg", "-c", out + "/v.toc", "-b", out + "/img"};
        if (s2336) args.push_back("-s");
        Build(args);
        EXPECT_EQ(ListTree(out),
                  (std::vector<std::string>{"img_01.img", "img_02.img", "img_02_pregap.img",
                                            "img_03.img", "img_03_pregap.img", "v.toc"}));
        // The first file covers sector 0 up to track 2's pregap, since track 1 has no pregap of
        // its own.
        EXPECT_TRUE(ReadAll(out + "/img_01.img") == RefSectors(0, pregap[1], s2336));
        for (std::size_t t = 1; t < start.size(); ++t) {
            const std::string n = out + "/img_" + Bcd(static_cast<unsigned>(t + 1));
            // Each later track is split into its pregap file and its track file, and together they
            // cover the reference range with no gap.
            EXPECT_TRUE(ReadAll(n + "_pregap.img") == RefSectors(pregap[t], start[t], s2336)) << n;
            EXPECT_TRUE(ReadAll(n + ".img") == RefSectors(start[t], End(t), s2336)) << n;
        }
        const std::string toc = imgtest::ReadText(out + "/v.toc");
        // The TOC mode follows the sector size: MODE2_RAW for 2352 and MODE2_FORM_MIX for 2336.
        EXPECT_NE(toc.find(s2336 ? "TRACK MODE2_FORM_MIX" : "TRACK MODE2_RAW"), std::string::npos)
            << toc;
        if (Have("cdrdao")) {
            ShellResult r = Shell("cdrdao show-toc " + Quote(out + "/v.toc"));
            EXPECT_EQ(r.status, 0) << r.out;
            int tracks = 0;
            // Counts the lines beginning "TRACK " in cdrdao's listing.
            for (std::size_t at = 0; (at = r.out.find("\nTRACK ", at)) != std::string::npos; ++at)
                ++tracks;
            EXPECT_EQ(tracks, 3) << r.out;
            // Track starts and the entry point of track 2 at the sectors of the cue sheet.
            for (std::size_t t = 0; t < 3; ++t)
                EXPECT_NE(r.out.find("START  " + CdrdaoTime(start[t])), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("INDEX  2 " + CdrdaoTime(entry)), std::string::npos) << r.out;
        }
        // The cd-info TOC check runs only on the 2352-byte set.
        if (!s2336 && Have("cd-info")) {
            const CdInfo info = ParseCdInfo(Shell("cd-info --no-device-info --no-cddb --toc-file " +
                                                  Quote(out + "/v.toc") + " --iso9660 -l")
                                                .out);
            ASSERT_EQ(info.tracks.size(), 3u);
            for (std::size_t t = 0; t < 3; ++t)
                EXPECT_EQ(info.tracks[t].lsn, start[t]);
            EXPECT_FALSE(info.files.empty());
            EXPECT_EQ(info.files, refInfo.files) << Describe(info.files);
        }
    }
}

std::uint32_t Be32(const Bytes& b, std::size_t at) {
    (void)b.at(at + 3); // throws before a read past the end
    return support::LoadBE32(b.data() + at);
}

TEST_F(ImageTypes, NrgStoresTheTracksWithoutPregapsAndAFooter) {
    std::filesystem::create_directories(dir.File("n"));
    // An NRG is a single file given by -b; no cue sheet is named.
    RunResult r = Build({"-i", "nrg", "-b", dir.File("n/v.nrg")});
    EXPECT_NE(r.out.find("opening TAO NRG image for writing; TAO (S)VCD are _NOT_ 100% compliant!"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ListTree(dir.File("n")), std::vector<std::string>{"v.nrg"});
    const Bytes nrg = ReadAll(dir.File("n/v.nrg"));
    ASSERT_GT(nrg.size(), 8u);
    // The last 8 bytes are "NERO" and a big-endian offset of the chunk list, which is also the
    // size of the track data before it.
    ASSERT_EQ(std::string(nrg.end() - 8, nrg.end() - 4), "NERO");
    const std::uint32_t footer = Be32(nrg, nrg.size() - 4);
    Bytes data;
    // The data are the tracks back to back at 2336 bytes per sector, without any pregap.
    for (std::size_t t = 0; t < start.size(); ++t) {
        const Bytes part = RefSectors(start[t], End(t), true);
        data.insert(data.end(), part.begin(), part.end());
    }
    ASSERT_EQ(footer, data.size());
    EXPECT_TRUE(Bytes(nrg.begin(), nrg.begin() + footer) == data);
    ASSERT_EQ(std::string(nrg.begin() + footer, nrg.begin() + footer + 4), "ETNF");
    // The ETNF size is 60, three 20-byte records, one per track.
    ASSERT_EQ(Be32(nrg, footer + 4), 60u);
    std::uint32_t offset = 0;
    for (std::size_t t = 0; t < 3; ++t) {
        const std::size_t rec = footer + 8 + 20 * t;
        // A track's bytes run from its start to the next pregap, so no pregap bytes are counted.
        const std::uint32_t length = (End(t) - start[t]) * 2336;
        EXPECT_EQ(Be32(nrg, rec), offset) << "track " << t + 1;
        EXPECT_EQ(Be32(nrg, rec + 4), length) << "track " << t + 1;
        EXPECT_EQ(Be32(nrg, rec + 8), 3u);
        // The start sector of each record is its byte offset divided by 2336.
        EXPECT_EQ(Be32(nrg, rec + 12), offset / 2336);
        EXPECT_EQ(Be32(nrg, rec + 16), 0u);
        offset += length;
    }
    // The SINF chunk follows the 8-byte ETNF head and its 60 bytes.
    const std::size_t sinf = footer + 68;
    EXPECT_EQ(std::string(nrg.begin() + sinf, nrg.begin() + sinf + 4), "SINF");
    EXPECT_EQ(Be32(nrg, sinf + 4), 4u);
    EXPECT_EQ(Be32(nrg, sinf + 8), 3u);
    EXPECT_EQ(std::string(nrg.begin() + sinf + 12, nrg.begin() + sinf + 16), "END!");
    EXPECT_EQ(Be32(nrg, sinf + 16), 0u);
    // 12 bytes of SINF, 8 of END! and the final 8-byte footer, so nothing else trails the chunks.
    EXPECT_EQ(nrg.size(), sinf + 28);
    if (Have("cd-info")) {
        const CdInfo info = ParseCdInfo(Shell("cd-info --no-device-info --no-cddb --nrg-file " +
                                              Quote(dir.File("n/v.nrg")) + " --iso9660 -l")
                                            .out);
        // cd-info still finds the track starts of the reference, so the pregaps it was not given
        // are accounted for.
        ASSERT_EQ(info.tracks.size(), 3u);
        for (std::size_t t = 0; t < 3; ++t)
            EXPECT_EQ(info.tracks[t].lsn, start[t]);
        EXPECT_EQ(info.leadout, total);
        EXPECT_FALSE(info.files.empty());
        EXPECT_EQ(info.files, refInfo.files) << Describe(info.files);
    }
}

// ---- bad input through the command ----

const char kDoctype[] = "<!DOCTYPE videocd PUBLIC \"-//Orvanta//DTD VideoCD//EN\" "
                        "\"http://pellam.org/xml/videocd/1.0/videocd.dtd\">\n";

// A default project with one sequence named "seq", rendered as the text to write out.
std::string OneSequence(const std::string& src) {
    ProjectXml x;
    x.sequences = {{src, "seq", "", {}, {}}};
    return x.Render();
}

// Replaces the first match only and returns the text unchanged when `from` is absent. A case whose
// marker is missing therefore runs the plain project.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One bad run: the project to write, the setup of its paths, and the texts and files that must
// follow.
struct BadCase {
    // Output paths: "v.cue" and "v.bin" in the output folder, or one of the special setups.
    enum Output {
        // v.cue and v.bin in the output folder, nothing special.
        Plain,
        // v.bin is made a link to /dev/full, so the writes fail for lack of space.
        FullDevice,
        // The cue sheet goes into a folder that does not exist.
        CueFolderMissing,
        // The project path names no file.
        XmlMissing,
        // The project is a named pipe.
        XmlFifo,
        CueFifo,  // a pipe no one reads
        BinQuote, // names the cue sheet cannot carry
        BinLineBreak,
        // TOC images with a quote in the base name.
        TocBaseQuote,
    };
    // Output texts, setup and allowed files are optional, so most cases give only a name, a
    // project and errors.
    BadCase(const char* n, std::function<std::string()> x, std::vector<std::string> e,
            std::vector<std::string> o = {}, Output s = Plain, std::vector<std::string> a = {})
        : name(n), xml(std::move(x)), errors(std::move(e)), output(std::move(o)), setup(s),
          allowed(std::move(a)) {}
    const char* name;
    std::function<std::string()> xml; // the project document
    std::vector<std::string> errors;  // texts on standard error; %X is the project path
    std::vector<std::string> output;  // texts on standard output
    Output setup;
    std::vector<std::string> allowed; // files the output folder may hold afterwards
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// %X is replaced by the project path before the search on standard error.
const std::string kParseFailed = "**ERROR: parsing file `%X' failed\n";
const std::string kNotRegular = ", not a regular file.\n";

// Inputs that are no MPEG file at all, made once per test run.
std::string SpecialInput(const char* name) {
    // Shared by all tests that ask, under gtest's temporary folder.
    const std::string folder = ::testing::TempDir() + "vcdbuild-special-inputs";
    std::filesystem::create_directories(folder + "/folder.mpg");
    const std::string fifo = folder + "/pipe.mpg";
    // The pipe is made only when missing, so a second call does not fail on an existing name.
    if (!std::filesystem::exists(fifo)) ::mkfifo(fifo.c_str(), 0600);
    Bytes noise(64 * 2324);
    // A fixed seed gives the same noise on each call: seed = seed * 1103515245 + 12345, and the
    // top byte is kept.
    std::uint32_t seed = 17;
    for (std::uint8_t& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    WriteAll(folder + "/noise.mpg", noise);
    // Any of "folder.mpg", "pipe.mpg" or "noise.mpg"; all three are set up on each call.
    return folder + "/" + name;
}

// One sequence "seq" of a VCD 2.0 with the given lists.
std::string WithPbc(const std::string& pbc) {
    // The lists go in unchecked, so each case can name ids of the wrong kind.
    ProjectXml x;
    x.sequences = {{Fixture("vcd_ntsc.mpg"), "seq", "", {}, {}}};
    x.pbc = pbc;
    return x.Render();
}
// The last error line of any failure after parsing.
const std::string kBuildFailed = "**ERROR: building videocd failed\n";

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsWithTheBuildersMessage) {
    // Without a command path, every bad case is skipped.
    if (std::string(PELLAM_VCDBUILD).empty()) GTEST_SKIP() << "no vcdbuild command";
    const BadCase& c = GetParam();
    TempDir dir;
    const std::string out = dir.File("out");
    std::filesystem::create_directories(out);
    std::string xmlPath = dir.File("project.xml");
    const std::string text = c.xml();
    WriteAll(xmlPath, Bytes(text.begin(), text.end()));
    // The output files every case uses unless its setup changes them.
    std::string cue = out + "/v.cue", bin = out + "/v.bin";
    std::vector<std::string> extra;
    // The link is made before the run, so the builder opens /dev/full through it.
    if (c.setup == BadCase::FullDevice) std::filesystem::create_symlink("/dev/full", bin);
    if (c.setup == BadCase::CueFolderMissing) cue = out + "/missing/v.cue";
    if (c.setup == BadCase::XmlMissing) xmlPath = dir.File("missing.xml");
    if (c.setup == BadCase::XmlFifo) {
        xmlPath = dir.File("pipe.xml");
        ASSERT_EQ(::mkfifo(xmlPath.c_str(), 0600), 0);
    }
    // No one reads the pipe, so the build cannot open the cue sheet.
    if (c.setup == BadCase::CueFifo) {
        ASSERT_EQ(::mkfifo(cue.c_str(), 0600), 0);
    }
    if (c.setup == BadCase::BinQuote) bin = out + "/v\"q.bin";
    if (c.setup == BadCase::BinLineBreak) bin = out + "/v\nq.bin";
    // TOC mode: the cue path becomes the TOC file and the base name carries the quote.
    if (c.setup == BadCase::TocBaseQuote) {
        extra = {"-i", "tocimg"};
        cue = out + "/v.toc";
        bin = out + "/v\"q";
    }
    std::vector<std::string> args = {"-x", xmlPath, "-c", cue, "-b", bin};
    args.insert(args.end(), extra.begin(), extra.end());
    // The output folder is the working folder, so a stray relative write would land where the file
    // check below sees it.
    const RunResult r = RunVcdbuild(args, out);
    // The command must fail cleanly with exit code 1, not die by a signal.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    for (std::string e : c.errors) {
        // Each expected text is searched as a part of standard error, not as the whole of it.
        e = Replace(e, "%X", xmlPath);
        EXPECT_NE(r.err.find(e), std::string::npos) << e << "\nstderr:\n" << r.err;
    }
    for (const std::string& o : c.output)
        EXPECT_NE(r.out.find(o), std::string::npos) << o << "\nstdout:\n" << r.out;
    EXPECT_EQ(r.out.find("finished ok"), std::string::npos);
    // No sanitizer report and no runtime error may show, even on a failed run.
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    // Any file left in the output folder must be in the case's allowed list; most cases allow
    // none.
    for (const std::string& f : ListTree(out))
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), f), c.allowed.end())
            << "unexpected file " << f;
    // The project folder holds nothing but the project and the output folder.
    EXPECT_EQ(ListTree(dir.path()).size(),
              2u + (c.setup == BadCase::XmlFifo) + ListTree(out).size());
}

// Each test is named after its case, e.g. Command/BadInput.FailsWithTheBuildersMessage/DevZero.
INSTANTIATE_TEST_SUITE_P(
    Command, BadInput,
    ::testing::Values(
        BadCase{"NotWellFormed",
                [] { return std::string("<?xml version=\"1.0\"?>\n") + kDoctype + "<videocd"; },
                {kParseFailed}},
        BadCase{"InvalidAgainstTheDtd",
                [] {
                    // An unknown element after the volume count makes the document invalid against
                    // the DTD, though well formed.
                    return Replace(OneSequence(Fixture("vcd_ntsc.mpg")), "<info>",
                                   "<info><volume-count>1</volume-count><bogus/>");
                },
                {kParseFailed}},
        BadCase{"NoDoctype",
                [] { return Replace(OneSequence(Fixture("vcd_ntsc.mpg")), kDoctype, ""); },
                {kParseFailed}},
        BadCase{"RootNotVideocd",
                [] {
                    // Well formed and valid, but the root is an option element.
                    return std::string("<?xml version=\"1.0\"?>\n"
                                       "<!DOCTYPE option PUBLIC \"-//Orvanta//DTD VideoCD//EN\" "
                                       "\"http://pellam.org/xml/videocd/1.0/videocd.dtd\" [\n"
                                       "<!ATTLIST option xmlns CDATA #FIXED "
                                       "\"http://pellam.org/xml/videocd/1.0\">]>\n"
                                       "<option name=\"relaxed aps\" value=\"true\"/>\n");
                },
                {"**ERROR: root element not videocd...\n"}},
        BadCase{"WrongNamespace",
                [] {
                    // The DTD's fixed namespace and the root's attribute both change, so the
                    // document stays valid and only the namespace is wrong.
                    std::string x = Replace(OneSequence(Fixture("vcd_ntsc.mpg")), "videocd.dtd\">",
                                            "videocd.dtd\" [\n<!ATTLIST videocd xmlns CDATA "
                                            "#FIXED \"http://example.org/other\">]>");
                    return Replace(x, "xmlns=\"http://pellam.org/xml/videocd/1.0\"",
                                   "xmlns=\"http://example.org/other\"");
                },
                {"**ERROR: Namespace not found in document\n"}},
        BadCase{"UnknownVersion",
                [] {
                    // A version the schema does not take fails after parsing, when the tree is
                    // read.
                    return Replace(OneSequence(Fixture("vcd_ntsc.mpg")), "version=\"2.0\"",
                                   "version=\"3.0\"");
                },
                {"**ERROR: parsing tree failed\n"}},
        BadCase{"UnknownClass",
                [] {
                    return Replace(OneSequence(Fixture("vcd_ntsc.mpg")), "class=\"vcd\"",
                                   "class=\"dvd\"");
                },
                {"**ERROR: parsing tree failed\n"}},
        BadCase{"MissingXml",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"**ERROR: error while parsing file `%X': No such file or directory\n"},
                {},
                BadCase::XmlMissing},
        BadCase{"MissingMpeg",
                [] { return OneSequence("/nonexistent/movie.mpg"); },
                {"`/nonexistent/movie.mpg': No such file or directory", kBuildFailed}},
        BadCase{"NotAProgramStream",
                [] { return OneSequence(Fixture("not_mpeg.bin")); },
                {"**ERROR: input mpeg stream has been deemed invalid -- aborting\n", kBuildFailed}},
        BadCase{"ElementaryVideo",
                [] { return OneSequence(Fixture("elementary.m1v")); },
                {"**ERROR: input mpeg stream has been deemed invalid -- aborting\n", kBuildFailed},
                {"...this looks like a elementary video stream but a multiplexed program stream "
                 "was required."}},
        BadCase{"FullDevice",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"**ERROR: fwrite (): No space left on device\n", kBuildFailed},
                {"finished with ERRORS\n"},
                BadCase::FullDevice,
                {"v.bin"}},
        BadCase{"CueFolderMissing",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"could not open output stream <", "/missing/v.cue>", kBuildFailed},
                {"finished with ERRORS\n"},
                BadCase::CueFolderMissing},
        // Sources that hold no picture at all.
        BadCase{"EmptyMpeg",
                [] { return OneSequence(Fixture("empty.mpg")); },
                {"**ERROR: mpeg is empty?\n", kBuildFailed}},
        BadCase{"NoPackInTheMpeg",
                [] { return OneSequence(Fixture("zeros.mpg")); },
                {"**ERROR: input mpeg stream holds no MPEG pack -- aborting\n", kBuildFailed}},
        BadCase{"RandomBytes",
                [] { return OneSequence(SpecialInput("noise.mpg")); },
                {"**ERROR: input mpeg stream ", kBuildFailed}},
        BadCase{"DevZero",
                [] { return OneSequence("/dev/zero"); },
                {"/dev/zero: The file is a character device" + kNotRegular, kBuildFailed}},
        BadCase{"DevNull",
                [] { return OneSequence("/dev/null"); },
                {"/dev/null: The file is a character device" + kNotRegular, kBuildFailed}},
        BadCase{"FifoSource",
                [] { return OneSequence(SpecialInput("pipe.mpg")); },
                {"pipe.mpg: The file is a named pipe (FIFO)" + kNotRegular, kBuildFailed}},
        BadCase{"FolderSource",
                [] { return OneSequence(SpecialInput("folder.mpg")); },
                {"folder.mpg: The file is a folder" + kNotRegular, kBuildFailed}},
        BadCase{"FifoProject",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"**ERROR: %X: The file is a named pipe (FIFO)" + kNotRegular},
                {},
                BadCase::XmlFifo},
        BadCase{"CueIsAPipeNoOneReads",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"could not open output stream <", "/v.cue>", kBuildFailed},
                {},
                BadCase::CueFifo,
                {"v.cue"}},
        // Lists that name what the project lacks. The document's ids exist (the DTD sees to
        // that), but of the wrong kind: a list where a play item belongs, and the other way.
        BadCase{"PlayListNamesAMissingItem",
                [] {
                    // lid-a exists, but as a list, where the second play item needs an item.
                    return WithPbc("<playlist id=\"lid-a\"><play-item ref=\"seq\"/>"
                                   "<play-item ref=\"lid-a\"/></playlist>\n");
                },
                {"**ERROR: PSD: referenced play item 'lid-a' not found\n", kBuildFailed}},
        BadCase{"SelectionNamesAMissingList",
                [] {
                    // seq exists, but as an item, where a select needs a list.
                    return WithPbc("<playlist id=\"lid-a\"><play-item ref=\"seq\"/></playlist>\n"
                                   "<selection id=\"lid-s\"><bsn>1</bsn><play-item ref=\"seq\"/>"
                                   "<select ref=\"lid-a\"/><select ref=\"seq\"/>"
                                   "</selection>\n");
                },
                {"**ERROR: PSD: referenced PSD 'seq' not found\n", kBuildFailed}},
        // An error in a list that does not stop the writing still fails the build, and the
        // image written is not kept.
        BadCase{"SelectionWithBadBsn",
                [] {
                    // The list is written despite the BSN error, so the build fails after writing,
                    // and no image may stay in the output folder.
                    return WithPbc("<playlist id=\"lid-a\"><play-item ref=\"seq\"/></playlist>\n"
                                   "<selection id=\"lid-s\"><bsn>0</bsn><play-item ref=\"seq\"/>"
                                   "<select ref=\"lid-a\"/></selection>\n");
                },
                {"**ERROR: selection 'lid-s': BSN (0) not in range [1..99]\n", kBuildFailed},
                {"finished with ERRORS\n"}},
        // Limits of the files and fields the image is described by.
        BadCase{"PlayListOf256Items",
                [] {
                    // 256 items, one more than a list holds.
                    std::string items;
                    for (int i = 0; i < 256; ++i)
                        items += "<play-item ref=\"seq\"/>";
                    return WithPbc("<playlist id=\"lid-a\">" + items + "</playlist>\n");
                },
                {"**ERROR: PSD: play list 'lid-a' has 256 items, but a list holds at most 255\n",
                 kBuildFailed}},
        BadCase{"MoreEntriesThanCueIndexes",
                [] {
                    // INDEX numbers run 0 to 99. Pregap and start take 0 and 1, leaving 98 for
                    // entries, and 99 entries (at 0, 0.01, ... 0.98 seconds) are one too many.
                    ProjectXml x;
                    x.sequences = {{Fixture("vcd_ntsc.mpg"), "seq", "", {}, {}}};
                    for (int i = 0; i < 99; ++i)
                        x.sequences[0].entries.push_back({"e" + std::to_string(i), 0.01 * i});
                    return x.Render();
                },
                {"**ERROR: cue sheet: track 2 has more entry points than INDEX numbers (at most "
                 "98)\n",
                 kBuildFailed},
                {"finished with ERRORS\n"}},
        // Image names the cue sheet or the TOC cannot write.
        BadCase{"BinNameWithAQuote",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"**ERROR: the cue sheet cannot name the image file `", "v\"q.bin"},
                {},
                BadCase::BinQuote},
        BadCase{"BinNameWithALineBreak",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"**ERROR: the cue sheet cannot name the image file `"},
                {},
                BadCase::BinLineBreak},
        BadCase{"TocImageBaseWithAQuote",
                [] { return OneSequence(Fixture("vcd_ntsc.mpg")); },
                {"**ERROR: the TOC file cannot name the image file `", "v\"q"},
                {},
                BadCase::TocBaseQuote}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Usage, BadArgumentsGiveExitCode2AndWriteNothing) {
    // Usage errors need no image, but still the command.
    if (std::string(PELLAM_VCDBUILD).empty()) GTEST_SKIP() << "no vcdbuild command";
    TempDir dir;
    const std::string xml = dir.File("project.xml");
    const std::string text = OneSequence(Fixture("vcd_ntsc.mpg"));
    WriteAll(xml, Bytes(text.begin(), text.end()));
    // No arguments, -x with no value, an unknown image type, an unknown option, a stray argument,
    // and -c with no value.
    const std::vector<std::vector<std::string>> cases = {{},
                                                         {"-x"},
                                                         {"-x", xml, "-i", "iso"},
                                                         {"-x", xml, "-z"},
                                                         {"-x", xml, "stray"},
                                                         {"-x", xml, "-c"}};
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        // Run in the project folder, so any output the command wrote would appear beside
        // project.xml.
        const RunResult r = RunVcdbuild(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_NE(r.err.find("Try 'vcdbuild -h' for more information."), std::string::npos)
            << r.err;
        // Nothing but the project may exist after any of these runs.
        EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"project.xml"});
    }
}

TEST(Usage, HelpAndVersionInTheUsualLayout) {
    if (std::string(PELLAM_VCDBUILD).empty()) GTEST_SKIP() << "no vcdbuild command";
    // Each help spelling must print the same usage on standard output with exit 0.
    for (const char* option : {"--help", "-h", "/?"}) {
        SCOPED_TRACE(option);
        const RunResult r = RunVcdbuild({option});
        EXPECT_EQ(r.exitCode, 0);
        // rfind with start 0 tests for a prefix: the output must begin with the usage line.
        EXPECT_EQ(r.out.rfind("Usage: vcdbuild -x PROJECT [OPTION]...\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\nExit status:\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const RunResult v = RunVcdbuild({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    // The version text must begin the output.
    EXPECT_EQ(v.out.rfind("vcdbuild (Pellam) ", 0), 0u) << v.out;
    // With --gui the builder's own version line stays, for the programs that read it.
    const RunResult gui = RunVcdbuild({"-V", "-g"});
    // -V with -g keeps the builder's own version element on standard output.
    EXPECT_EQ(gui.exitCode, 0);
    EXPECT_NE(gui.out.find("<version program=\"QuvoDiscBuild\""), std::string::npos) << gui.out;
}

// ---- cancel through SIGINT ----

class Cancel : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every cancel test needs the command.
        if (std::string(PELLAM_VCDBUILD).empty()) GTEST_SKIP() << "no vcdbuild command";
        // Enough tracks that the build is still running well after the first progress line.
        for (int i = 0; i < 30; ++i)
            x.sequences.push_back(
                {Fixture(i % 2 ? "vcd_film.mpg" : "vcd_ntsc.mpg"), "seq-" + Bcd(i), "", {}, {}});
        // Thirty sequences, alternating two fixtures, with ids "seq-00" to "seq-29".
        const std::string text = x.Render();
        WriteAll(dir.File("project.xml"), Bytes(text.begin(), text.end()));
        std::filesystem::create_directories(dir.File("out"));
    }
    // Runs with -p so progress lines appear, and stops the build at the first output containing
    // `marker`.
    RunResult Interrupt(const std::string& marker) {
        bool seen = false;
        RunResult r =
            RunVcdbuildAndInterrupt({"-x", dir.File("project.xml"), "-c", dir.File("out/v.cue"),
                                     "-b", dir.File("out/v.bin"), "-p"},
                                    marker, &seen);
        // seen must come back true, so the stop happened after the marker and not before.
        EXPECT_TRUE(seen) << r.out;
        EXPECT_EQ(r.signal, 0);
        // A cancel ends with exit code 3, distinct from the 1 of a failed build and the 2 of bad
        // arguments.
        EXPECT_EQ(r.exitCode, 3) << r.out << r.err; // stopped

        EXPECT_NE(r.err.find("**ERROR: building videocd failed\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("finished ok"), std::string::npos);
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        return r;
    }
    TempDir dir;
    ProjectXml x;
};

TEST_F(Cancel, DuringTheWriteLeavesThePreviousImageAsItWas) {
    // Old files with known bytes, so the test can tell whether the cancelled build replaced them.
    WriteAll(dir.File("out/v.cue"), Bytes{'o', 'l', 'd'});
    WriteAll(dir.File("out/v.bin"), Bytes(2352, 0x5A));
    // "#write[2/" is in the progress output once writing is under way.
    const RunResult r = Interrupt("#write[2/");
    EXPECT_NE(r.out.find("   INFO: finished with ERRORS, due to user's request to cancel.\n"),
              std::string::npos)
        << r.out;
    // No other file may remain in the output folder after the cancel.
    EXPECT_EQ(ListTree(dir.File("out")), (std::vector<std::string>{"v.bin", "v.cue"}));
    EXPECT_TRUE(ReadAll(dir.File("out/v.cue")) == (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(ReadAll(dir.File("out/v.bin")) == Bytes(2352, 0x5A));
}

// SIGKILL gives the builder no chance to clean up, unlike SIGINT.
TEST_F(Cancel, AKilledBuildLeavesThePreviousImageAndTheNextBuildTidiesUp) {
    WriteAll(dir.File("out/v.cue"), Bytes{'o', 'l', 'd'});
    WriteAll(dir.File("out/v.bin"), Bytes(2352, 0x5A));
    const std::vector<std::string> args = {
        "-x", dir.File("project.xml"), "-c", dir.File("out/v.cue"),
        "-b", dir.File("out/v.bin"),   "-p"};
    bool seen = false;
    // SIGKILL is passed as the signal instead of the default one Interrupt uses.
    const RunResult killed = RunVcdbuildAndInterrupt(args, "#write[2/", &seen, SIGKILL);
    ASSERT_TRUE(seen) << killed.out;
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_TRUE(ReadAll(dir.File("out/v.cue")) == (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(ReadAll(dir.File("out/v.bin")) == Bytes(2352, 0x5A));
    // What it left has names no reader takes for an image.
    for (const std::string& f : ListTree(dir.File("out"))) {
        // Any leftover besides the old pair must carry the part-file prefix.
        if (f != "v.bin" && f != "v.cue") {
            EXPECT_EQ(f.rfind(".pellam-part-", 0), 0u) << f;
        }
    }

    // The next full build must succeed over the leftovers and end with the pair alone.
    const RunResult next = RunVcdbuild(args);
    ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
    EXPECT_EQ(ListTree(dir.File("out")), (std::vector<std::string>{"v.bin", "v.cue"}));
    // The new BIN must also be a valid image, not the old bytes or a partial write.
    const ImageCheck c = CheckRawImage(dir.File("out/v.bin"));
    EXPECT_TRUE(c.ok()) << c.firstProblem;
}

TEST_F(Cancel, DuringTheScanStopsBeforeAnyOutput) {
    // "#scan[" shows during the scan of the first sequence, before any writing.
    const RunResult r = Interrupt("#scan[");
    // The scan of the first sequence was cut short: no other sequence was scanned.
    EXPECT_EQ(r.out.find("scanning sequence #1,"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("added sequence #00"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("#write["), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("finished with ERRORS"), std::string::npos) << r.out;
    // A cancel during the scan leaves the output folder empty.
    EXPECT_TRUE(ListTree(dir.File("out")).empty());
}

// ---- outputs ----

namespace {

// Two one-track projects that give images of different lengths.
class Outputs : public ::testing::Test {
  protected:
    // a.xml has one track from a copied source, and b.xml has two, so their images differ in
    // length.
    void SetUp() override {
        if (std::string(PELLAM_VCDBUILD).empty()) GTEST_SKIP() << "no vcdbuild command";
        std::filesystem::create_directories(dir.File("out"));
        // A private copy of the source, so links to it cannot touch the fixtures.
        std::filesystem::copy_file(Fixture("vcd_ntsc.mpg"), dir.File("movie.mpg"));
        Project("a.xml", {dir.File("movie.mpg")});
        Project("b.xml", {Fixture("vcd_pal.mpg"), Fixture("vcd_film.mpg")});
    }
    // Sequence ids are "seq-0", "seq-1" and so on, in the given order.
    void Project(const std::string& name, const std::vector<std::string>& sources) {
        ProjectXml x;
        for (std::size_t i = 0; i < sources.size(); ++i)
            x.sequences.push_back({sources[i], "seq-" + std::to_string(i), "", {}, {}});
        const std::string text = x.Render();
        WriteAll(dir.File(name), Bytes(text.begin(), text.end()));
    }
    TempDir dir;
};

} // namespace

TEST_F(Outputs, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    const Bytes movie = ReadAll(dir.File("movie.mpg"));
    struct Case {
        const char* name;
        std::vector<std::string> extra; // options after -x
        const char* input;              // an input of the project
        const char* output;             // the image file made a link of it
        bool hardLink;
    };
    // Each case makes an output path a link to an input: a symbolic link for the BIN, a hard link
    // for the cue sheet, a symbolic link for a TOC track file, and a symbolic link for the NRG to
    // the project itself.
    const std::vector<Case> cases = {
        {"BinIsALinkToTheSource",
         {"-c", "out/v.cue", "-b", "out/v.bin"},
         "movie.mpg",
         "out/v.bin",
         false},
        {"CueIsAHardLinkOfTheSource",
         {"-c", "out/v.cue", "-b", "out/v.bin"},
         "movie.mpg",
         "out/v.cue",
         true},
        {"TocTrackImageIsTheSource",
         {"-i", "tocimg", "-c", "out/v.toc", "-b", "out/img"},
         "movie.mpg",
         "out/img_02.img",
         false},
        {"NrgIsTheProject", {"-i", "nrg", "-b", "out/p.nrg"}, "a.xml", "out/p.nrg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for each case, so an earlier link cannot affect the next one.
        std::filesystem::remove_all(dir.File("out"));
        std::filesystem::create_directories(dir.File("out"));
        if (c.hardLink)
            std::filesystem::create_hard_link(dir.File(c.input), dir.File(c.output));
        else
            std::filesystem::create_symlink(dir.File(c.input), dir.File(c.output));
        const std::vector<std::string> before = ListTree(dir.File("out"));
        const Bytes project = ReadAll(dir.File("a.xml"));
        std::vector<std::string> args = {"-x", dir.File("a.xml")};
        for (const std::string& a : c.extra)
            args.push_back(a.rfind("out/", 0) == 0 ? dir.File(a) : a);
        const RunResult r = RunVcdbuild(args, dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(
            r.err.find("**ERROR: the image file `" + dir.File(c.output) + "' is the input file `"),
            std::string::npos)
            << r.err;
        // Neither input may change, whichever output named it.
        EXPECT_TRUE(ReadAll(dir.File("movie.mpg")) == movie);
        EXPECT_TRUE(ReadAll(dir.File("a.xml")) == project);
        // The refused build must not add, remove or replace anything in the output folder.
        EXPECT_EQ(ListTree(dir.File("out")), before);
    }
}

TEST_F(Outputs, AReadOnlyImageFileIsNotReplaced) {
    WriteAll(dir.File("out/v.bin"), Bytes{'k', 'e', 'e', 'p'});
    // Read-only for owner and group, so the builder must detect it and refuse.
    std::filesystem::permissions(dir.File("out/v.bin"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read);
    const RunResult r = RunVcdbuild(
        {"-x", dir.File("a.xml"), "-c", dir.File("out/v.cue"), "-b", dir.File("out/v.bin")});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("**ERROR: file `" + dir.File("out/v.bin") +
                         "' is read-only -- it is not replaced\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(ReadAll(dir.File("out/v.bin")) == (Bytes{'k', 'e', 'e', 'p'}));
    // No cue sheet is left either, even though only the BIN was read-only.
    EXPECT_EQ(ListTree(dir.File("out")), std::vector<std::string>{"v.bin"});
}

TEST_F(Outputs, ATocBaseEndingInTocNamesTheTrackFilesAsGiven) {
    // A base ending in ".img" still gets "_NN.img" added, so track files keep the full base name.
    const RunResult r = RunVcdbuild({"-x", dir.File("a.xml"), "-i", "tocimg", "-c",
                                     dir.File("out/v.toc"), "-b", dir.File("out/my.toc.img")});
    // One sequence gives tracks 1 and 2 and one pregap file.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ListTree(dir.File("out")),
              (std::vector<std::string>{"my.toc.img_01.img", "my.toc.img_02.img",
                                        "my.toc.img_02_pregap.img", "v.toc"}));
    if (Have("cdrdao")) {
        const ShellResult toc = Shell("cdrdao show-toc " + Quote(dir.File("out/v.toc")));
        EXPECT_EQ(toc.status, 0) << toc.out;
    }
}

TEST_F(Outputs, TwoBuildsIntoTheSameNamesEndWithOneCoherentPair) {
    std::filesystem::create_directories(dir.File("ref"));
    // Each project's cue sheet text is the key, and its value is that project's BIN size.
    std::map<std::string, std::uintmax_t> binSize; // by the cue sheet's text
    for (const char* p : {"a", "b"}) {
        const std::string cue = dir.File(std::string("ref/") + p + ".cue");
        const RunResult r = RunVcdbuild(
            {"-x", dir.File(std::string(p) + ".xml"), "-c", cue, "-b", dir.File("out/v.bin")});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // Each project is first built alone, so each cue text is tied to the BIN size it produces.
        binSize[imgtest::ReadText(cue)] = std::filesystem::file_size(dir.File("out/v.bin"));
    }
    // Two different texts, or a mixed pair could not be told apart.
    ASSERT_EQ(binSize.size(), 2u);
    for (int round = 0; round < 3; ++round) {
        RunResult a, b;
        // Both builds write the same two names at the same time.
        std::thread other([&] {
            a = RunVcdbuild({"-x", dir.File("a.xml"), "-c", dir.File("out/v.cue"), "-b",
                             dir.File("out/v.bin")});
        });
        b = RunVcdbuild(
            {"-x", dir.File("b.xml"), "-c", dir.File("out/v.cue"), "-b", dir.File("out/v.bin")});
        other.join();
        EXPECT_EQ(a.exitCode, 0) << a.out << a.err;
        EXPECT_EQ(b.exitCode, 0) << b.out << b.err;
        EXPECT_EQ(ListTree(dir.File("out")), (std::vector<std::string>{"v.bin", "v.cue"}));
        // The final cue sheet must be one of the two known texts, and the BIN size must be the one
        // that text's project gives.
        const auto it = binSize.find(imgtest::ReadText(dir.File("out/v.cue")));
        ASSERT_NE(it, binSize.end());
        EXPECT_EQ(std::filesystem::file_size(dir.File("out/v.bin")), it->second);
    }
}

// cdrdao refuses tracks shorter than four seconds in its check of the sheet, before it looks
// for the device.
TEST_F(Outputs, ShortTracksPassTheBurnersCheck) {
    // Without cdrdao there is nothing to check.
    if (!Have("cdrdao")) GTEST_SKIP() << "no cdrdao";
    for (const char* cls : {"vcd", "svcd"}) {
        SCOPED_TRACE(cls);
        ProjectXml x;
        x.cls = cls;
        // VCD 2.0 and SVCD 1.0, each with two short sources.
        x.version = std::string(cls) == "vcd" ? "2.0" : "1.0";
        x.sequences = {
            {Fixture(x.cls == "vcd" ? "vcd_ntsc.mpg" : "svcd_ntsc.mpg"), "a", "", {}, {}},
            {Fixture(x.cls == "vcd" ? "vcd_film.mpg" : "svcd_pal.mpg"), "b", "", {}, {}}};
        const std::string text = x.Render();
        WriteAll(dir.File("short.xml"), Bytes(text.begin(), text.end()));
        const std::string cue = dir.File(std::string("out/") + cls + ".cue");
        // Only the cue sheet path is given.
        const RunResult r = RunVcdbuild({"-x", dir.File("short.xml"), "-c", cue});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // The drive does not exist, so the write fails; the failure must be at the device, after
        // the sheet passed.
        const ShellResult burn =
            Shell("cdrdao write --simulate --device /dev/pellam-no-such-drive " + Quote(cue) +
                  " </dev/null");
        EXPECT_NE(burn.status, 0);
        // Neither the short-track refusal nor an inconsistency may appear, so padding to 300
        // sectors satisfies the check.
        EXPECT_EQ(burn.out.find("shorter than 4 seconds"), std::string::npos) << burn.out;
        EXPECT_EQ(burn.out.find("is inconsistent"), std::string::npos) << burn.out;
        EXPECT_NE(burn.out.find("Cannot setup device /dev/pellam-no-such-drive."),
                  std::string::npos)
            << burn.out;
    }
}
