#include "engines/checks/mpeg_compat.h"

#include "engines/checks/program_stream.h"
#include "support/regular_file.h"
#include "support/string_format.h"
#include "support/translate.h"
#include "vcdbuild/bit_reader.h"
#include "vcdbuild/mpeg_packet_parser.h"
#include "vcdbuild/ps_layer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace engines {

namespace {

constexpr double kNtscRate = 30000.0 / 1001.0;
constexpr double kFilmRate = 24000.0 / 1001.0;
constexpr std::uint32_t kVariableBitRate = 0x3FFFF;   // the sequence header's "variable" value
constexpr std::int64_t kDvdMpeg1MaxBitRate = 1856000; // MPEG-1 video on a DVD
// The sequence header counts the bit rate in these units, rounded up.
constexpr std::int64_t kBitRateUnit = 400;

struct DiscRules {
    const char* name; // "a VCD"
    int version;      // of the program stream and the video
    std::int64_t maxVideoBitRate;
    int maxAudioStreams;
};

const DiscRules& RulesOf(DiscKind kind) {
    static const DiscRules kVcd{PELLAM_TR_NOOP("Pellam", "a VCD"), 1, 1151929, 1};
    static const DiscRules kSvcd{PELLAM_TR_NOOP("Pellam", "an SVCD"), 2, 2600000, 2};
    static const DiscRules kDvd{PELLAM_TR_NOOP("Pellam", "a DVD"), 2, 9800000, 8};
    return kind == DiscKind::Vcd ? kVcd : kind == DiscKind::Svcd ? kSvcd : kDvd;
}

bool Near(double rate, double wanted) {
    return std::fabs(rate - wanted) < 0.01;
}

// After a bit rate that was measured: the header gave none.
constexpr char kMeasuredRate[] = PELLAM_TR_NOOP("Pellam", " (measured; the header says variable)");

// "29.97 frames/s", "23.976 frames/s", "15 frames/s".
std::string RateText(double rate) {
    if (rate <= 0) return PELLAM_TR_NOOP("Pellam", "an undefined frame rate");
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", rate);
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return support::TrFill(PELLAM_TR_NOOP("Pellam", "%1 frames/s"), {s});
}

// The parts of the video stream the image builder's scanner does not keep: the number of
// pictures, the bytes, and the bit rate extension of an MPEG-2 sequence extension. Start codes
// may be split between packets.
class VideoElementaryScan {
  public:
    void Feed(const std::uint8_t* p, std::size_t n) {
        bytes += n;
        std::size_t i = 0;
        while (i < n) {
            std::uint8_t b = p[i];
            if (codeNext_) {
                codeNext_ = false;
                state_ = (state_ << 8) | b;
                ++i;
                OnCode(b);
                continue;
            }
            if (have_ < need_) {
                capture_[have_++] = b;
                state_ = (state_ << 8) | b;
                ++i;
                if (have_ == need_) OnCaptured();
                continue;
            }
            const void* hit = std::memchr(p + i, 1, n - i);
            std::size_t q =
                hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p) : n;
            for (std::size_t k = q - i > 4 ? q - 4 : i; k < q; ++k)
                state_ = (state_ << 8) | p[k];
            if (!hit) break;
            state_ = (state_ << 8) | 1;
            i = q + 1;
            if ((state_ & 0xFFFFFF) == 1) codeNext_ = true;
        }
    }

    std::uint64_t bytes = 0;
    std::uint32_t pictures = 0;
    bool sequenceSeen = false;
    bool extensionSeen = false; // a sequence extension: the video is MPEG-2
    std::uint32_t bitRateExtension = 0;
    // Of the first sequence header and its extension: the rate is the code's, times (n+1)/(d+1).
    int frameRateCode = -1;
    int frameRateN = 0, frameRateD = 0;
    int aspectCode = 0; // of the first sequence header
    bool progressiveSequence = false;
    bool repeatFirstField = false; // in some picture coding extension
    bool pictureBeforeSequence = false;

