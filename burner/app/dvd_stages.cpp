/*
 * Runs the DVD stages of a burn job as a chain of window messages. Each list file is demultiplexed
 * by mpgtx into video and audio streams, which a worker thread multiplexes into numbered segment
 * files; after the last file, every segment is authored into the DVD folder. OnDemuxEvent,
 * OnMuxDone and OnAuthorEvent each handle one engine's report and start the next step, sending
 * each end, stop and failure to the job's state. The engines read the globals g_demuxParam,
 * g_authorParam and g_muxThreadParam, which OnMuxTimer also reads. SetJob must come before
 * StartDemux.
 */
#include "burner/app/dvd_stages.h"

#include "burner/app/format_duration.h"
#include "burner/app/job_folders.h"
#include "support/fixed_field.h"
#include "support/regular_file.h"
#include "support/string_format.h"
#include "support/translate.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

alignas(8) engines::_mpgtx_demuxer_param_ g_demuxParam;
engines::AuthorDvdParam g_authorParam;
MuxThreadParam g_muxThreadParam;

// The index has at least three digits: prefix "/tmp/w" and file 7 give "/tmp/w007", whose segments
// are "/tmp/w007_1.mpg", "/tmp/w007_2.mpg" and so on; file 1000 gives "/tmp/w1000".
std::string DemuxBase(const std::string& prefix, int fileIndex) {
    return prefix + support::StringPrintf("%03d", fileIndex);
}

std::string SegmentPattern(const std::string& prefix, int fileIndex) {
    return DemuxBase(prefix, fileIndex) + "_%d.mpg";
}

std::string SegmentPath(const std::string& prefix, int fileIndex, int segment) {
    return DemuxBase(prefix, fileIndex) + "_" + std::to_string(segment) + ".mpg";
}

// Each file's segments are counted from 1 up to the first missing one, so a gap hides every later
// segment of that file; files come in list order, then segments in their order, the order
// authoring receives.
std::vector<std::string> CollectSegments(const std::string& prefix, int fileCount) {
    std::vector<std::string> segments;
    for (int index = 0; index < fileCount; ++index) {
        for (int s = 1;; ++s) {
            std::string path = SegmentPath(prefix, index, s);
            if (!support::IsRegularFile(path)) break;
            segments.push_back(path);
        }
    }
    return segments;
}

CDvdStages::CDvdStages(CBurnJob& job, Components components) : job_(job), c_(components) {}

CDvdStages::~CDvdStages() {
    // The abort comes before Stop, and only once a mux was posted.
    if (muxStarted_) c_.multiplexer.Abort();
    worker_.Stop();
}

void CDvdStages::SetJob(platform::HWND window, std::vector<std::string> listPaths,
                        std::string workPrefix, std::string dvdFolder, int tvSystem, int aspect,
                        int letterBox) {
    window_ = window;
    listPaths_ = std::move(listPaths);
    prefix_ = std::move(workPrefix);
    dvdFolder_ = std::move(dvdFolder);
    tvSystem_ = tvSystem;
    aspect_ = aspect;
    letterBox_ = letterBox;
}

bool CDvdStages::StartDemux() {
    if (fileIndex_ < 0 || fileIndex_ >= static_cast<int>(listPaths_.size())) return false;
    const std::string& path = listPaths_[fileIndex_];
    job_.Log("Demultiplexing mpeg file: " + path);
    std::string base = DemuxBase(prefix_, fileIndex_);

    // The whole record is zeroed first, so no field of an earlier file's run remains.
    std::memset(static_cast<void*>(&g_demuxParam), 0, sizeof g_demuxParam);
    g_demuxParam.window = window_;
    g_demuxParam.message = static_cast<std::int32_t>(engines::WM_DEMUX_EVENT);
    g_demuxParam.abort = 0;
    // A cut path names some other file: the job fails rather than read or write that one.
    const std::string* tooLong = !support::CopyToField(g_demuxParam.input, path)        ? &path
                                 : !support::CopyToField(g_demuxParam.outputBase, base) ? &base
                                                                                        : nullptr;
    // Either path being too long fails the job before the engine is called.
    if (tooLong) {
        job_.Log(PathTooLongMessage(*tooLong, sizeof g_demuxParam.input, nullptr));
        job_.SetState(JobState::DemultiplexFailed, false);
        return false;
    }
    c_.mpgtx.mpgtx_Demuxer(&g_demuxParam);
    return true;
}

void CDvdStages::RequestDemuxAbort() {
    engines::RequestDemuxAbort(g_demuxParam);
}

void CDvdStages::AbortMux() {
    c_.multiplexer.Abort();
}

void CDvdStages::AbortAuthoring() {
    c_.author.Abort();
}

