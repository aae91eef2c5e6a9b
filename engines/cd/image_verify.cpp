/*
 * Compares a recorded copy, or a disc read back, with the BIN files it was made from, 256 raw
 * sectors at a time, and reports the first difference as a track and a sector. ChainReader turns
 * each list of files into one byte stream, so the image and the copy may be split into files
 * differently. VerifyImageCopy finds where each track starts in that stream from the sizes of the
 * source files, and TrackOf names the track that holds a differing sector. The abort flag is read
 * before each block, so a stop takes effect within one block.
 */
#include "engines/cd/image_verify.h"

#include "support/regular_file.h"
#include "support/string_format.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace engines {

const char kVerifyMatchLine[] = "Verify: the disc matches the image.";

namespace {

// Sectors compared per read: large enough to read fast, small enough to see an abort soon.
constexpr std::size_t kSectorsPerStep = 256;

// Several files read as one stream.
class ChainReader {
  public:
    // Only keeps the paths; no file is opened until the first Read.
    explicit ChainReader(const std::vector<std::string>& paths) : paths_(paths) {}
    // Fills up to `size` bytes; fewer only at the end of the last file. False on a read error,
    // with the reason in Error().
    bool Read(char* data, std::size_t size, std::size_t& got) {
        got = 0;
        while (got < size) {
            if (!in_.is_open()) {
                // Every file is used up: true with `got` possibly below `size`, which is how the
                // caller learns that the stream has ended.
                if (next_ == paths_.size()) return true;
                current_ = paths_[next_++];
                in_.open(current_, std::ios::binary);
                if (!in_) {
                    // errno of the failed open gives the reason, so a missing file ends the
                    // comparison here.
                    error_ = current_ + ": " + std::strerror(errno);
                    return false;
                }
            }
            // Asks only for what is still missing, so one call can span two files: with 2352 bytes
            // left in the first and 4704 asked, it reads 2352, closes the file at eof and takes
            // the other 2352 from the next.
            in_.read(data + got, static_cast<std::streamsize>(size - got));
            got += static_cast<std::size_t>(in_.gcount());
            if (in_.bad()) {
                error_ = current_ + ": read error";
                return false;
            }
            // open clears the stream's state when it succeeds, so the eof of this file does not
            // carry over to the next one.
            if (in_.eof()) in_.close();
        }
        return true;
    }
    const std::string& Error() const { return error_; }

  private:
    std::vector<std::string> paths_;
    // Index of the next path to open.
    std::size_t next_ = 0;
    std::ifstream in_;
    // Kept only to name the file in error texts.
    std::string current_;
    std::string error_;
};

// The track holding an absolute sector of the image: the last one starting at or before it.
int TrackOf(const std::vector<std::pair<std::uint64_t, int>>& starts, std::uint64_t sector) {
    // With no starts, any sector counts as track 1. Later entries overwrite earlier ones: starts
    // {(0,1),(150,2),(900,3)} and sector 500 give track 2.
    int track = starts.empty() ? 1 : starts.front().second;
    for (const auto& [start, number] : starts)
        if (start <= sector) track = number;
    return track;
}

} // namespace

ImageVerifyResult VerifyImageCopy(const CueSheet& sheet, const std::vector<std::string>& sources,
                                  const std::vector<std::string>& copies,
                                  const std::atomic<bool>& abort) {
    // Where each file, and so each track, starts in the stream.
    std::vector<std::uint64_t> fileStart;
    // A source whose size cannot be read counts as 0 bytes.
    std::uint64_t total = 0;
    for (const std::string& source : sources) {
        // Each file's first sector in the joined stream: files of 2352000 and 1176000 bytes start
        // at sectors 0 and 1000.
        fileStart.push_back(total / kCdRawSectorSize);
        total += support::RegularFileSize(source).value_or(0);
    }
    std::vector<std::pair<std::uint64_t, int>> starts;
    // t.sector is relative to its own file; a track whose file index is out of range is left out.
    for (const CueTrack& t : sheet.tracks)
        if (t.file < fileStart.size()) starts.emplace_back(fileStart[t.file] + t.sector, t.number);

    ChainReader image(sources), copy(copies);
    // Two buffers of 256 × 2352 = 602112 bytes.
    std::vector<char> a(kSectorsPerStep * kCdRawSectorSize), b(a.size());
    std::uint64_t sector = 0;
    for (;;) {
        if (abort) return {false, false, "Verify: stopped."};
        std::size_t gotA = 0, gotB = 0;
        if (!image.Read(a.data(), a.size(), gotA))
            return {false, false, "Verify: cannot read the image " + image.Error() + "."};
        if (gotA == 0) return {true, true, kVerifyMatchLine};
        // The copy is asked for exactly as many bytes as the image gave, so a run-out beyond the
        // image's end is never read.
        if (!copy.Read(b.data(), gotA, gotB))
            return {false, false, "Verify: cannot read what was written, " + copy.Error() + "."};
        const std::size_t same = std::min(gotA, gotB);
        if (std::memcmp(a.data(), b.data(), same) != 0) {
            std::size_t at = 0;
            // memcmp found a difference within `same`, so this stops before `at` reaches it.
            while (a[at] == b[at])
                ++at;
            // Byte offset to absolute sector: offset 5000 in a block that starts at sector 512
            // gives 512 + 2 = 514.
            const std::uint64_t bad = sector + at / kCdRawSectorSize;
            return {false, true,
                    support::StringPrintf("Verify: track %d differs from the image at sector %llu.",
                                          TrackOf(starts, bad),
                                          static_cast<unsigned long long>(bad))};
        }
        // The copy ran out before the image did: the disc is shorter than the image.
        if (gotB < gotA) {
            const std::uint64_t end = sector + gotB / kCdRawSectorSize;
            return {false, true,
                    support::StringPrintf(
                        "Verify: the disc ends in track %d at sector %llu; the image holds "
                        "%llu sectors.",
                        TrackOf(starts, end), static_cast<unsigned long long>(end),
                        static_cast<unsigned long long>(total / kCdRawSectorSize))};
        }
        // Only the last block can be short, because the image reader returns fewer bytes only at
        // the end of its last file.
        sector += gotA / kCdRawSectorSize;
    }
}

} // namespace engines