  private:
    void OnCode(std::uint8_t code) {
        if (code == 0x00) {
            if (!sequenceSeen) pictureBeforeSequence = true;
            ++pictures;
        } else if (code == kSequenceCode) {
            if (!sequenceSeen) Capture(ps::kPictureFormatLength);
            sequenceSeen = true;
        } else if (code == kExtensionCode && sequenceSeen) {
            Capture(kExtensionLength);
        }
    }
    void Capture(std::size_t n) {
        capturing_ = state_ & 0xFF;
        need_ = n;
        have_ = 0;
    }
    void OnCaptured() {
        const std::size_t captured = need_;
        need_ = have_ = 0;
        if (capturing_ == kSequenceCode) {
            ps::SequenceHeader h;
            if (!ps::ParsePictureFormat(capture_, captured, h)) return;
            aspectCode = static_cast<int>(h.aspectCode);
            frameRateCode = static_cast<int>(h.frameRateCode);
            return;
        }
        BitReader r(capture_, captured);
        const std::uint32_t id = r.Read(4);
        if (id == 8) {              // picture coding extension
            r.Skip(16 + 2 + 2 + 6); // f codes, DC precision, structure, five flags and the scan
            if (r.Read(1)) repeatFirstField = true;
            return;
        }
        if (id != 1 || extensionSeen) return; // only the first sequence extension counts
        r.Skip(8);                            // profile and level
        progressiveSequence = r.Read(1) != 0;
        r.Skip(2 + 2 + 2); // chroma, size extensions
        bitRateExtension = r.Read(12);
        r.Skip(1 + 8 + 1); // marker, buffer size extension, low delay
        frameRateN = static_cast<int>(r.Read(2));
        frameRateD = static_cast<int>(r.Read(5));
        extensionSeen = true;
    }

    static constexpr std::uint8_t kSequenceCode = ps::kSequenceStart & 0xFF;
    static constexpr std::uint8_t kExtensionCode = ps::kExtensionStart & 0xFF;
    // A sequence or picture coding extension: its identifier and the fields read here.
    static constexpr std::size_t kExtensionLength = 6;
    static_assert(ps::kPictureFormatLength <= kExtensionLength);

    std::uint32_t state_ = 0xFFFFFFFF; // the last four bytes seen
    bool codeNext_ = false;
    std::uint8_t capture_[kExtensionLength] = {};
    std::uint32_t capturing_ = 0; // the start code whose bytes are being captured
    std::size_t need_ = 0, have_ = 0;
};

struct AudioStream {
    std::uint8_t id = 0;
    int subStream = -1;
    AudioCodec codec = AudioCodec::Unknown;
    bool headerFound = false;
    int mpegVersion = 0; // 1, 2, or 25 for MPEG-2.5
    int layer = 0;
    int samplingRate = 0;
    int channels = 0;
    int bits = 0; // LPCM

    std::string Name() const {
        return subStream >= 0 ? support::StringPrintf("0x%02X", subStream)
                              : support::StringPrintf("0x%02X", id);
    }
};

// The first frame header whose fields are all allowed; a sync inside the audio data may be
// followed by anything.
void ReadMpegAudioHeader(AudioStream& a, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        ps::AudioFrameHeader h;
        if (!ps::ParseAudioFrameHeader(p + i, n - i, h) || !h.Valid()) continue;
        a.mpegVersion = h.Version();
        a.layer = h.Layer();
        a.samplingRate = h.SamplingRate();
        a.channels = h.mode == 3 ? 1 : 2;
        a.headerFound = true;
        return;
    }
}

void ReadAc3Header(AudioStream& a, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; ++i) {
        if (p[i] != 0x0B || p[i + 1] != 0x77) continue;
        int code = p[i + 4] >> 6;
        if (code == 3) continue;
        static constexpr int kRates[3] = {48000, 44100, 32000};
        a.samplingRate = kRates[code];
        // The coding mode gives the full-range channels; the low-frequency one follows after
        // the mixing levels that mode carries.
        static constexpr int kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
        BitReader r(p + i + 6, 2);
        const std::uint32_t mode = r.Read(3);
        if ((mode & 1) && mode != 1) r.Skip(2);
        if (mode & 4) r.Skip(2);
        if (mode == 2) r.Skip(2);
        a.channels = kChannels[mode] + static_cast<int>(r.Read(1));
        a.headerFound = true;
        return;
    }
}

