/*
 * Fills ISO 9660 structures with CD-XA extensions in caller buffers: the primary and terminating
 * volume descriptors, XA system-use fields, directory records and path tables. Directories and
 * path tables are appended to in place. Each add scans the bytes already written to find their
 * end, so buffers must first be zeroed by DirInitNew or PathTableInit. A path table is limited to
 * one sector, and a directory record never crosses a sector boundary.
 */
#include "iso9660_structs.h"

#include "iso9660_text.h"
#include "string_helpers.h"
#include "support/cd_geometry.h"

#include <cstdio>
#include <cstring>

namespace {

// Byte offsets of the four volume dates in the primary volume descriptor.
constexpr std::size_t kPvdDateCreation = 813;
constexpr std::size_t kPvdDateModification = 830;
constexpr std::size_t kPvdDateExpiration = 847;
constexpr std::size_t kPvdDateEffective = 864;

// Zeroes one sector and writes the common head: type, the standard "CD001" identifier and version
// 1.
void SetDescriptorHead(std::uint8_t* buffer, std::uint8_t type) {
    std::memset(buffer, 0, support::kForm1DataSize);
    buffer[0] = type;
    std::memcpy(buffer + 1, "CD001", 5);
    buffer[6] = 1;
}

// Bytes in use and the number of entries; stops at the first cleared length byte or at an
// entry that would reach past the sector.
std::uint32_t WalkPathTable(const std::uint8_t* table, int* entries) {
    // Each entry takes 8 bytes plus its name, padded to even. Names of length 2 and 3 take 10 and
    // 12 bytes, so the walk ends at 22 with n = 2.
    std::size_t off = 0;
    int n = 0;
    while (off < support::kForm1DataSize && table[off] != 0) {
        const std::size_t len = table[off];
        const std::size_t entry = 8 + len + (len & 1);
        if (off + entry > support::kForm1DataSize) break;
        off += entry;
        ++n;
    }
    if (entries) *entries = n;
    return static_cast<std::uint32_t>(off);
}

int PathTableAdd(CVcdLog& log, std::uint8_t* table, const char* name, std::uint32_t extent,
                 std::uint16_t parent, bool bigEndian) {
    if (!name) name = "";
    const std::size_t nameLen = std::strlen(name);
    // An empty name is stored as one zero byte, the form the root entry uses.
    const std::size_t len = nameLen ? nameLen : 1;
    int entries = 0;
    const std::size_t off = WalkPathTable(table, &entries);
    const std::size_t entry = 8 + len + (len & 1);
    // Rejects a name over 255 bytes, which the one-byte length cannot hold, and any entry that
    // would leave the sector.
    if (len > 255 || off + entry > support::kForm1DataSize) {
        log.Error("path table entry for '%s' does not fit into one sector", name);
        return -1;
    }
    std::uint8_t* p = table + off;
    std::memset(p, 0, entry);
    p[0] = static_cast<std::uint8_t>(len);
    p[1] = 0;
    // The L table stores extent and parent number little-endian, the M table big-endian; the
    // layout is otherwise the same.
    if (bigEndian) {
        support::StoreBE32(p + 2, extent);
        support::StoreBE16(p + 6, parent);
    } else {
        support::StoreLE32(p + 2, extent);
        support::StoreLE16(p + 6, parent);
    }
    std::memcpy(p + 8, name, nameLen);
    // Returns the new entry's 1-based number, which is what child entries pass as `parent`.
    return entries + 1;
}

} // namespace

// Big-endian attributes go at 4, the 'X','A' signature at 6 and the file number at 8; all other
// bytes stay zero.
void SetXaSystemUse(std::uint8_t* dst, std::uint16_t attributes, std::uint8_t fileNumber) {
    std::memset(dst, 0, kXaSystemUseSize);
    support::StoreBE16(dst + 4, attributes);
    dst[6] = 'X';
    dst[7] = 'A';
    dst[8] = fileNumber;
}

