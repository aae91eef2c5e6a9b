/*
 * Accessors for the packed checker and demultiplexer records. The two fields that the burner and
 * the library's thread share are read and written with relaxed atomic builtins. The DVD format and
 * the refusal reason are packed into the reserved byte ranges of the check record.
 * SetCheckDvdFormat and CheckDvdFormat are inverses: a marker byte, three header bytes and three
 * bytes per audio stream. When read back, out-of-range codes fall back to the defaults.
 */
#include "engines/mpgtx/mpgtx.h"

#include "support/fixed_field.h"

#include <algorithm>
#include <cstring>

namespace engines {

// The fields sit at 4-byte offsets of records the burner keeps as aligned objects, so the
// builtins below are whole loads and stores.
void RequestDemuxAbort(_mpgtx_demuxer_param_& param) {
    // Relaxed order gives only a whole value, with no ordering against the other fields.
    __atomic_store_n(&param.abort, 1, __ATOMIC_RELAXED);
}

bool DemuxAbortRequested(const _mpgtx_demuxer_param_& param) {
    return __atomic_load_n(&param.abort, __ATOMIC_RELAXED) != 0;
}

void SetDemuxPercent(_mpgtx_demuxer_param_& param, float percent) {
    std::uint32_t bits;
    // The float travels as its bit pattern, because the builtins work on the integer type. memcpy
    // avoids type punning.
    std::memcpy(&bits, &percent, sizeof bits);
    __atomic_store_n(reinterpret_cast<std::uint32_t*>(&param.percent), bits, __ATOMIC_RELAXED);
}

float DemuxPercent(const _mpgtx_demuxer_param_& param) {
    std::uint32_t bits =
        __atomic_load_n(reinterpret_cast<const std::uint32_t*>(&param.percent), __ATOMIC_RELAXED);
    float percent;
    std::memcpy(&percent, &bits, sizeof percent);
    return percent;
}

std::string CheckRefusalReason(const _mpgtx_check_param_& param) {
    const char* text = reinterpret_cast<const char*>(param.reserved1088);
    // strnlen stops at the end of the field when no terminator is there.
    return std::string(text, strnlen(text, sizeof param.reserved1088));
}

void SetCheckRefusalReason(_mpgtx_check_param_& param, const std::string& reason) {
    support::CopyCutToField(param.reserved1088, reason);
}

namespace {

// Layout of the format in the record: a byte 1 when set, the TV system, the aspect and the
// number of audio streams, then per stream the codec with the LPCM sample size, the channels
// and the sampling rate as an index of kRecordRates.
constexpr std::size_t kFormatHead = 4;
constexpr std::size_t kFormatStreamBytes = 3;
// (32 - 4) / 3 = 9 streams fit.
constexpr std::size_t kFormatStreams =
    (sizeof(_mpgtx_check_param_::reserved1044) - kFormatHead) / kFormatStreamBytes;
constexpr int kRecordRates[] = {0,     48000, 96000, 44100, 32000, 22050,
                                24000, 16000, 11025, 12000, 8000,  192000};
static_assert(kFormatStreams >= 8);

} // namespace

DvdFormat CheckDvdFormat(const _mpgtx_check_param_& param) {
    const std::uint8_t* b = param.reserved1044;
    DvdFormat format;
    // Without the marker (a zeroed record, for instance), the default format with no audio is
    // returned.
    if (b[0] != 1) return format;
    // Values beyond the known enums leave the defaults in place.
    if (b[1] <= static_cast<int>(TvSystem::Pal)) format.tv = static_cast<TvSystem>(b[1]);
    if (b[2] <= static_cast<int>(DisplayAspect::Wide))
        format.aspect = static_cast<DisplayAspect>(b[2]);
    const std::size_t count = std::min<std::size_t>(b[3], kFormatStreams);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = b + kFormatHead + i * kFormatStreamBytes;
        AudioFormat a;
        if ((s[0] & 0x0F) <= static_cast<int>(AudioCodec::Dts))
            a.codec = static_cast<AudioCodec>(s[0] & 0x0F);
        // The codes 1, 2 and 3 give 16, 20 and 24 bits. Code 0 gives 0.
        a.bits = s[0] >> 4 ? 12 + 4 * (s[0] >> 4) : 0; // 16, 20, 24
        a.channels = s[1];
        // An index beyond the table gives rate 0.
        a.samplingRate = s[2] < std::size(kRecordRates) ? kRecordRates[s[2]] : 0;
        format.audio.push_back(a);
    }
    return format;
}

void SetCheckDvdFormat(_mpgtx_check_param_& param, const DvdFormat& format) {
    std::uint8_t* b = param.reserved1044;
    // Zeroing first leaves unused stream slots empty and unmatched rates at index 0.
    std::memset(b, 0, sizeof param.reserved1044);
    b[0] = 1;
    b[1] = static_cast<std::uint8_t>(format.tv);
    b[2] = static_cast<std::uint8_t>(format.aspect);
    const std::size_t count = std::min(format.audio.size(), kFormatStreams);
    b[3] = static_cast<std::uint8_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const AudioFormat& a = format.audio[i];
        std::uint8_t* s = b + kFormatHead + i * kFormatStreamBytes;
        // For example, 20 bits gives (20 - 12) / 4 = 2. Sizes outside 16 to 24 give 0.
        const int bitsCode = a.bits >= 16 && a.bits <= 24 ? (a.bits - 12) / 4 : 0;
        s[0] = static_cast<std::uint8_t>(static_cast<int>(a.codec) | bitsCode << 4);
        s[1] = static_cast<std::uint8_t>(std::clamp(a.channels, 0, 255));
        // A rate missing from the table leaves the index at 0, which reads back as rate 0.
        for (std::size_t r = 0; r < std::size(kRecordRates); ++r)
            if (kRecordRates[r] == a.samplingRate) s[2] = static_cast<std::uint8_t>(r);
    }
}

std::string DemuxAudioBase(const std::string& base, int stream) {
    // Streams 1 and below use the base itself, while stream 3 gives base + "_a3".
    return stream <= 1 ? base : base + "_a" + std::to_string(stream);
}

} // namespace engines