// The DVD audio header after the sub-stream byte, the frame count and the first access unit
// pointer: emphasis and frame number, then sample size, rate and channels.
void ReadLpcmHeader(AudioStream& a, const std::uint8_t* p, std::size_t n) {
    if (n < 6) return;
    static constexpr int kBits[4] = {16, 20, 24, 0};
    static constexpr int kRates[4] = {48000, 96000, 44100, 32000};
    a.bits = kBits[p[5] >> 6];
    a.samplingRate = kRates[(p[5] >> 4) & 3];
    a.channels = (p[5] & 7) + 1;
    a.headerFound = a.bits != 0;
}

// The image builder's log, kept off the console: the check speaks through its reason only.
struct QuietLog {
    QuietLog() : sink(std::fopen("/dev/null", "w")), log(nullptr, 0, 5, false) {
        if (sink) log.SetConsoleStreams(sink.get(), sink.get());
    }
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> sink;
    CVcdLog log;
};

// What one pass over the file finds.
struct Survey {
    MpegScanContext scan;
    int version = 0;
    bool mixedVersions = false;
    VideoElementaryScan video;
    std::vector<std::uint8_t> otherVideo; // video stream ids other than 0xE0
    std::vector<AudioStream> audio;
    std::vector<int> privateSubStreams; // of private stream 1, not audio
    bool videoPts = false;
    std::uint64_t videoMinPts = 0, videoMaxPts = 0;
    // The first pack that, with whatever follows it up to the next pack, fills more than a CD
    // sector: the image builder lays one pack into each sector.
    std::int64_t bigPackOffset = -1;
    std::int64_t bigPackLength = 0;
};

void NotePackSpan(Survey& s, std::int64_t offset, std::int64_t end) {
    if (offset < 0 || s.bigPackOffset >= 0) return;
    if (end - offset > static_cast<std::int64_t>(kMpegPackSize)) {
        s.bigPackOffset = offset;
        s.bigPackLength = end - offset;
    }
}

AudioStream& AudioOf(Survey& s, std::uint8_t id, int subStream) {
    for (AudioStream& a : s.audio)
        if (a.id == id && a.subStream == subStream) return a;
    AudioStream a;
    a.id = id;
    a.subStream = subStream;
    s.audio.push_back(a);
    return s.audio.back();
}

template <typename T> void AddOnce(std::vector<T>& list, T value) {
    for (const T& v : list)
        if (v == value) return;
    list.push_back(value);
}

void Look(Survey& s, const PsPack& pack, const PsPacket& packet) {
    const std::uint8_t* payload = pack.bytes.data() + packet.payloadOffset;
    const std::size_t n = packet.payloadLength;
    const std::uint8_t id = packet.streamId;
    if (id == ps::kVideoId) {
        s.video.Feed(payload, n);
        if (packet.hasPts) {
            if (!s.videoPts || packet.pts < s.videoMinPts) s.videoMinPts = packet.pts;
            if (!s.videoPts || packet.pts > s.videoMaxPts) s.videoMaxPts = packet.pts;
            s.videoPts = true;
        }
    } else if (id > ps::kVideoId) {
        AddOnce(s.otherVideo, id);
    } else if (id >= ps::kAudioId) {
        AudioStream& a = AudioOf(s, id, -1);
        a.codec = AudioCodec::Mpeg;
        if (!a.headerFound) ReadMpegAudioHeader(a, payload, n);
    } else if (id == ps::kPrivateStream1Id && packet.subStreamId >= 0) {
        int sub = packet.subStreamId;
        if (sub >= 0x80 && sub <= 0x8F) {
            AudioStream& a = AudioOf(s, id, sub);
            a.codec = sub <= 0x87 ? AudioCodec::Ac3 : AudioCodec::Dts;
            // Skip the sub-stream byte, the frame count and the first access unit pointer.
            if (a.codec == AudioCodec::Ac3 && !a.headerFound && n > 4)
                ReadAc3Header(a, payload + 4, n - 4);
        } else if (sub >= 0xA0 && sub <= 0xA7) {
            AudioStream& a = AudioOf(s, id, sub);
            a.codec = AudioCodec::Lpcm;
            if (!a.headerFound) ReadLpcmHeader(a, payload, n);
        } else {
            AddOnce(s.privateSubStreams, sub);
        }
    }
}

