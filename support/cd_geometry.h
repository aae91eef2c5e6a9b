// The geometry of a CD-ROM XA Mode 2 disc (ECMA-130): the sizes of a sector and of its parts,
// and how sectors map onto time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace support {

// A whole sector as the disc carries it: sync, header, subheader, data and error codes.
inline constexpr std::size_t kRawSectorSize = 2352;
// A Mode 2 sector after its 12 sync and 4 header bytes.
inline constexpr std::size_t kMode2SectorSize = 2336;
// Where the Mode 2 sector begins within the whole one.
inline constexpr std::size_t kMode2SectorOffset = kRawSectorSize - kMode2SectorSize;
// The user data of a Form 2 sector: one MPEG pack of a VideoCD track.
inline constexpr std::size_t kForm2DataSize = 2324;
// The user data of a Form 1 sector: one ISO 9660 logical sector.
inline constexpr std::size_t kForm1DataSize = 2048;

inline constexpr std::uint32_t kSectorsPerSecond = 75;
inline constexpr std::uint32_t kSectorsPerMinute = 60 * kSectorsPerSecond;
// The pre-gap a track has unless told otherwise: two seconds.
inline constexpr std::uint32_t kStandardPregapSectors = 2 * kSectorsPerSecond;
// Disc addresses count from the start of the pre-gap before the first sector.
inline constexpr std::uint32_t kDiscAddressOffset = kStandardPregapSectors;
// Segment play items are allocated in units of this many sectors.
inline constexpr std::uint32_t kSegmentUnitSectors = 150;

} // namespace support
