// The volume identifier in the primary volume descriptor of an ISO 9660 image. genisoimage takes
// one name (-V) for both the ISO 9660 and the UDF volume; the UDF name keeps the label as typed,
// so the ISO 9660 one, which allows d-characters only, is set afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engines {

inline constexpr std::size_t kIsoSectorBytes = 2048;
// The primary volume descriptor is the first of the volume descriptors, in sector 16.
inline constexpr std::uint64_t kIsoPvdOffset = 16 * kIsoSectorBytes;

// Writes `id` (cut to 32 bytes) space-padded into the volume identifier of `sector`, which must
// be a whole primary volume descriptor; false, nothing changed, when it is none.
bool SetPvdVolumeId(unsigned char* sector, std::size_t size, std::string_view id);

// The same, in place in an image file; false with errorText set when the file has no primary
// volume descriptor or cannot be written.
bool SetImageVolumeId(const std::string& path, std::string_view id, std::string& errorText);

// Copies an image from `in` to `out` until `in` ends, setting the volume identifier on the way;
// false with errorText set when a side fails or the image has no primary volume descriptor, in
// which case nothing was written to `out`.
bool CopyImageSettingVolumeId(int in, int out, std::string_view id, std::string& errorText);

} // namespace engines