// Whether bytes `from` to `end` of the file are zeros, the last four perhaps a program end code.
bool OnlyPadding(const std::string& path, std::int64_t from, std::int64_t end) {
    std::string error;
    const int fd = support::OpenRegularFile(path, &error);
    if (fd < 0) return false;
    std::vector<std::uint8_t> chunk(64 * 1024);
    bool padding = true;
    for (std::int64_t at = from; padding && at < end;) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(end - at, static_cast<std::int64_t>(chunk.size())));
        const ssize_t got = ::pread(fd, chunk.data(), want, at);
        if (got <= 0) {
            padding = false;
            break;
        }
        for (ssize_t i = 0; i < got && padding; ++i) {
            const std::int64_t fromEnd = end - (at + i); // 4 for the first byte of the last four
            const std::uint8_t endCode = fromEnd == 2 ? 0x01 : fromEnd == 1 ? 0xB9 : 0;
            padding = chunk[static_cast<std::size_t>(i)] == 0 ||
                      (end - from >= 4 && chunk[static_cast<std::size_t>(i)] == endCode);
        }
        at += got;
    }
    ::close(fd);
    return padding;
}

// Reads the whole file; false with the reason when it is no readable program stream.
bool Read(const std::string& path, const std::atomic<int>* cancel, Survey& s, MpegFacts& facts,
          std::string& reason) {
    ProgramStreamReader reader;
    if (!reader.Open(path)) {
        facts.fileSize = reader.size();
        reason = reader.error();
        return false;
    }
    facts.fileSize = reader.size();
    QuietLog quiet;
    PsPack pack;
    std::int64_t lastOffset = -1;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed) != 0) {
            reason = "Cancelled.";
            return false;
        }
        PsResult r = reader.Next(pack);
        if (r == PsResult::End) {
            // Zeros and a final end code past the last pack's sector are no stream data: the
            // builder writes them as empty sectors or leaves them out.
            const std::int64_t sectorEnd = lastOffset + static_cast<std::int64_t>(kMpegPackSize);
            if (lastOffset >= 0 && reader.size() > sectorEnd &&
                !OnlyPadding(path, sectorEnd, reader.size()))
                NotePackSpan(s, lastOffset, reader.size());
            break;
        }
        if (r == PsResult::Error) {
            reason = reader.error();
            return false;
        }
        NotePackSpan(s, lastOffset, pack.offset);
        lastOffset = pack.offset;
        if (s.version == 0)
            s.version = pack.version;
        else if (s.version != pack.version)
            s.mixedVersions = true;
        // The builder's parser reads the sequence header of every video stream; a pack it does
        // not understand only leaves out that pack's facts.
        ParsePacket(pack.bytes.data(), pack.bytes.size(), true, s.scan, quiet.log);
        for (const PsPacket& packet : pack.packets)
            Look(s, pack, packet);
    }
    return true;
}

bool PictureFits(DiscKind kind, int w, int h, double rate) {
    bool ntsc = Near(rate, kNtscRate) || Near(rate, kFilmRate);
    bool pal = Near(rate, 25);
    switch (kind) {
    case DiscKind::Vcd:
        return w == 352 && ((h == 240 && ntsc) || (h == 288 && pal));
    case DiscKind::Svcd:
        return (w == 480 && h == 480 && Near(rate, kNtscRate)) || (w == 480 && h == 576 && pal);
    case DiscKind::Dvd: {
        // Film reaches a DVD only as 29.97 frames/s with pulldown flags.
        const bool video = Near(rate, kNtscRate);
        if ((w == 720 || w == 704 || w == 352) && ((h == 480 && video) || (h == 576 && pal)))
            return true;
        return w == 352 && ((h == 240 && video) || (h == 288 && pal));
    }
    }
    return false;
}

const char* PictureRule(DiscKind kind) {
    switch (kind) {
    case DiscKind::Vcd:
        return PELLAM_TR_NOOP("Pellam", "352x240 at 29.97 or 23.976 frames/s, or 352x288 at 25");
    case DiscKind::Svcd:
        return PELLAM_TR_NOOP("Pellam", "480x480 at 29.97 frames/s, or 480x576 at 25");
    case DiscKind::Dvd:
        return PELLAM_TR_NOOP("Pellam", "720, 704 or 352 by 480 at 29.97 frames/s or by 576 at 25, "
                                        "or 352x240 at 29.97 or 352x288 at 25");
    }
    return "";
}

