/*
 * Turns a video sequence header's line count, frame rate and aspect code into a DVD title set's TV
 * system and display aspect, and names these and audio formats for the check's messages.
 */
#include "engines/checks/dvd_format.h"

#include <cmath>
#include <cstdio>

namespace engines {

TvSystem TvSystemOf(int lines, double frameRate) {
    // Tolerance of 0.01: 29.97 matches 30000/1001 (about 29.970), while 30 (off by 0.03) does not.
    auto near = [frameRate](double wanted) { return std::fabs(frameRate - wanted) < 0.01; };
    if ((lines == 480 || lines == 240) && near(30000.0 / 1001.0)) return TvSystem::Ntsc;
    if ((lines == 576 || lines == 288) && near(25)) return TvSystem::Pal;
    return TvSystem::Unknown;
}

DisplayAspect AspectOf(int videoVersion, int aspectCode) {
    // MPEG-1 video is always 4:3, so an MPEG-1 aspect code of 3 still gives Standard.
    if (videoVersion == 1 || aspectCode == 1 || aspectCode == 2) return DisplayAspect::Standard;
    if (aspectCode == 3) return DisplayAspect::Wide;
    // Codes 0 and 4 upward fall here.
    return DisplayAspect::Unknown;
}

const char* TvSystemName(TvSystem tv) {
    switch (tv) {
    case TvSystem::Ntsc:
        return "NTSC";
    case TvSystem::Pal:
        return "PAL";
    default:
        return "";
    }
}

const char* AspectName(DisplayAspect aspect) {
    switch (aspect) {
    case DisplayAspect::Standard:
        return "4:3";
    case DisplayAspect::Wide:
        return "16:9";
    default:
        return "";
    }
}

std::string AudioFormatText(const AudioFormat& f) {
    const char* codec = "unknown audio";
    switch (f.codec) {
    case AudioCodec::Mpeg:
        codec = "MPEG audio";
        break;
    case AudioCodec::Ac3:
        codec = "AC-3";
        break;
    case AudioCodec::Lpcm:
        codec = "LPCM";
        break;
    case AudioCodec::Dts:
        codec = "DTS";
        break;
    case AudioCodec::Unknown:
        break;
    }
    std::string text = codec;
    char part[48];
    // A zero field is left out, so AC-3 with bits 0 reads "AC-3 48 kHz 6 channels".
    if (f.bits > 0) {
        std::snprintf(part, sizeof part, " %d-bit", f.bits);
        text += part;
    }
    if (f.samplingRate > 0) {
        // %g drops trailing zeros: 44100 gives "44.1 kHz", 48000 gives "48 kHz".
        std::snprintf(part, sizeof part, " %g kHz", f.samplingRate / 1000.0);
        text += part;
    }
    if (f.channels > 0) {
        std::snprintf(part, sizeof part, " %d channel%s", f.channels, f.channels == 1 ? "" : "s");
        text += part;
    }
    return text;
}

} // namespace engines
