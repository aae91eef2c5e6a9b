/*
 * Runs MPEG file checks and program-stream demultiplexing on one worker thread per caller record,
 * and reports each result by filling the record and then posting a window message. Start keeps one
 * Lane per record address. Starting a new job cancels the one before under its reportLock, so a
 * cancelled job never fills or posts again, and the record passes to the newer job. Demux writes
 * video payloads to base.m2v and each audio stream to its own file, adds a sequence end code if
 * the video lacks one, and deletes every output on error. On success the audio paths are stored by
 * record in DemuxedAudioFiles, which DemuxedAudio reads back, and the destructor cancels all
 * current jobs before the lanes' workers are joined.
 */
#include "engines/mpgtx/system_mpgtx.h"

#include "engines/checks/mpeg_compat.h"
#include "engines/checks/program_stream.h"
#include "engines/mjpgtools/system_mplex.h"
#include "platform/worker.h"
#include "support/fixed_field.h"
#include "vcdbuild/ps_layer.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engines {

namespace {

// Held by shared_ptr in both the lane and the posted closure, so a job that has been replaced in
// its lane stays alive until its closure returns.
struct Job {
    std::atomic<int> cancel{0}; // superseded, or the engine goes away: stop without a report
    std::mutex reportLock;      // a report and the cancel exclude each other
};

constexpr char kNoThreadText[] = "Cannot start a thread.";

// Taking reportLock makes Cancel wait for any Report in progress. Once it returns, no later Report
// of this job fills or posts.
void Cancel(Job& job) {
    std::lock_guard<std::mutex> hold(job.reportLock);
    job.cancel = 1;
}

// Fills the record and posts the message, unless the job has been cancelled: from then on the
// record belongs to the next job.
void Report(Job& job, platform::HWND window, unsigned message, platform::WPARAM wParam,
            platform::LPARAM lParam, const std::function<void()>& fill) {
    // The flag test, the fill and the post all happen under the lock Cancel takes, so a record is
    // never written by a job after its Cancel has returned.
    std::lock_guard<std::mutex> hold(job.reportLock);
    if (job.cancel) return;
    fill();
    platform::PostMessage(window, message, wParam, lParam);
}

// The field may have no terminator. strnlen stops at size, so a full field of 8 non-zero
// characters gives an 8-character string without reading past the field.
std::string Bounded(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}

// The job's cancel flag is handed to CheckMpegFile, and the result is checked against the DVD
// rules.
void RunCheck(Job& job, _mpgtx_check_param_* param, const std::string& path, platform::HWND window,
              unsigned message) {
    MpegCheckResult result = CheckMpegFile(path, DiscKind::Dvd, &job.cancel);
    // wParam is 0 when result.ok and 1 otherwise, and lParam is always 0. The record's fields,
    // including the refusal reason, are filled in both cases.
    Report(job, window, message, result.ok ? 0 : 1, 0, [&] {
        param->fileSize = result.facts.fileSize;
        param->seconds = static_cast<float>(result.facts.seconds);
        param->width = result.facts.width;
        param->height = result.facts.height;
        param->frameRate = static_cast<float>(result.facts.frameRate);
        SetCheckRefusalReason(*param, result.reason);
        SetCheckDvdFormat(*param, result.facts.dvd);
    });
}

// Owns one output file. error_ keeps the errno of the last failing call so that Failure can
// describe it.
class Output {
  public:
    explicit Output(std::string path) : path_(std::move(path)) {}
    ~Output() {
        if (file_) std::fclose(file_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool Open() {
        file_ = std::fopen(path_.c_str(), "wb");
        // errno is saved at once so that later library calls cannot change it before Failure reads
        // it.
        if (!file_) error_ = errno;
        return file_ != nullptr;
    }
    bool Write(const std::uint8_t* data, std::size_t n) {
        // An empty payload returns before fwrite. bytes_ counts only payload actually written, so
        // bytes() of 0 after the pack loop means no video data at all.
        if (n == 0) return true;
        if (std::fwrite(data, 1, n, file_) != n) {
            error_ = errno;
            return false;
        }
        bytes_ += n;
        return true;
    }
    // file_ is cleared before fclose, so a second Close, such as the one in Remove after a failed
    // Close, does nothing and returns true.
    bool Close() {
        std::FILE* f = file_;
        file_ = nullptr;
        if (f && std::fclose(f) != 0) {
            error_ = errno;
            return false;
        }
        return true;
    }
    void Remove() {
        Close();
        std::remove(path_.c_str());
    }
    std::string Failure() const {
        // When no errno was recorded (error_ is 0), the text for EIO is used instead.
        return "Cannot write " + path_ + ": " + std::strerror(error_ ? error_ : EIO) + ".";
    }
    std::uint64_t bytes() const { return bytes_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t bytes_ = 0;
    int error_ = 0;
};

// One audio stream of the file, written to its own elementary stream file.
struct AudioTrack {
    int id = 0;
    // A track is found by the pair id and subStream, both copied from the first packet seen for
    // that stream.
    int subStream = -1;
    bool lpcm = false;
    std::unique_ptr<Output> out;
};

enum class AudioKind { None, Mpeg, Ac3, Lpcm };

// MPEG audio is any stream id in [kAudioId, kVideoId). Private stream 1 is split by sub-stream id,
// with eight values each for AC-3 and LPCM. Every other stream, including other private
// sub-streams, is None and skipped.
AudioKind KindOf(const PsPacket& p) {
    if (p.streamId >= ps::kAudioId && p.streamId < ps::kVideoId) return AudioKind::Mpeg;
    if (p.streamId != ps::kPrivateStream1Id) return AudioKind::None;
    if (p.subStreamId >= 0x80 && p.subStreamId <= 0x87) return AudioKind::Ac3;
    if (p.subStreamId >= 0xA0 && p.subStreamId <= 0xA7) return AudioKind::Lpcm;
    return AudioKind::None;
}

// Bytes of private stream 1 before the audio data: the sub-stream byte, the frame count and the
// first access unit pointer, and for LPCM three bytes more of sample format.
constexpr std::size_t kPrivateHeader = 4;
constexpr std::size_t kLpcmHeader = 7;

// The LPCM format in the private header's sixth byte; false for one mplex cannot carry.
bool LpcmFormatOf(const std::uint8_t* data, std::size_t n, LpcmFormat& format) {
    // Needs the full seven-byte header so that data[5] lies inside it. For example, b = 0x91 gives
    // 0x91>>6 = 2 for 24 bits, (0x91>>4)&3 = 1 for 96000, and (0x91&7)+1 = 2 channels. A zero
    // entry in either table refuses the format.
    if (n < kLpcmHeader) return false;
    const std::uint8_t b = data[5];
    static constexpr int kBits[] = {16, 20, 24, 0};
    static constexpr int kRates[] = {48000, 96000, 0, 0};
    format.bits = kBits[b >> 6];
    format.rate = kRates[(b >> 4) & 3];
    format.channels = (b & 7) + 1;
    return format.bits && format.rate;
}

// Compared with the last four bytes of video written, and appended only when they differ.
constexpr std::uint8_t kSequenceEnd[] = {0x00, 0x00, 0x01, 0xB7};

// The audio files each record's last successful demultiplex wrote, kept for the burner.
class DemuxedAudioFiles {
  public:
    // Keyed by the record's address. A later Set for the same record replaces its list.
    void Set(const void* record, std::vector<std::string> paths) {
        std::lock_guard<std::mutex> hold(lock_);
        files_[record] = std::move(paths);
    }
    // Returns a copy, empty for a record never set, so callers hold no reference into the map
    // after the lock is released.
    std::vector<std::string> Get(const void* record) const {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = files_.find(record);
        return it == files_.end() ? std::vector<std::string>{} : it->second;
    }

  private:
    mutable std::mutex lock_;
    std::map<const void*, std::vector<std::string>> files_;
};

// Demultiplexes `input`; the error text, or empty on success with the audio files written in
// `audioPaths`. Partial outputs are removed.
std::string Demux(Job& job, _mpgtx_demuxer_param_* param, const std::string& input,
                  const std::string& base, platform::HWND window, unsigned message,
                  std::vector<std::string>& audioPaths) {
    ProgramStreamReader reader;
    if (!reader.Open(input)) return reader.error();
    Output video(base + ".m2v");
    if (!video.Open()) return video.Failure();
    std::vector<AudioTrack> tracks;
    // Deletes the video file and every track created so far, including a track whose Open failed.
    auto removeAll = [&] {
        video.Remove();
        for (AudioTrack& t : tracks)
            t.out->Remove();
    };

    std::string error;
    PsPack pack;
    int reported = 0;
    // Starting at 0xFF means a video shorter than four bytes cannot match the end code by chance.
    std::uint8_t tail[4] = {0xFF, 0xFF, 0xFF, 0xFF}; // the video's last bytes
    // With a size of 0, percent stays 0 and no progress is posted.
    const double size = static_cast<double>(reader.size());
    for (;;) {
        // Cancellation and the user's abort are checked once per pack, before it is read.
        if (job.cancel) {
            error = "Cancelled.";
            break;
        }
        if (DemuxAbortRequested(*param)) {
            error = "Aborted by user.";
            break;
        }
        PsResult r = reader.Next(pack);
        if (r == PsResult::End) break;
        if (r == PsResult::Error) {
            error = reader.error();
            break;
        }
        // A break inside this loop leaves only the packet loop. The check after it then ends the
        // pack loop.
        for (const PsPacket& p : pack.packets) {
            const std::uint8_t* data = pack.bytes.data() + p.payloadOffset;
            std::size_t n = p.payloadLength;
            if (p.streamId == ps::kVideoId) {
                if (!video.Write(data, n)) {
                    error = video.Failure();
                    break;
                }
                // Only up to the last four bytes of each payload are shifted in, so tail holds the
                // last four video bytes across packet boundaries. For example, tail WXYZ followed
                // by a payload AB becomes YZAB.
                for (std::size_t i = n > 4 ? n - 4 : 0; i < n; ++i) {
                    std::memmove(tail, tail + 1, 3);
                    tail[3] = data[i];
                }
                continue;
            }
            AudioKind kind = KindOf(p);
            if (kind == AudioKind::None) continue;
            AudioTrack* track = nullptr;
            for (AudioTrack& t : tracks)
                if (t.id == p.streamId && t.subStream == p.subStreamId) track = &t;
            if (!track) {
                // Streams beyond kMaxMplexAudioInputs are dropped without an error.
                if (static_cast<int>(tracks.size()) == kMaxMplexAudioInputs) continue;
                LpcmFormat format;
                // No track is recorded here, so a later packet of the same LPCM stream may still
                // start the track if its header is readable.
                if (kind == AudioKind::Lpcm && !LpcmFormatOf(data, n, format)) continue;
                // Files are numbered from 1 in the order streams are first seen.
                const int number = static_cast<int>(tracks.size()) + 1;
                std::string path = DemuxAudioBase(base, number) +
                                   (kind == AudioKind::Lpcm ? LpcmFileSuffix(format) : ".mpa");
                // The track is added before Open, so removeAll also removes its path when Open
                // fails.
                AudioTrack& t = tracks.emplace_back();
                t.id = p.streamId;
                t.subStream = p.subStreamId;
                t.lpcm = kind == AudioKind::Lpcm;
                t.out = std::make_unique<Output>(path);
                if (!t.out->Open()) {
                    error = t.out->Failure();
                    break;
                }
                track = &t;
            }
            // MPEG audio payloads are kept whole. Private stream 1 loses its 4-byte header, or 7
            // bytes for LPCM.
            std::size_t skip = p.streamId != ps::kPrivateStream1Id ? 0
                               : track->lpcm                       ? kLpcmHeader
                                                                   : kPrivateHeader;
            // Clamping means a payload shorter than its header writes nothing, instead of n - skip
            // wrapping around.
            skip = n < skip ? n : skip;
            if (!track->out->Write(data + skip, n - skip)) {
                error = track->out->Failure();
                break;
            }
        }
        if (!error.empty()) break;
        // Progress is posted only when the percent grows and stays below 100. 100 is set only by
        // RunDemux after success.
        int percent = size > 0 ? static_cast<int>(reader.position() * 100.0 / size) : 0;
        if (percent > reported && percent < 100) {
            reported = percent;
            float shown = static_cast<float>(percent);
            Report(job, window, message, 1, 0, [&] { SetDemuxPercent(*param, shown); });
        }
    }
    if (error.empty() && video.bytes() == 0) error = "The file has no video stream.";
    if (error.empty() && tracks.empty()) error = "The file has no audio stream.";
    // Without the end code the multiplexer never completes the last picture.
    if (error.empty() && std::memcmp(tail, kSequenceEnd, sizeof kSequenceEnd) != 0 &&
        !video.Write(kSequenceEnd, sizeof kSequenceEnd))
        error = video.Failure();
    // fclose can fail while flushing buffered data, so each Close is checked. The first failure
    // wins, and the remaining files are closed by removeAll.
    if (error.empty() && !video.Close()) error = video.Failure();
    for (AudioTrack& t : tracks)
        if (error.empty() && !t.out->Close()) error = t.out->Failure();
    // On any error every output is deleted, including files that were already closed.
    if (!error.empty()) {
        removeAll();
        return error;
    }
    for (const AudioTrack& t : tracks)
        audioPaths.push_back(t.out->path());
    return error;
}

// Clears the stored list first, so a failed or cancelled demux leaves no earlier list for this
// record.
void RunDemux(Job& job, _mpgtx_demuxer_param_* param, const std::string& input,
              const std::string& base, platform::HWND window, unsigned message,
              DemuxedAudioFiles& demuxed) {
    demuxed.Set(param, {});
    std::vector<std::string> audio;
    std::string error = Demux(job, param, input, base, window, message, audio);
    if (error.empty()) {
        // Success posts wParam 0 and lParam 0 with percent 100. Progress posts use wParam 1, and
        // failure posts lParam 1.
        Report(job, window, message, 0, 0, [&] {
            demuxed.Set(param, std::move(audio));
            SetDemuxPercent(*param, 100);
        });
        return;
    }
    // A superseded job's "Cancelled." text is dropped here, because Report sees the cancel flag.
    Report(job, window, message, 0, 1, [&] { support::CopyCutToField(param->errorText, error); });
}

class SystemMpgtx : public Mpgtx {
  public:
    ~SystemMpgtx() override;
    void mpgtx_Checkfile(_mpgtx_check_param_* param) override;
    void mpgtx_Demuxer(_mpgtx_demuxer_param_* param) override;
    std::vector<std::string> DemuxedAudio(const _mpgtx_demuxer_param_* param) const override;

  private:
    // The jobs of one record, one after another: a new one cancels the one before.
    struct Lane {
        // The most recent job posted for the record. Earlier jobs stay alive only through their
        // closures.
        std::shared_ptr<Job> current;
        platform::Worker worker;
    };
    // Runs `work` on the record's thread once any earlier job of the record has ended; that job
    // is cancelled first. `noThread` reports the failure when there is no thread to be had.
    void Start(const void* record, std::function<void(Job&)> work,
               const std::function<void(Job&)>& noThread);

    // Guards lanes_ and each lane's current pointer.
    std::mutex lock_;
    DemuxedAudioFiles demuxed_; // written by the jobs of the lanes, destroyed (joined) before it
    std::map<const void*, std::unique_ptr<Lane>> lanes_;
};

// Lanes are taken out under the lock, then cancelled and destroyed outside it. Cancel may wait on
// a Report in progress, which can post without needing lock_.
SystemMpgtx::~SystemMpgtx() {
    std::map<const void*, std::unique_ptr<Lane>> lanes;
    {
        std::lock_guard<std::mutex> hold(lock_);
        lanes.swap(lanes_);
    }
    for (auto& [record, lane] : lanes)
        if (lane->current) Cancel(*lane->current);
    lanes.clear(); // each lane's worker waits for its running job
}

// The lane is created on first use and kept until destruction, so each record keeps one worker.
void SystemMpgtx::Start(const void* record, std::function<void(Job&)> work,
                        const std::function<void(Job&)>& noThread) {
    auto job = std::make_shared<Job>();
    platform::WorkerResult posted;
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::unique_ptr<Lane>& lane = lanes_[record];
        if (!lane) lane = std::make_unique<Lane>();
        // The worker runs posted closures one after another, so the new job starts only after the
        // cancelled one has returned.
        if (lane->current) Cancel(*lane->current);
        lane->current = job;
        posted = lane->worker.Post([job, work = std::move(work)] {
            // Checked again when the closure runs, since the job may have been cancelled while
            // queued.
            if (!job->cancel) work(*job);
        });
    }
    // noThread runs outside lock_. The job is already current, so a later Start can still cancel
    // its report.
    if (posted != platform::WorkerResult::kPosted) noThread(*job);
}

// A null record is ignored. Path, window and message are copied now, but the job still writes
// results into *param, so the record must stay valid until the job ends or is cancelled.
void SystemMpgtx::mpgtx_Checkfile(_mpgtx_check_param_* param) {
    if (!param) return;
    std::string path = Bounded(param->path, sizeof param->path);
    platform::HWND window = param->window;
    unsigned message = static_cast<unsigned>(param->message);
    Start(
        param, [=](Job& job) { RunCheck(job, param, path, window, message); },
        [=](Job& job) {
            Report(job, window, message, 1, 0,
                   [&] { SetCheckRefusalReason(*param, kNoThreadText); });
        });
}

void SystemMpgtx::mpgtx_Demuxer(_mpgtx_demuxer_param_* param) {
    if (!param) return;
    std::string input = Bounded(param->input, sizeof param->input);
    std::string base = Bounded(param->outputBase, sizeof param->outputBase);
    platform::HWND window = param->window;
    unsigned message = static_cast<unsigned>(param->message);
    Start(
        param,
        [=, this](Job& job) { RunDemux(job, param, input, base, window, message, demuxed_); },
        [=](Job& job) {
            Report(job, window, message, 0, 1,
                   [&] { support::CopyCutToField(param->errorText, kNoThreadText); });
        });
}

// Empty while a demux of this record is running, since RunDemux clears the list first.
std::vector<std::string> SystemMpgtx::DemuxedAudio(const _mpgtx_demuxer_param_* param) const {
    return demuxed_.Get(param);
}

} // namespace

std::unique_ptr<Mpgtx> MakeSystemMpgtx() {
    return std::make_unique<SystemMpgtx>();
}

} // namespace engines