const char* CodecName(const AudioStream& a) {
    switch (a.codec) {
    case AudioCodec::Ac3:
        return "AC-3";
    case AudioCodec::Lpcm:
        return "LPCM";
    case AudioCodec::Dts:
        return "DTS";
    default:
        break;
    }
    if (a.mpegVersion == 1 && a.layer == 2) return "MPEG-1 Layer II";
    static const char* const kNames[] = {
        "MPEG-1 Layer I",   "MPEG-1 Layer II",   "MPEG-1 Layer III",
        "MPEG-2 Layer I",   "MPEG-2 Layer II",   "MPEG-2 Layer III",
        "MPEG-2.5 Layer I", "MPEG-2.5 Layer II", "MPEG-2.5 Layer III"};
    int row = a.mpegVersion == 1 ? 0 : a.mpegVersion == 2 ? 1 : 2;
    int layer = a.layer >= 1 && a.layer <= 3 ? a.layer : 2;
    return kNames[row * 3 + layer - 1];
}

std::string CheckAudio(DiscKind kind, const DiscRules& rules, const Survey& s) {
    if (s.audio.empty()) return PELLAM_TR_NOOP("Pellam", "The file has no audio stream.");
    if (static_cast<int>(s.audio.size()) > rules.maxAudioStreams)
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The file has %1 audio streams, but %2 takes at most %3."),
            {std::to_string(s.audio.size()), rules.name, std::to_string(rules.maxAudioStreams)});
    const int wantedRate = kind == DiscKind::Dvd ? 48000 : 44100;
    const bool dvd = kind == DiscKind::Dvd;
    for (const AudioStream& a : s.audio) {
        bool mp2 = a.codec == AudioCodec::Mpeg && a.mpegVersion == 1 && a.layer == 2;
        bool codecOk = a.codec == AudioCodec::Ac3 || a.codec == AudioCodec::Lpcm ? dvd : mp2;
        if (a.codec == AudioCodec::Dts || (a.codec == AudioCodec::Lpcm && !dvd) ||
            (a.headerFound && !codecOk))
            return support::TrFill(
                dvd ? PELLAM_TR_NOOP("Pellam", "The audio stream %1 is %2, but %3 needs MPEG-1 "
                                               "Layer II, AC-3 or LPCM audio.")
                    : PELLAM_TR_NOOP(
                          "Pellam",
                          "The audio stream %1 is %2, but %3 needs MPEG-1 Layer II audio."),
                {a.Name(), CodecName(a), rules.name});
        if (!a.headerFound)
            return support::TrFill(
                PELLAM_TR_NOOP("Pellam", "The audio stream %1 has no readable frame header."),
                {a.Name()});
        if (a.samplingRate != wantedRate)
            return support::TrFill(
                PELLAM_TR_NOOP("Pellam", "The audio stream %1 is sampled at %2 kHz, but %3 needs "
                                         "%4 kHz."),
                {a.Name(), support::StringPrintf("%g", a.samplingRate / 1000.0), rules.name,
                 support::StringPrintf("%g", wantedRate / 1000.0)});
    }
    return "";
}

// The rate the stream declares: its code's (with the unofficial low rates some MPEG-1 encoders
// write in codes 9 to 13), times the MPEG-2 extension's (n+1)/(d+1).
double DeclaredFrameRate(const VideoElementaryScan& video, double codeRate) {
    static constexpr double kUnofficial[] = {15, 5, 10, 12, 15}; // codes 9..13
    const int code = video.frameRateCode;
    double rate = codeRate;
    if (code >= 9 && code <= 13) rate = kUnofficial[code - 9];
    if (video.extensionSeen) rate = rate * (video.frameRateN + 1) / (video.frameRateD + 1);
    return rate;
}