void SetPvd(CVcdLog& log, std::uint8_t* buffer, const char* volumeId, const char* publisherId,
            const char* applicationId, std::uint32_t volumeSpaceSize,
            const std::uint8_t* rootRecord, std::uint32_t lPathTableExtent,
            std::uint32_t mPathTableExtent, std::uint32_t pathTableSize, std::time_t now) {
    SetDescriptorHead(buffer, 1);
    CopyPadded(log, buffer + 8, kIsoSystemId, 32, IsoCharCheck::ACharacters);
    CopyPadded(log, buffer + 40, volumeId, 32, IsoCharCheck::DCharacters);
    SetBoth32(buffer + 80, volumeSpaceSize);
    // Volume set size and sequence number are both 1, a single-volume set.
    SetBoth16(buffer + 120, 1);
    SetBoth16(buffer + 124, 1);
    // The logical block size is one form-1 data sector.
    SetBoth16(buffer + 128, static_cast<std::uint16_t>(support::kForm1DataSize));
    SetBoth32(buffer + 132, pathTableSize);
    support::StoreLE32(buffer + 140, lPathTableExtent);
    support::StoreBE32(buffer + 148, mPathTableExtent);
    if (rootRecord) std::memcpy(buffer + 156, rootRecord, kIsoRootRecordSize);
    // The length byte is written even without a root record, so the descriptor always declares
    // kIsoRootRecordSize.
    buffer[156] = static_cast<std::uint8_t>(kIsoRootRecordSize);
    CopyPadded(log, buffer + 190, "", 128, IsoCharCheck::DCharacters);
    CopyPadded(log, buffer + 318, publisherId, 128, IsoCharCheck::ACharacters);
    const std::string preparer = StrUpper(kVcdBuilderIdent);
    CopyPadded(log, buffer + 446, preparer.c_str(), 128, IsoCharCheck::ACharacters);
    CopyPadded(log, buffer + 574, applicationId, 128, IsoCharCheck::ACharacters);
    CopyPadded(log, buffer + 702, "", 37, IsoCharCheck::DCharacters);
    CopyPadded(log, buffer + 739, "", 37, IsoCharCheck::DCharacters);
    CopyPadded(log, buffer + 776, "", 37, IsoCharCheck::DCharacters);
    // Creation and modification take `now`; expiration and effective dates stay unset.
    SetVolumeDate(buffer + kPvdDateCreation, now);
    SetVolumeDate(buffer + kPvdDateModification, now);
    SetVolumeDateUnset(buffer + kPvdDateExpiration);
    SetVolumeDateUnset(buffer + kPvdDateEffective);
    // File structure version 1.
    buffer[881] = 1;
    // Offset 1024 lies in the application-use area; "CD-XA001" there marks the volume as CD-XA.
    std::memcpy(buffer + 1024, "CD-XA001", 8);
}

void SetPvd(CVcdLog& log, std::uint8_t* buffer, const char* volumeId, const char* publisherId,
            const char* applicationId, std::uint32_t volumeSpaceSize,
            const std::uint8_t* rootRecord, std::uint32_t lPathTableExtent,
            std::uint32_t mPathTableExtent, std::uint32_t pathTableSize) {
    // Same descriptor, stamped with the current time.
    SetPvd(log, buffer, volumeId, publisherId, applicationId, volumeSpaceSize, rootRecord,
           lPathTableExtent, mPathTableExtent, pathTableSize, std::time(nullptr));
}

void SetTerminator(std::uint8_t* buffer) {
    SetDescriptorHead(buffer, 255);
}

// A 2-byte name gives 33 + 2 = 35, padded to 36; 14 system-use bytes then make 50, already even.
std::size_t RecordSize(std::size_t nameLength, std::size_t systemUseLength) {
    std::size_t len = 33 + nameLength;
    len += len & 1;
    len += systemUseLength;
    len += len & 1;
    return len;
}

