/*
 * Turns the lines dvd+rw-mediainfo prints into a DvdMediaInfo and works out the layer break
 * growisofs needs on a double-layer disc. ParseMediaInfo scans each line for "Key: value" fields
 * and remembers the first error-looking line. It decides the state after the loop from the exit
 * status and whether a profile was parsed, unless a no-medium or non-DVD phrase ended it early.
 * DoubleLayerBreak works only on the profile, layer sizes and disc status that ParseMediaInfo
 * filled in.
 */
#include "engines/dvd/dvd_mediainfo.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace engines {

namespace {

// MMC profile numbers of DVD-R DL sequential recording and DVD+R DL; only these two can get a
// layer break.
constexpr int kProfileDvdRDlSequential = 0x15;
constexpr int kProfileDvdPlusRDl = 0x2B;
// The first physical sector of a DVD's data zone: dvd+rw-mediainfo prints the layer-0 end less
// it, growisofs compares with the end address itself.
constexpr std::uint64_t kDataZoneStart = 0x30000;
// A layer break lies on an ECC block of 16 sectors; growisofs rounds a recording up to one too.
constexpr std::uint64_t kEccBlockSectors = 16;

// For example 100 becomes 112, while 112 stays 112.
std::uint64_t RoundUpToEccBlock(std::uint64_t blocks) {
    return (blocks + kEccBlockSectors - 1) / kEccBlockSectors * kEccBlockSectors;
}

// 128 + ENOMEDIUM: dvd+rw-mediainfo's status for an empty drive.
constexpr int kExitNoMedium = 251;

// Only spaces and tabs are stripped; an all-blank line becomes empty.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// "Key:   value" -> key and value, both trimmed; false for lines without a colon.
bool SplitField(const std::string& line, std::string& key, std::string& value) {
    // Splits at the first colon, so the value may itself contain colons.
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = Trim(line.substr(0, colon));
    value = Trim(line.substr(colon + 1));
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// "1Bh, DVD+R" -> 0x1B and "DVD+R".
bool ParseMountedMedia(const std::string& value, int& profile, std::string& name) {
    unsigned v = 0;
    // The hex digits must end in h or H with more text after them, so "1Bh, DVD+R" gives 27; no
    // digits, no suffix or a value above 0xFFFF is rejected.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v, 16);
    if (ec != std::errc() || end == value.data() || end == value.data() + value.size() ||
        (*end != 'h' && *end != 'H') || v > 0xFFFF)
        return false;
    profile = static_cast<int>(v);
    std::size_t comma = value.find(',');
    // Without a comma the profile still counts and the name stays empty.
    name = comma == std::string::npos ? std::string() : Trim(value.substr(comma + 1));
    return true;
}

// "8.0x1385=11080KB/s" -> 11080.
bool ParseSpeed(const std::string& value, std::int32_t& kbs) {
    std::size_t eq = value.find('=');
    if (eq == std::string::npos || eq + 1 >= value.size()) return false;
    // Text after the number, such as KB/s, is ignored; a negative number is rejected.
    auto [end, ec] = std::from_chars(value.data() + eq + 1, value.data() + value.size(), kbs);
    return ec == std::errc() && kbs >= 0;
}

// "192*2048=393216" -> 192.
bool ParseSectors(const std::string& value, std::uint64_t& sectors) {
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), sectors);
    // Requires digits directly followed by '*', so a bare number or text is rejected.
    return ec == std::errc() && end != value.data() + value.size() && *end == '*';
}

} // namespace

std::uint64_t DoubleLayerBreak(const DvdMediaInfo& media, std::uint64_t blocks) {
    // What growisofs holds a first recording against, and the size it must exceed.
    std::uint64_t layer0 = 0, recorded = blocks;
    if (media.profile == kProfileDvdPlusRDl) {
        layer0 = media.layer0Capacity;
        recorded = RoundUpToEccBlock(blocks);
    } else if (media.profile == kProfileDvdRDlSequential && media.legacyLeadOut > 0) {
        // The lead-out is counted from the data zone start, so adding 0x30000 - 1 gives the end
        // address growisofs compares with; a lead-out of 0x1A0000 gives 0x1CFFFF.
        layer0 = media.legacyLeadOut + kDataZoneStart - 1;
    }
    // No break for other profiles, an unknown layer 0 size, a disc not blank, or a recording
    // larger than layer 0.
    if (layer0 == 0 || !media.Blank() || recorded > layer0) return 0;
    // Twice the break must pass layer 0 and hold the whole recording.
    return RoundUpToEccBlock(std::max(layer0 / 2 + 1, (blocks + 1) / 2));
}

DvdMediaInfo ParseMediaInfo(const std::vector<std::string>& lines, int exitStatus) {
    DvdMediaInfo info;
    std::string firstError;
    bool sawProfile = false;
    for (const std::string& raw : lines) {
        std::string line = Trim(raw);
        // These phrases end parsing at once, before the exit status is consulted.
        if (line.find("no media mounted") != std::string::npos) {
            info.state = DvdMediaInfo::State::kNoMedium;
            return info;
        }
        if (line.find("non-DVD media mounted") != std::string::npos) {
            info.state = DvdMediaInfo::State::kNotDvd;
            return info;
        }
        // Only the first matching line is kept, and it is used only when the run counts as failed.
        if (firstError.empty() &&
            (StartsWith(line, ":-(") || StartsWith(line, ":-[") ||
             line.find("unable to") != std::string::npos || StartsWith(line, "usage:")))
            firstError = line;
        std::string key, value;
        if (!SplitField(line, key, value)) continue;
        if (key == "Mounted Media") {
            sawProfile = ParseMountedMedia(value, info.profile, info.mediaName);
        } else if (key == "Media ID") {
            info.mediaId = value;
        } else if (key == "Disc status") {
            info.discStatus = value;
        } else if (key == "READ CAPACITY") {
            ParseSectors(value, info.readCapacity);
        } else if (key == "Legacy lead-out at") {
            ParseSectors(value, info.legacyLeadOut);
        } else if (key == "L0 Data Zone Capacity") {
            ParseSectors(value, info.layer0Capacity);
        } else if (key == "Free Blocks" || key == "Track Size") {
            std::uint64_t blocks = 0;
            std::uint64_t& field = key == "Free Blocks" ? info.freeBlocks : info.trackSize;
            // A disc may list several tracks; the largest parsed value is kept, and an unparsable
            // one changes nothing.
            if (ParseSectors(value, blocks) && blocks > field) field = blocks;
        } else if (StartsWith(key, "Write Speed #")) {
            std::int32_t kbs = 0;
            if (ParseSpeed(value, kbs)) info.writeSpeeds.push_back(kbs);
        }
    }
    // This exit status means no medium even when no phrase announced it.
    if (exitStatus == kExitNoMedium) {
        info.state = DvdMediaInfo::State::kNoMedium;
        return info;
    }
    // Even a zero exit fails without a parsed Mounted Media line, since then the profile is
    // unknown.
    if (exitStatus != 0 || !sawProfile) {
        info.state = DvdMediaInfo::State::kFailed;
        if (!firstError.empty()) {
            info.errorText = firstError;
        } else {
            char text[96];
            // For example: "dvd+rw-mediainfo ended with status 1 and named no medium".
            std::snprintf(text, sizeof text, "dvd+rw-mediainfo ended with status %d%s", exitStatus,
                          sawProfile ? "" : " and named no medium");
            info.errorText = text;
        }
        return info;
    }
    info.state = DvdMediaInfo::State::kMedium;
    return info;
}

} // namespace engines
