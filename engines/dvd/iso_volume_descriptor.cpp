#include "engines/dvd/iso_volume_descriptor.h"

#include "support/iso_volume_id.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engines {
namespace {

constexpr unsigned char kPrimaryDescriptorType = 1;
constexpr char kStandardId[] = "CD001";
constexpr std::size_t kStandardIdAt = 1;
constexpr std::size_t kVolumeIdAt = 40;

} // namespace

bool SetPvdVolumeId(unsigned char* sector, std::size_t size, std::string_view id) {
    if (size < kIsoSectorBytes || sector[0] != kPrimaryDescriptorType ||
        std::memcmp(sector + kStandardIdAt, kStandardId, sizeof kStandardId - 1) != 0)
        return false;
    const std::size_t n = std::min(id.size(), support::kIsoVolumeIdBytes);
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
    if (got != static_cast<ssize_t>(sizeof sector) || !SetPvdVolumeId(sector, sizeof sector, id)) {
        errorText = path + " holds no ISO 9660 primary volume descriptor";
    } else if (pwrite(fd, sector, sizeof sector, static_cast<off_t>(kIsoPvdOffset)) !=
               static_cast<ssize_t>(sizeof sector)) {
        errorText = "Cannot write " + path + ": " + std::strerror(errno);
    } else {
        ok = true;
    }
    if (close(fd) != 0 && ok) {
        errorText = "Cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

} // namespace engines
