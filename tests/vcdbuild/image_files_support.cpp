/*
 * Builds what the layout and writer tests need: MakePacks turns a list of pack specs into a
 * program stream one padded pack at a time, and the Add helpers wrap a host file in a source or
 * stream and hand it to the project. BinCue pairs two CVcdBinCue sinks, the cue sheet as sinkA and
 * the BIN data as sinkB, over one temporary folder. BinImage loads a finished BIN once and reads
 * sectors, subheaders and Form 1 data back out of it. HaveTool and RunTool are thin wrappers over
 * the testcmd helpers.
 */
#include "image_files.h"

#include "bincue_sink.h"
#include "command_output.h"
#include "mpeg_packet_parser.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>

namespace imgtest {

using namespace mpegtest;

namespace {

// Uses a 704x480 sequence header, unlike the 352x240 one of an access point. Only the Still kind
// gets the trailing 00 00 01 B7 sequence end code; HiRes is built without it.
Bytes StillPicture(bool sequenceEnd) {
    Bytes es = Concat({SequenceHeader(704, 480, 1, 4), GopHeader(), PictureHeader(1)});
    if (sequenceEnd) es = Concat({es, Bytes{0, 0, 1, 0xB7}});
    return es;
}

} // namespace

// Each spec yields exactly one pack, so the result is packs.size() packs long. Every PTS is offset
// by one second: a spec with time 0.5 gets a PTS of 1.5 s.
Bytes MakePacks(const std::vector<PackSpec>& packs, int version) {
    Bytes out;
    out.reserve(packs.size() * kMpegPackSize);
    for (const PackSpec& spec : packs) {
        // Only version 2 selects the MPEG-2 pack header; any other value gets the MPEG-1 one.
        Bytes pack = version == 2 ? PackHeaderV2() : PackHeaderV1();
        const double pts = 1.0 + spec.time;
        switch (spec.kind) {
        // A Padding spec adds no packet here, so the pack is filled entirely by PadTo below.
        case PackKind::Padding:
            break;
        case PackKind::Aps: {
            Bytes es = Concat({SequenceHeader(352, 240, 1, 4), GopHeader(), PictureHeader(1)});
            pack = Concat({pack, Pes(0xE0, version, pts, es)});
            break;
        }
        case PackKind::Audio:
        case PackKind::Audio1:
            // The audio payload is one layer II frame header followed by 64 bytes of 0x55 filler.
            pack = Concat({pack, Pes(spec.kind == PackKind::Audio ? 0xC0 : 0xC1, version, pts,
                                     Concat({AudioFrameHeader(2, 11, 0, 0), Bytes(64, 0x55)}))});
            break;
        case PackKind::Still:
            pack = Concat({pack, Pes(0xE1, version, pts, StillPicture(true))});
            break;
        case PackKind::HiRes:
            pack = Concat({pack, Pes(0xE2, version, pts, StillPicture(false))});
            break;
        case PackKind::Private: {
            // Fills the whole pack, so that no padding packet gives it a type.
            const std::size_t body = kMpegPackSize - pack.size() - 6;
            pack = Concat({pack, Packet(0xBF, Bytes(body, 0x11))});
            break;
        }
        }
        // Brings every pack up to kMpegPackSize, so each pack begins exactly at a multiple of that
        // size in the output.
        pack = PadTo(pack, kMpegPackSize);
        out.insert(out.end(), pack.begin(), pack.end());
    }
    return out;
}

// Example: ApsAt(4, {{0, 0}, {2, 0.5}}) gives Aps at time 0, then Padding, then Aps at 0.5, then
// Padding. An index at or past count throws std::out_of_range. When an index is repeated, the
// later pair wins.
std::vector<PackSpec> ApsAt(std::uint32_t count,
                            const std::vector<std::pair<std::uint32_t, double>>& aps) {
    std::vector<PackSpec> packs(count);
    for (const auto& [pack, time] : aps)
        packs.at(pack) = {PackKind::Aps, time};
    return packs;
}

void WriteFile(const std::string& path, const Bytes& data) {
    // The trunc flag replaces any earlier content, so writing a shorter file leaves no stale tail
    // behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps bytes such as CR unchanged. A file that cannot be opened reads as an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int AddSequence(CVcdObj& project, const std::string& path, const char* id) {
    auto source = std::make_unique<CVcdMpegSource>(project.log, path.c_str());
    // No third argument is given to the project here; the project's own return code is passed back
    // unchanged.
    return project.AddSequence(source, id, nullptr);
}

int AddSegment(CVcdObj& project, const std::string& path, const char* id) {
    auto source = std::make_unique<CVcdMpegSource>(project.log, path.c_str());
    return project.AddSegment(source, id);
}

int AddFile(CVcdObj& project, const std::string& isoPath, const std::string& hostPath, bool raw) {
    // The host file is opened for reading, and `raw` is passed straight to the project's AddFile.
    auto stream = std::make_unique<CVcdStream>(project.log, hostPath.c_str(), VCD_STREAM_READ);
    return project.AddFile(isoPath.c_str(), stream, raw);
}

BinCue::BinCue(CVcdLog& log, const TempDir& dir)
    : binPath(dir.File("VideoCD.bin")), cuePath(dir.File("VideoCD.cue")) {
    // Both halves are CVcdBinCue sinks, told apart only by their path. The tests write the sheet
    // through the cue sink and hand it the bin sink.
    cue = std::make_unique<CVcdBinCue>(log, cuePath.c_str());
    bin = std::make_unique<CVcdBinCue>(log, binPath.c_str());
    pair.sinkA = cue.get();
    pair.sinkB = bin.get();
}

std::ostream& operator<<(std::ostream& os, const Subheader& s) {
    char text[64];
    std::snprintf(text, sizeof text, "{file %d, channel %d, submode 0x%02x, coding 0x%02x}", s.file,
                  s.channel, s.submode, s.coding);
    return os << text;
}

BinImage::BinImage(const std::string& path) : data_(mpegtest::ReadFile(path)) {}

Subheader BinImage::Sub(std::uint32_t lsn) const {
    // Past the end of the image the default Subheader is returned, with all four fields set to -1.
    if (lsn >= sectors()) return {};
    // Bytes 16..19 of a raw Mode 2 sector form the XA subheader: file number, channel, submode and
    // coding information, in that order.
    const std::uint8_t* s = Sector(lsn) + 16;
    return {s[0], s[1], s[2], s[3]};
}

void BinImage::ExtractForm1(std::uint32_t first, std::uint32_t count,
                            const std::string& out) const {
    Bytes iso;
    // Sectors past the end of the image are skipped, so the output can hold fewer than count ×
    // 2048 bytes.
    for (std::uint32_t lsn = first; lsn < first + count && lsn < sectors(); ++lsn)
        iso.insert(iso.end(), Sector(lsn) + 24, Sector(lsn) + 24 + 2048);
    WriteFile(out, iso);
}

bool HaveTool(const char* name) {
    return testcmd::HasProgram(name);
}

std::string RunTool(const std::string& command) {
    // Standard error is captured into the same output string as standard output.
    return testcmd::RunCommand(command, testcmd::Stderr::Captured).output;
}

} // namespace imgtest