void CDvdStages::RemoveWorkFiles() {
    for (const std::string& path : CollectSegments(prefix_, static_cast<int>(listPaths_.size())))
        unlink(path.c_str());
    // A demultiplexing that ended although its abort was asked leaves its streams.
    const std::string base = DemuxBase(prefix_, fileIndex_);
    unlink((base + ".m2v").c_str());
    for (const std::string& audio : c_.mpgtx.DemuxedAudio(&g_demuxParam))
        unlink(audio.c_str());
}

void CDvdStages::StartMuxThread() {
    worker_.WaitIdle(); // the previous file's run has posted its end
    g_muxThreadParam.hwnd = window_;
    // The progress fields are reset before the post, so OnMuxTimer does not read the last file's
    // counts for the new one.
    g_muxThreadParam.fileIndex = fileIndex_;
    g_muxThreadParam.segment = 1;
    g_muxThreadParam.doneBytes = 0;
    muxError_.clear();
    platform::WorkerResult posted =
        worker_.Post([this, prefix = prefix_, audio = c_.mpgtx.DemuxedAudio(&g_demuxParam)] {
            MuxThreadProc(&g_muxThreadParam, &c_.multiplexer, prefix, audio, &muxError_);
        });
    // A task that could not be posted still reaches OnMuxDone, as a failure, through the same
    // message a finished run sends.
    if (posted == platform::WorkerResult::kPosted)
        muxStarted_ = true;
    else
        platform::PostMessage(window_, WM_MUX_DONE, kMuxFailed, 0);
}

int CDvdStages::MuxThreadProc(MuxThreadParam* param, engines::Multiplexer* multiplexer,
                              std::string prefix, std::vector<std::string> audio,
                              std::string* error) {
    int index = param->fileIndex;
    std::string base = DemuxBase(prefix, index);
    std::string video = base + ".m2v";
    // The video's size plus every audio stream's makes the total that OnMuxTimer measures the
    // segments against.
    std::int64_t total = GetFileSize64(video);
    for (const std::string& a : audio)
        total += GetFileSize64(a);
    param->totalInputBytes = static_cast<std::uint32_t>(total);
    param->segment = 1;
    param->doneBytes = 0;

    // The video first, then every audio stream in its order.
    std::vector<const char*> inputs = {video.c_str()};
    for (const std::string& a : audio)
        inputs.push_back(a.c_str());
    // The input list ends with a null entry; its pointers stay valid while video and audio live,
    // that is until this function returns.
    inputs.push_back(nullptr);
    engines::MplexParam record;
    std::memset(&record, 0, sizeof record);
    const std::string pattern = SegmentPattern(prefix, index);
    if (engines::FillMplexParam(record, inputs.data(), pattern)) {
        multiplexer->mplex(&record);
        if (record.status != engines::kMplexOk && error) *error = multiplexer->LastError();
    } else if (error) {
        *error = PathTooLongMessage(pattern, sizeof record.pattern, nullptr);
    }

    // The demuxed streams are deleted whatever the mux's result, before the end is posted.
    unlink(video.c_str());
    for (const std::string& a : audio)
        unlink(a.c_str());
    platform::PostMessage(param->hwnd, WM_MUX_DONE,
                          record.status == engines::kMplexOk ? kMuxSucceeded : kMuxFailed, 0);
    return 0;
}

bool CDvdStages::StartAuthoring() {
    g_authorParam.window = window_;
    if (!support::CopyToField(g_authorParam.outputFolder, dvdFolder_)) {
        job_.SetFailureDetail(
            PathTooLongMessage(dvdFolder_, sizeof g_authorParam.outputFolder, nullptr));
        job_.SetState(JobState::DvdImageFailed, false);
        return false;
    }
    // Segments are collected from disk at this moment, so they are all that the multiplexing left.
    g_authorParam.segments = CollectSegments(prefix_, static_cast<int>(listPaths_.size()));
    g_authorParam.tvSystem = tvSystem_;
    g_authorParam.aspect = aspect_;
    g_authorParam.letterBox = letterBox_;
    c_.author.AuthorDVD(&g_authorParam);
    return true;
}