// The facts of the video stream 0xE0, as far as they were read.
void FillFacts(const Survey& s, MpegFacts& facts) {
    const MpegVideoInfo& v = s.scan.stream.video[0];
    if (!v.seen) return;
    facts.width = static_cast<int>(v.hsize);
    facts.height = static_cast<int>(v.vsize);
    facts.frameRate = DeclaredFrameRate(s.video, v.frameRate);
    if (s.video.pictures > 0 && facts.frameRate > 0)
        facts.seconds = s.video.pictures / facts.frameRate;
    else if (s.videoPts)
        facts.seconds = static_cast<double>(s.videoMaxPts - s.videoMinPts) / 90000.0;

    const std::uint32_t field = v.bitRate / 400;
    if (field == kVariableBitRate && s.video.bitRateExtension == 0) {
        // A variable rate stream: judged by its average over the playing time.
        facts.bitRateMeasured = true;
        facts.bitRate = facts.seconds > 0
                            ? static_cast<std::int64_t>(std::llround(
                                  static_cast<double>(s.video.bytes) * 8.0 / facts.seconds))
                            : 0;
    } else {
        facts.bitRate =
            static_cast<std::int64_t>((std::uint64_t(s.video.bitRateExtension) << 18) | field) *
            kBitRateUnit;
    }
}

// The video flags and the title-set format, read for every disc kind.
void FillDvdFacts(const Survey& s, MpegFacts& facts) {
    const VideoElementaryScan& v = s.video;
    if (!v.sequenceSeen) return;
    facts.videoVersion = v.extensionSeen ? 2 : 1;
    facts.aspectCode = v.aspectCode;
    facts.progressiveSequence = v.progressiveSequence;
    facts.pulldown = v.repeatFirstField;
    facts.pictureBeforeSequence = v.pictureBeforeSequence;

    facts.dvd.tv = TvSystemOf(facts.height, facts.frameRate);
    facts.dvd.aspect = AspectOf(facts.videoVersion, v.aspectCode);
    for (const AudioStream& a : s.audio)
        facts.dvd.audio.push_back({a.codec, a.samplingRate, a.channels, a.bits});
}

// The rules of DVD video the picture-size rule does not cover.
std::string CheckDvdVideo(const MpegFacts& f) {
    if (f.pictureBeforeSequence)
        return PELLAM_TR_NOOP("Pellam", "The video starts in the middle of a stream: its first "
                                        "picture comes before any sequence header.");
    const std::string rate = RateText(f.frameRate);
    if (Near(f.frameRate, kFilmRate) || Near(f.frameRate, 24)) {
        if (f.pulldown)
            return support::TrFill(
                PELLAM_TR_NOOP("Pellam", "The video's sequence header gives %1 with pulldown "
                                         "flags, but a DVD needs such film marked as 29.97 "
                                         "frames/s."),
                {rate});
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The video runs at %1 without pulldown flags, but a DVD needs "
                                     "25 or 29.97 frames/s (film only with 3:2 pulldown flags)."),
            {rate});
    }
    if (f.videoVersion == 1 &&
        !(f.width == 352 && ((f.height == 240 && Near(f.frameRate, kNtscRate)) ||
                             (f.height == 288 && Near(f.frameRate, 25)))))
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The video is MPEG-1 at %1x%2 and %3, but a DVD takes MPEG-1 "
                                     "video only at 352x240 and 29.97 frames/s or 352x288 and 25."),
            {std::to_string(f.width), std::to_string(f.height), rate});
    if (f.videoVersion == 1 && f.bitRate > kDvdMpeg1MaxBitRate)
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The MPEG-1 video bit rate is %1 bit/s%2, but a DVD takes "
                                     "MPEG-1 video of at most %3 bit/s."),
            {std::to_string(f.bitRate), f.bitRateMeasured ? kMeasuredRate : "",
             std::to_string(kDvdMpeg1MaxBitRate)});
    if (f.videoVersion == 2 && f.dvd.aspect == DisplayAspect::Unknown)
        return f.aspectCode == 4
                   ? PELLAM_TR_NOOP("Pellam", "The video's display aspect is 2.21:1, but a DVD "
                                              "shows 4:3 or 16:9.")
                   : support::TrFill(PELLAM_TR_NOOP("Pellam", "The video's aspect code %1 is not "
                                                              "defined, but a DVD needs 4:3 or "
                                                              "16:9."),
                                     {std::to_string(f.aspectCode)});
    return "";
}

