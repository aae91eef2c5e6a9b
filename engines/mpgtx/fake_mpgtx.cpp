/*
 * Stands in for the checker and demultiplexer. Each call only records its path and keeps the
 * record pointer. The test then drives the report with CompleteCheck, DemuxProgress, DemuxDone or
 * DemuxFail, which fill the kept record and deliver the message to its window. One check and one
 * demultiplex are pending at a time, and a new call replaces the kept pointer. DemuxDone writes
 * zero-filled stream files and remembers its record, so DemuxedAudio answers only for that record.
 */
#include "engines/mpgtx/fake_mpgtx.h"

#include "engines/fake_delivery.h"
#include "support/fixed_field.h"

#include <cstdio>
#include <fstream>

namespace engines {

namespace {
bool WriteBytes(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block(bytes, '\0');
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    // False when the file could not be opened or written.
    return static_cast<bool>(out);
}
} // namespace

void FakeMpgtx::mpgtx_Checkfile(_mpgtx_check_param_* param) {
    check_ = param;
    // Terminating the field first bounds the copy into checkedPaths.
    param->path[sizeof param->path - 1] = '\0';
    checkedPaths.push_back(param->path);
}

void FakeMpgtx::mpgtx_Demuxer(_mpgtx_demuxer_param_* param) {
    demux_ = param;
    // A new run on the same record forgets its earlier audio, so DemuxedAudio is empty until this
    // run ends.
    if (demuxed_ == param) demuxedAudio_.clear();
    param->input[sizeof param->input - 1] = '\0';
    param->outputBase[sizeof param->outputBase - 1] = '\0';
    demuxInputs.push_back(param->input);
    demuxOutputs.push_back(param->outputBase);
}

bool FakeMpgtx::CompleteCheck(bool invalid, std::int64_t size, float seconds, int width, int height,
                              float frameRate, const std::string& reason, const DvdFormat& format) {
    _mpgtx_check_param_* p = check_;
    if (!p) return false;
    check_ = nullptr; // the handler may start the next check at once
    p->fileSize = size;
    p->seconds = seconds;
    p->width = width;
    p->height = height;
    p->frameRate = frameRate;
    SetCheckRefusalReason(*p, reason);
    SetCheckDvdFormat(*p, format);
    // wParam is 1 for an invalid file.
    DeliverToWindow(sendMessages, p->window, static_cast<unsigned>(p->message), invalid ? 1 : 0, 0);
    return true;
}

bool FakeMpgtx::DemuxProgress(float percent) {
    if (!demux_) return false;
    SetDemuxPercent(*demux_, percent);
    // wParam 1 marks a progress report, and the record stays pending.
    DeliverToWindow(sendMessages, demux_->window, static_cast<unsigned>(demux_->message), 1, 0);
    return true;
}

bool FakeMpgtx::DemuxDone(std::size_t videoBytes, std::size_t audioBytes) {
    _mpgtx_demuxer_param_* p = demux_;
    if (!p) return false;
    demux_ = nullptr;
    std::string base = p->outputBase;
    // A write failure is reported as a failed end (lParam 1) and records no demuxed audio.
    if (!WriteBytes(base + ".m2v", videoBytes) || !WriteBytes(base + ".mpa", audioBytes)) {
        support::CopyCutToField(p->errorText, "Cannot write " + base);
        DeliverToWindow(sendMessages, p->window, static_cast<unsigned>(p->message), 0, 1);
        return true;
    }
    demuxed_ = p;
    demuxedAudio_ = {base + ".mpa"};
    DeliverToWindow(sendMessages, p->window, static_cast<unsigned>(p->message), 0, 0);
    return true;
}

std::vector<std::string> FakeMpgtx::DemuxedAudio(const _mpgtx_demuxer_param_* param) const {
    return param == demuxed_ ? demuxedAudio_ : std::vector<std::string>{};
}

bool FakeMpgtx::DemuxFail(const std::string& errorText) {
    _mpgtx_demuxer_param_* p = demux_;
    if (!p) return false;
    demux_ = nullptr;
    support::CopyCutToField(p->errorText, errorText);
    DeliverToWindow(sendMessages, p->window, static_cast<unsigned>(p->message), 0, 1);
    return true;
}

bool FakeMpgtx::AbortRequested() const {
    // False when no demultiplex is pending.
    return demux_ && DemuxAbortRequested(*demux_);
}

} // namespace engines