void CDvdStages::OnDemuxEvent(platform::WPARAM wParam, platform::LPARAM lParam) {
    // A nonzero wParam is progress, a nonzero lParam a failure, and both zero the end of this
    // file's demultiplexing.
    if (wParam != 0) {
        float percent = engines::DemuxPercent(g_demuxParam);
        job_.SetStatus(
            support::TrFill(PELLAM_TR_NOOP("Pellam", "Demultiplexing  %1%"),
                            {support::StringPrintf("%.2f", static_cast<double>(percent))}));
        job_.SetBar(static_cast<int>(percent));
        return;
    }
    if (lParam != 0) {
        if (job_.StopPending()) RemoveWorkFiles();
        // The text is read no further than the field's size, so one that fills the field without a
        // terminator still ends.
        job_.Log(std::string(g_demuxParam.errorText,
                             strnlen(g_demuxParam.errorText, sizeof g_demuxParam.errorText)));
        job_.SetState(JobState::DemultiplexFailed, false);
        return;
    }
    if (job_.StopPending()) {
        RemoveWorkFiles();
        job_.EndStopped();
        return;
    }
    job_.SetState(JobState::BarReset, false);
    StartMuxThread();
    job_.SetState(JobState::Multiplexing, false);
}

void CDvdStages::OnMuxDone(platform::WPARAM wParam) {
    if (wParam == kMuxFailed) {
        // muxError_ is written by the worker, so it is read only once the worker is idle.
        worker_.WaitIdle(); // it has posted its end
        if (job_.StopPending()) {
            RemoveWorkFiles();
            job_.EndStopped();
            return;
        }
        job_.SetFailureDetail(muxError_);
        job_.SetState(JobState::MultiplexFailed, false);
        return;
    }
    job_.SetState(JobState::Multiplexed, false);
    if (job_.StopPending()) {
        RemoveWorkFiles();
        job_.EndStopped();
        return;
    }
    // With three files, indices 0 and 1 each go on to the next file's demultiplexing, and index 2
    // goes to authoring.
    if (fileIndex_ < static_cast<int>(listPaths_.size()) - 1) {
        ++fileIndex_;
        if (StartDemux()) job_.SetState(JobState::Demultiplexing, false);
    } else if (StartAuthoring()) {
        job_.SetState(JobState::Authoring, false);
    }
}

bool CDvdStages::OnAuthorEvent(platform::WPARAM wParam, platform::LPARAM lParam) {
    // lParam carries the percent of both progress reports; true only for a made image with no stop
    // pending, false for every other report.
    switch (wParam) {
    case engines::kAuthorBuildingVobs:
        job_.SetStatus(support::TrFill(PELLAM_TR_NOOP("Pellam", "Building VOB files... %1%"),
                                       {std::to_string(static_cast<long>(lParam))}));
        job_.SetBar(static_cast<int>(lParam));
        return false;
    case engines::kAuthorCreatingImage:
        job_.SetStatus(support::TrFill(PELLAM_TR_NOOP("Pellam", "Creating DVD image...  %1%"),
                                       {std::to_string(static_cast<long>(lParam))}));
        job_.SetBar(static_cast<int>(lParam));
        return false;
    case engines::kAuthorMayClose:
        job_.MarkBurned();
        return false;
    case engines::kAuthorSucceeded:
        job_.SetState(JobState::DvdImageCreated, false);
        job_.SetImageReady();
        if (job_.StopPending()) {
            // The folder is whole and kept; only its burn is not started.
            job_.EndStopped();
            return false;
        }
        return true;
    case engines::kAuthorFailed:
        if (job_.StopPending()) {
            RemoveWorkFiles();
            job_.EndStopped();
            return false;
        }
        job_.SetFailureDetail(c_.author.LastError());
        job_.SetState(JobState::DvdImageFailed, false);
        return false;
    default:
        return false;
    }
}

void CDvdStages::OnMuxTimer() {
    MuxThreadParam& p = g_muxThreadParam;
    int index = p.fileIndex;
    int segment = p.segment;
    // The last segment present is the one being written: once the next exists, this one's size
    // joins doneBytes and the next is measured. With a total of 1000 MB, segment 1 closed at 600
    // MB and segment 2 at 200 MB, (200 + 600) / 1000 gives 80%. One tick moves on at most one
    // segment.
    std::int64_t current = GetFileSize64(SegmentPath(prefix_, index, segment));
    if (support::IsRegularFile(SegmentPath(prefix_, index, segment + 1))) {
        p.segment = segment + 1;
        p.doneBytes = p.doneBytes + static_cast<double>(current);
        current = GetFileSize64(SegmentPath(prefix_, index, segment + 1));
    }
    std::uint32_t total = p.totalInputBytes;
    // A zero total gives 0%, and the ratio is capped at 1 so the bar never passes 100.
    double ratio = total ? (static_cast<double>(current) + p.doneBytes) / total : 0.0;
    if (ratio > 1.0) ratio = 1.0;
    double percent = ratio * 100;
    job_.SetBar(static_cast<int>(percent));
    job_.SetStatus(support::TrFill(PELLAM_TR_NOOP("Pellam", "Multiplexing %1% "),
                                   {support::StringPrintf("%.2f", percent)}));
}
