#include "pack_subheader.h"

#include "mpeg_packet_parser.h"

#include <iterator>

namespace {

constexpr std::uint8_t kMpegSector = kMpegSectorSubmode;
constexpr std::uint8_t kVideoSector = kMpegSector | SM_VIDEO;
constexpr std::uint8_t kAudioSector = kMpegSector | SM_AUDIO;
constexpr std::uint8_t kSvcdCoding = 0x80;

// What tells packs apart for their subheader: the pack type, and for video and audio which
// stream the pack carries.
enum class PackKind {
    Video,
    LowResStill,
    HighResStill,
    Audio,
    SecondAudio, // the second or third audio stream
    Ogt,
    Zero,
    Empty,
    Invalid,
};

struct PackRule {
    PackKind kind;
    PackSubheader segment;
    std::optional<PackSubheader> track;
};

// Segments tell still pictures apart by channel and coding and carry one audio channel; tracks
// tell audio streams apart and carry the subtitles (OGT) as video on channel 2.
constexpr PackRule kPackRules[] = {
    {PackKind::Video, {kVideoSector, 1, 0x0f}, PackSubheader{kVideoSector, 1, 0x0f}},
    {PackKind::LowResStill, {kVideoSector, 2, 0x1f}, PackSubheader{kVideoSector, 1, 0x0f}},
    {PackKind::HighResStill, {kVideoSector, 3, 0x3f}, PackSubheader{kVideoSector, 1, 0x0f}},
    {PackKind::Audio, {kAudioSector, 1, 0x7f}, PackSubheader{kAudioSector, 1, 0x7f}},
    {PackKind::SecondAudio, {kAudioSector, 1, 0x7f}, PackSubheader{kAudioSector, 2, 0x7f}},
    {PackKind::Ogt, {kMpegSector, 0, 0}, PackSubheader{kVideoSector, 2, 0x0f}},
    {PackKind::Zero, {kMpegSector, 0, 0}, PackSubheader{kMpegSector, 0, 0}},
    {PackKind::Empty, {kMpegSector, 0, 0x1f}, PackSubheader{kMpegSector, 0, 0}},
    {PackKind::Invalid, {kMpegSector, 0, 0}, std::nullopt},
};

// On an SVCD a segment's packs are all alike.
constexpr PackSubheader kSvcdSegmentPack{kVideoSector, 1, kSvcdCoding};

PackKind KindOf(const MpegPacketInfo& pack) {
    switch (GetPacketType(pack)) {
    case MPEG_PACKET_VIDEO:
        return pack.video[1]   ? PackKind::LowResStill
               : pack.video[2] ? PackKind::HighResStill
                               : PackKind::Video;
    case MPEG_PACKET_AUDIO:
        return pack.audio[1] || pack.audio[2] ? PackKind::SecondAudio : PackKind::Audio;
    case MPEG_PACKET_OGT:
        return PackKind::Ogt;
    case MPEG_PACKET_ZERO:
        return PackKind::Zero;
    case MPEG_PACKET_EMPTY:
        return PackKind::Empty;
    default:
        return PackKind::Invalid;
    }
}

const PackRule& RuleFor(const MpegPacketInfo& pack) {
    const PackKind kind = KindOf(pack);
    for (const PackRule& rule : kPackRules)
        if (rule.kind == kind) return rule;
    return kPackRules[std::size(kPackRules) - 1];
}

} // namespace

PackSubheader SegmentPackSubheader(const MpegPacketInfo& pack, bool svcd) {
    return svcd ? kSvcdSegmentPack : RuleFor(pack).segment;
}

std::optional<PackSubheader> TrackPackSubheader(const MpegPacketInfo& pack, bool svcdFiles) {
    std::optional<PackSubheader> sub = RuleFor(pack).track;
    if (sub && svcdFiles) sub->coding = kSvcdCoding;
    return sub;
}
