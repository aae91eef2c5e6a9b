/*
 * Writes the volume identifier into an ISO 9660 primary volume descriptor by three routes: in a
 * sector buffer, in place in an image file through pread/pwrite at the descriptor's fixed offset,
 * and while streaming an image from one descriptor to another. Each route first checks the
 * descriptor type and standard identifier, so input that is not ISO 9660 is left unchanged.
 */
#include "engines/dvd/iso_volume_descriptor.h"

#include "support/fd_io.h"
#include "support/iso_volume_id.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace engines {
namespace {

// Byte positions inside the descriptor sector as laid down by ISO 9660: type byte, five-byte
// standard identifier, and the 32-byte volume identifier field.
constexpr unsigned char kPrimaryDescriptorType = 1;
constexpr char kStandardId[] = "CD001";
constexpr std::size_t kStandardIdAt = 1;
constexpr std::size_t kVolumeIdAt = 40;

// Copy buffer for the streaming route, 1 MiB per read after the head.
constexpr std::size_t kCopyBytes = 1 << 20;

// Reads until `size` bytes or the end; the bytes read, -1 on an error.
ssize_t ReadFull(int fd, unsigned char* data, std::size_t size) {
    // EINTR is retried. A short count means the input ended, so callers can tell a too-short image
    // from a read error.
    std::size_t have = 0;
    while (have < size) {
        ssize_t n = read(fd, data + have, size - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(have);
}

} // namespace

bool SetPvdVolumeId(unsigned char* sector, std::size_t size, std::string_view id) {
    // The memcmp covers the five identifier bytes only, leaving out the terminating null of
    // kStandardId.
    if (size < kIsoSectorBytes || sector[0] != kPrimaryDescriptorType ||
        std::memcmp(sector + kStandardIdAt, kStandardId, sizeof kStandardId - 1) != 0)
        return false;
    const std::size_t n = std::min(id.size(), support::kIsoVolumeIdBytes);
    // The whole field is space-filled first, so a shorter id such as "MOVIE" leaves 27 trailing
    // spaces and no bytes of the old name.
    std::memset(sector + kVolumeIdAt, ' ', support::kIsoVolumeIdBytes);
    std::memcpy(sector + kVolumeIdAt, id.data(), n);
    return true;
}

bool SetImageVolumeId(const std::string& path, std::string_view id, std::string& errorText) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        errorText = "Cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char sector[kIsoSectorBytes];
    bool ok = false;
    ssize_t got = pread(fd, sector, sizeof sector, static_cast<off_t>(kIsoPvdOffset));
    // A short read, including a file smaller than 34816 bytes, is reported as having no
    // descriptor.
    if (got != static_cast<ssize_t>(sizeof sector) || !SetPvdVolumeId(sector, sizeof sector, id)) {
        errorText = path + " holds no ISO 9660 primary volume descriptor";
    } else if (pwrite(fd, sector, sizeof sector, static_cast<off_t>(kIsoPvdOffset)) !=
               static_cast<ssize_t>(sizeof sector)) {
        errorText = "Cannot write " + path + ": " + std::strerror(errno);
    } else {
        ok = true;
    }
    // A close failure turns a successful write into a failure; after an earlier failure the first
    // error text is kept.
    if (close(fd) != 0 && ok) {
        errorText = "Cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool CopyImageSettingVolumeId(int in, int out, std::string_view id, std::string& errorText) {
    // Nothing goes out before the descriptor is set: the head of the image up to its end.
    std::vector<unsigned char> buffer(
        std::max<std::size_t>(kCopyBytes, kIsoPvdOffset + kIsoSectorBytes));
    // The first read covers exactly the head up to the end of the descriptor, 16 × 2048 + 2048 =
    // 34816 bytes, so the identifier is set before anything is written out.
    ssize_t got = ReadFull(in, buffer.data(), kIsoPvdOffset + kIsoSectorBytes);
    if (got < 0) {
        errorText = std::string("Cannot read the image: ") + std::strerror(errno);
        return false;
    }
    if (static_cast<std::size_t>(got) < kIsoPvdOffset + kIsoSectorBytes ||
        !SetPvdVolumeId(buffer.data() + kIsoPvdOffset, kIsoSectorBytes, id)) {
        errorText = "The image holds no ISO 9660 primary volume descriptor";
        return false;
    }
    // Each pass writes what was read last and then refills the whole 1 MiB buffer; a zero-byte
    // read ends the copy successfully.
    for (;;) {
        if (!support::WriteAllBytes(out, buffer.data(), static_cast<std::size_t>(got))) {
            errorText = std::string("Cannot pass the image on: ") + std::strerror(errno);
            return false;
        }
        got = ReadFull(in, buffer.data(), buffer.size());
        if (got < 0) {
            errorText = std::string("Cannot read the image: ") + std::strerror(errno);
            return false;
        }
        if (got == 0) return true;
    }
}

} // namespace engines
