// What the files of one DVD must share: a title set has one TV system, one display aspect and
// one set of audio streams, so every file of the list must match the others in these.
#pragma once

#include <string>
#include <vector>

namespace engines {

enum class TvSystem { Unknown, Ntsc, Pal };
enum class DisplayAspect { Unknown, Standard, Wide }; // 4:3, 16:9
enum class AudioCodec { Unknown, Mpeg, Ac3, Lpcm, Dts };

struct AudioFormat {
    AudioCodec codec = AudioCodec::Unknown;
    int samplingRate = 0; // Hz, 0 when unknown
    int channels = 0;     // 0 when unknown
    int bits = 0;         // LPCM sample size; 0 for compressed audio

    bool operator==(const AudioFormat&) const = default;
};

struct DvdFormat {
    TvSystem tv = TvSystem::Unknown;
    DisplayAspect aspect = DisplayAspect::Unknown;
    std::vector<AudioFormat> audio; // in the order the streams first appear in the file

    bool Known() const { return tv != TvSystem::Unknown && aspect != DisplayAspect::Unknown; }
};

// The title-set format a video stream's sequence header gives: its lines (480/240 at 29.97
// frames/s are NTSC, 576/288 at 25 PAL) and its aspect code (MPEG-1 video has no display aspect
// and plays as 4:3; MPEG-2 codes 1 and 2 are 4:3, 3 is 16:9).
TvSystem TvSystemOf(int lines, double frameRate);
DisplayAspect AspectOf(int videoVersion, int aspectCode);

// "PAL", "NTSC"; "4:3", "16:9"; empty when unknown.
const char* TvSystemName(TvSystem tv);
const char* AspectName(DisplayAspect aspect);
// "AC-3 48 kHz 6 channels", "LPCM 16-bit 48 kHz 2 channels".
std::string AudioFormatText(const AudioFormat& format);

} // namespace engines
