// The ISO 9660 volume identifier made from a disc label typed by the user.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

// The width of the volume identifier field of a primary volume descriptor.
inline constexpr std::size_t kIsoVolumeIdBytes = 32;

// The label in d-characters (A-Z, 0-9, '_'): lower case raised, accented Latin letters without
// their accents (and combining accents dropped), anything else, or a byte that is not UTF-8, as
// '_'; cut to kIsoVolumeIdBytes. Players and readers that show the ISO name expect only these.
std::string IsoVolumeId(std::string_view label);

} // namespace support