std::string CheckRules(DiscKind kind, const Survey& s, const MpegFacts& facts) {
    const DiscRules& rules = RulesOf(kind);
    if (s.mixedVersions) return PELLAM_TR_NOOP("Pellam", "The file mixes MPEG-1 and MPEG-2 packs.");
    if (kind != DiscKind::Dvd && s.bigPackOffset >= 0)
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The pack at byte %1 is %2 bytes long, larger than the %3 "
                                     "bytes one sector of %4 holds."),
            {std::to_string(s.bigPackOffset), std::to_string(s.bigPackLength),
             std::to_string(kMpegPackSize), rules.name});
    if (!s.video.sequenceSeen || !s.scan.stream.video[0].seen)
        return PELLAM_TR_NOOP("Pellam", "The file has no video stream.");
    if (!s.otherVideo.empty())
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The file has %1 video streams, but %2 takes one."),
            {std::to_string(1 + s.otherVideo.size()), rules.name});

    const int videoVersion = s.video.extensionSeen ? 2 : 1;
    // A DVD carries MPEG-1 video too, in either kind of program stream; CheckDvdVideo says where.
    const bool dvdMpeg1 = kind == DiscKind::Dvd && videoVersion == 1;
    if (s.version != rules.version && !dvdMpeg1)
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam",
                           "The file is an MPEG-%1 program stream, but %2 needs MPEG-%3."),
            {std::to_string(s.version), rules.name, std::to_string(rules.version)});
    if (videoVersion != rules.version && !dvdMpeg1)
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The video is MPEG-%1, but %2 needs MPEG-%3 video."),
            {std::to_string(videoVersion), rules.name, std::to_string(rules.version)});
    if (kind == DiscKind::Dvd) {
        std::string dvdVideo = CheckDvdVideo(facts);
        if (!dvdVideo.empty()) return dvdVideo;
    }
    if (!PictureFits(kind, facts.width, facts.height, facts.frameRate))
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The picture is %1x%2 at %3, but %4 needs %5."),
            {std::to_string(facts.width), std::to_string(facts.height), RateText(facts.frameRate),
             rules.name, PictureRule(kind)});
    // A header can only say the limit rounded up to its unit: 1,151,929 is written 1,152,000.
    const std::int64_t headerLimit =
        (rules.maxVideoBitRate + kBitRateUnit - 1) / kBitRateUnit * kBitRateUnit;
    if (facts.bitRate > (facts.bitRateMeasured ? rules.maxVideoBitRate : headerLimit))
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The video bit rate is %1 bit/s%2, but %3 allows at most %4 "
                                     "bit/s."),
            {std::to_string(facts.bitRate), facts.bitRateMeasured ? kMeasuredRate : "", rules.name,
             std::to_string(rules.maxVideoBitRate)});

    std::string audio = CheckAudio(kind, rules, s);
    if (!audio.empty()) return audio;

    for (int sub : s.privateSubStreams) {
        if (kind == DiscKind::Svcd && sub >= kMpegOgtChannels)
            return support::TrFill(
                PELLAM_TR_NOOP("Pellam", "The file carries subtitles on channel %1, but an SVCD "
                                         "has channels 0 to %2."),
                {std::to_string(sub), std::to_string(kMpegOgtChannels - 1)});
        if (kind == DiscKind::Vcd)
            return PELLAM_TR_NOOP("Pellam", "The file carries a private stream (such as "
                                            "subtitles), which a VCD cannot hold.");
        // DVD sub-pictures (0x20..0x3F) and other private data do not matter here.
    }
    return "";
}

} // namespace

MpegCheckResult CheckMpegFile(const std::string& path, DiscKind kind,
                              const std::atomic<int>* cancel) {
    MpegCheckResult result;
    Survey survey;
    bool read = Read(path, cancel, survey, result.facts, result.reason);
    FillFacts(survey, result.facts);
    FillDvdFacts(survey, result.facts);
    if (!read) return result;
    result.reason = CheckRules(kind, survey, result.facts);
    result.ok = result.reason.empty();
    return result;
}

} // namespace engines
