// The XA subheader of the sector that carries one MPEG pack: which submode, channel and coding
// each kind of pack gets, in a play item segment and in a track.
#pragma once

#include "mpeg_types.h"
#include "sector_encoder.h"

#include <cstdint>
#include <optional>

struct PackSubheader {
    std::uint8_t submode = 0;
    std::uint8_t channel = 0;
    std::uint8_t coding = 0;
};

// The submode of every sector of MPEG data, and of the margins around a track's packs.
inline constexpr std::uint8_t kMpegSectorSubmode = SM_REALTIME | SM_FORM2;

// A pack of a play item segment. Every pack has one; on an SVCD all packs share one subheader.
PackSubheader SegmentPackSubheader(const MpegPacketInfo& pack, bool svcd);

// A pack of an MPEG track; nothing for a pack of no known kind, which the track cannot carry.
// `svcdFiles`: the SVCD coding replaces the kind's own.
std::optional<PackSubheader> TrackPackSubheader(const MpegPacketInfo& pack, bool svcdFiles);
