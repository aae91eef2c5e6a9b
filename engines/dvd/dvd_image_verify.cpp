/*
 * Checks a written DVD-Video image against its source folder by reading the ISO 9660 structures
 * directly. The primary volume descriptor at sector 16 gives the root directory record.
 * ListDirectory parses the root and then VIDEO_TS into Entry values. Each regular file of
 * folder/VIDEO_TS, in sorted order, is found by name and compared in 1 MiB chunks with the bytes
 * at its extent. The first mismatch or read failure ends the check with a "Verify failed" line in
 * result.
 */
#include "engines/dvd/dvd_image_verify.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engines {

namespace fs = std::filesystem;

namespace {

// Extents count in these logical blocks, so an extent of 300 starts at byte 614400.
constexpr std::uint64_t kSectorBytes = 2048;
constexpr std::uint64_t kPrimaryDescriptorSector = 16;
// Offset of the root directory record inside the primary volume descriptor.
constexpr std::size_t kRootRecordOffset = 156;
constexpr std::size_t kMinRecordBytes = 34; // the fixed part and a one-byte name
constexpr std::uint8_t kDirectoryFlag = 0x02;
constexpr std::size_t kCompareChunk = 1 << 20;
// A DVD-Video's directories hold a few dozen entries; more means a damaged image.
constexpr std::uint64_t kMaxDirectoryBytes = 1 << 20;

struct Entry {
    std::string name; // without the ";1" version
    std::uint64_t extent = 0, size = 0;
    bool directory = false;
};

// The ISO 9660 fields read here hold both byte orders; only the little-endian half, which comes
// first, is read.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// clear() resets eof or fail left by an earlier short read; without it seekg and every later read
// would fail. A read that ends early returns false.
bool ReadAt(std::ifstream& in, std::uint64_t offset, std::vector<unsigned char>& buffer) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    return in.gcount() == static_cast<std::streamsize>(buffer.size());
}

// Directory record layout: extent at 2, data length at 10, flags at 25, name length at 32, name
// from 33. Cutting at ';' turns VIDEO_TS.IFO;1 into VIDEO_TS.IFO.
Entry RecordAt(const unsigned char* r) {
    Entry e;
    e.extent = Le32(r + 2);
    e.size = Le32(r + 10);
    e.directory = (r[25] & kDirectoryFlag) != 0;
    e.name.assign(reinterpret_cast<const char*>(r + 33), r[32]);
    e.name = e.name.substr(0, e.name.find(';'));
    return e;
}

// The entries of a directory; false when its records run past their sector or the image.
bool ListDirectory(std::ifstream& in, const Entry& dir, std::vector<Entry>& entries) {
    if (dir.size > kMaxDirectoryBytes) return false;
    // Rounded up to whole sectors, so a size of 2049 reads 4096 bytes; a size of 0 gives an empty
    // buffer, which counts as unreadable.
    std::vector<unsigned char> data((dir.size + kSectorBytes - 1) / kSectorBytes * kSectorBytes);
    if (data.empty() || !ReadAt(in, dir.extent * kSectorBytes, data)) return false;
    for (std::size_t sector = 0; sector < data.size(); sector += kSectorBytes) {
        std::size_t i = sector;
        // A zero length byte ends the records of a sector; the rest of that sector is skipped and
        // parsing resumes at the next one.
        while (i < sector + kSectorBytes && data[i] != 0) {
            std::size_t length = data[i];
            // The record must hold its fixed part, stay inside its sector, and its name must fit
            // within its length.
            if (length < kMinRecordBytes || i + length > sector + kSectorBytes ||
                33u + data[i + 32] > length)
                return false;
            Entry e = RecordAt(&data[i]);
            // Single-byte names 0 and 1 are the directory itself and its parent, so they are not
            // listed.
            if (!(e.name.size() == 1 && (e.name[0] == '\0' || e.name[0] == '\1')))
                entries.push_back(e);
            i += length;
        }
    }
    return true;
}

const Entry* Named(const std::vector<Entry>& entries, const std::string& name) {
    for (const Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

} // namespace

bool VerifyDvdVideoImage(const std::string& image, const std::string& folder, std::string& result) {
    auto fail = [&](const std::string& why) {
        result = "Verify failed: " + why;
        return false;
    };
    std::ifstream in(image, std::ios::binary);
    if (!in) return fail("cannot read " + image);
    std::vector<unsigned char> pvd(kSectorBytes);
    // Only type 1 with the CD001 identifier is accepted as a primary volume descriptor.
    if (!ReadAt(in, kPrimaryDescriptorSector * kSectorBytes, pvd) || pvd[0] != 1 ||
        std::string(reinterpret_cast<const char*>(&pvd[1]), 5) != "CD001")
        return fail(image + " holds no ISO 9660 file system");
    Entry root = RecordAt(&pvd[kRootRecordOffset]);
    std::vector<Entry> top, video;
    const Entry* videoTs = nullptr;
    if (!ListDirectory(in, root, top) || !(videoTs = Named(top, "VIDEO_TS")) ||
        !videoTs->directory || !ListDirectory(in, *videoTs, video))
        return fail("no readable VIDEO_TS folder in " + image);

    std::vector<fs::path> files;
    std::error_code ec;
    // Only regular files are compared; subfolders of VIDEO_TS are ignored, and the error_code
    // overloads keep a missing folder from throwing.
    for (const auto& f : fs::directory_iterator(fs::path(folder) / "VIDEO_TS", ec))
        if (f.is_regular_file(ec)) files.push_back(f.path());
    if (ec || files.empty()) return fail("cannot list " + folder + "/VIDEO_TS");
    // Sorting fixes the comparison order, and so which failure is reported, regardless of the
    // listing order.
    std::sort(files.begin(), files.end());

    std::uint64_t total = 0;
    std::vector<unsigned char> written(kCompareChunk);
    std::vector<char> source(kCompareChunk);
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const Entry* e = Named(video, name);
        if (!e) return fail(name + " is missing");
        std::ifstream src(file, std::ios::binary);
        std::uint64_t size = fs::file_size(file, ec);
        if (!src || ec) return fail("cannot read " + file.string());
        // The record's size must equal the folder file's size before any bytes are compared.
        if (e->size != size)
            return fail(name + " has " + std::to_string(e->size) + " bytes, the folder's " +
                        std::to_string(size));
        for (std::uint64_t done = 0; done < size;) {
            // Each chunk is the smaller of 1 MiB and what remains, so a 2.5 MiB file is read as 1,
            // 1 and 0.5 MiB.
            std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kCompareChunk, size - done));
            // Shrunk for the last chunk because ReadAt reads exactly the buffer's size.
            written.resize(n);
            src.read(source.data(), static_cast<std::streamsize>(n));
            // The file is read as one contiguous run from extent * 2048, offset by the bytes
            // already compared.
            if (src.gcount() != static_cast<std::streamsize>(n) ||
                !ReadAt(in, e->extent * kSectorBytes + done, written))
                return fail(name + " cannot be read to its end");
            if (std::memcmp(written.data(), source.data(), n) != 0)
                return fail(name + " differs from the folder's file near byte " +
                            std::to_string(done));
            done += n;
        }
        total += size;
    }
    result = "Verify passed: " + std::to_string(files.size()) + " files of VIDEO_TS, " +
             std::to_string(total) + " bytes, read back the same.";
    return true;
}

} // namespace engines