int DirAddEntry(CVcdLog& log, std::uint8_t* dir, std::size_t dirBufferSize, const char* name,
                std::uint32_t extent, std::uint32_t size, std::uint8_t flags,
                const std::uint8_t* systemUse, std::size_t systemUseLength, std::int64_t time) {
    if (!name) name = "";
    if (dirBufferSize < 18) {
        log.Error("directory buffer of %zu bytes is too small", dirBufferSize);
        return -1;
    }
    // The directory size is read from the first record's data length (the "." entry). A buffer
    // still empty is taken as one sector, and the size is never allowed past the buffer.
    std::size_t dsize = GetBoth32(log, dir + 10);
    if (dsize == 0 && dir[0] == 0) dsize = support::kForm1DataSize;
    if (dsize > dirBufferSize) dsize = dirBufferSize;

    const std::size_t nameLen = std::strlen(name);
    const std::size_t storedLen = nameLen ? nameLen : 1;
    const std::size_t length = RecordSize(storedLen, systemUseLength);
    if (length > kIsoMaxRecordSize) {
        log.Error("directory record for '%s' is too long (%zu bytes)", name, length);
        return -1;
    }

    std::size_t offset = 0;
    {
        // Zero bytes are skipped as the padding at sector ends; nonzero bytes are record lengths.
        // So `offset` ends just past the last record.
        std::size_t pos = 0;
        while (pos < dsize) {
            if (dir[pos] == 0) {
                ++pos;
                continue;
            }
            pos += dir[pos];
            offset = pos;
        }
    }
    // Records never cross a sector: with 2048-byte sectors, offset 2030 plus length 34 reaches
    // 2064, so the record moves to 2048.
    if (offset % support::kForm1DataSize + length > support::kForm1DataSize)
        offset = (offset / support::kForm1DataSize + 1) * support::kForm1DataSize;
    if (offset + length > dsize) {
        log.Error("directory record for '%s' does not fit into the directory of %zu bytes", name,
                  dsize);
        return -1;
    }

    std::uint8_t* r = dir + offset;
    std::memset(r, 0, length);
    r[0] = static_cast<std::uint8_t>(length);
    r[1] = 0;
    // Laid out as an ISO 9660 directory record: extent at 2, data length at 10, date at 18, flags
    // at 25, volume sequence number 1 at 28, name length at 32 and name at 33.
    SetBoth32(r + 2, extent);
    SetBoth32(r + 10, size);
    SetRecordDate(r + 18, time);
    r[25] = flags;
    r[26] = 0;
    r[27] = 0;
    SetBoth16(r + 28, 1);
    r[32] = static_cast<std::uint8_t>(storedLen);
    std::memcpy(r + 33, name, nameLen);
    // System use starts after the name, padded to an even offset as in RecordSize.
    const std::size_t su = 33 + storedLen + ((33 + storedLen) & 1);
    if (systemUse && systemUseLength) std::memcpy(r + su, systemUse, systemUseLength);
    return 0;
}

int DirInitNew(CVcdLog& log, std::uint8_t* dir, std::size_t dirBufferSize, std::uint32_t extent,
               std::uint32_t size, const std::uint8_t* systemUse, std::size_t systemUseLength,
               std::uint32_t parentExtent, std::uint32_t parentSize) {
    // The directory must be a nonzero whole number of sectors that fits the buffer.
    if (size == 0 || size % support::kForm1DataSize != 0 || size > dirBufferSize) {
        log.Error("directory of %u bytes does not fit its buffer of %zu bytes", size,
                  dirBufferSize);
        return -1;
    }
    // Zeroing first matters. The "." add then finds no size and assumes one sector, and it writes
    // `size`, which the ".." add and every later add read back as the directory size.
    std::memset(dir, 0, size);
    if (DirAddEntry(log, dir, size, "", extent, size, kIsoFlagDirectory, systemUse, systemUseLength,
                    0) != 0)
        return -1;
    // The parent entry, named by the single byte 1, records the parent's extent and size.
    return DirAddEntry(log, dir, size, "\x01", parentExtent, parentSize, kIsoFlagDirectory,
                       systemUse, systemUseLength, 0);
}

void PathTableInit(std::uint8_t* table) {
    std::memset(table, 0, support::kForm1DataSize);
}

// Bytes in use, found by walking the entries; the table must start zeroed by PathTableInit.
std::uint32_t PathTableSize(const std::uint8_t* table) {
    return WalkPathTable(table, nullptr);
}

int PathTableAddL(CVcdLog& log, std::uint8_t* table, const char* name, std::uint32_t extent,
                  std::uint16_t parent) {
    return PathTableAdd(log, table, name, extent, parent, false);
}

int PathTableAddM(CVcdLog& log, std::uint8_t* table, const char* name, std::uint32_t extent,
                  std::uint16_t parent) {
    return PathTableAdd(log, table, name, extent, parent, true);
}
