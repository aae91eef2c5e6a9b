#include "burner/app/console_progress.h"

#include "support/string_format.h"

#include <algorithm>
#include <cmath>

namespace {

// Narrower than this, the bar is left out of the terminal line.
constexpr int kBarMinWidth = 10;
constexpr int kBarMaxWidth = 30;

// Whole seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string ClockText(long long seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds >= 3600)
        return support::StringPrintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                                     seconds % 60);
    return support::StringPrintf("%lld:%02lld", seconds / 60, seconds % 60);
}

long long WholeSeconds(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
}

// Stages whose bar is no share of the work done: the erase bar counts ticks, finalizing shows a
// full bar from its start.
bool HasEstimate(const char* stage) {
    return stage && std::string(stage) != ProgressStageName(JobState::Erasing) &&
           std::string(stage) != ProgressStageName(JobState::Finalizing);
}

} // namespace

const char* ProgressStageName(JobState state) {
    switch (state) {
    case JobState::Erasing:
        return "Erasing";
    case JobState::CreatingCueImage:
        return "Building";
    case JobState::Demultiplexing:
        return "Demultiplexing";
    case JobState::Multiplexing:
        return "Multiplexing";
    case JobState::Authoring:
        return "Authoring";
    case JobState::Burning:
        return "Burning";
    case JobState::Finalizing:
        return "Finalizing";
    default:
        return nullptr;
    }
}

ConsoleProgress::ConsoleProgress(Output output, int width) : output_(output), width_(width) {}

int ConsoleProgress::SecondsLeft(double elapsed) const {
    if (!HasEstimate(stage_) || percent_ <= 0 || percent_ > 100) return -1;
    const double spent = elapsed - stageStart_;
    if (!(spent > 0)) return -1;
    return static_cast<int>(std::lround(spent * (100 - percent_) / percent_));
}

std::string ConsoleProgress::Update(const ProgressSample& sample) {
    const char* stage = ProgressStageName(sample.state);
    // Between stages, and once the job has ended, the last stage stays on show as it was: the
    // bar those moments reset is no progress of it.
    if (!stage && !stage_) return {};
    const int percent = stage ? std::clamp(sample.percent, 0, 100) : percent_;
    if (!stage) stage = stage_;
    const bool newStage = stage != stage_;
    // A stage that runs once per file starts its bar again for the next file: its pace starts
    // again with it.
    if (newStage || percent < percent_) stageStart_ = sample.elapsed;
    const bool changed = newStage || percent != percent_;
    stage_ = stage;
    percent_ = percent;
    lastElapsed_ = sample.elapsed;

    if (output_ == Output::Lines) {
        if (!changed) return {};
        std::string line = support::StringPrintf("progress: stage=%s percent=%d elapsed=%lld",
                                                 stage, percent, WholeSeconds(sample.elapsed));
        if (const int left = SecondsLeft(sample.elapsed); left >= 0)
            line += support::StringPrintf(" left=%d", left);
        return line + "\n";
    }
    const std::string line = TerminalLine(stage, percent, sample.elapsed);
    if (line == shown_) return {};
    shown_ = line;
    return "\r" + line + "\033[K";
}

std::string ConsoleProgress::Clear() {
    if (output_ != Output::Terminal || shown_.empty()) return {};
    shown_.clear();
    return "\r\033[K";
}

std::string ConsoleProgress::Redraw() {
    if (output_ != Output::Terminal || !stage_) return {};
    shown_ = TerminalLine(stage_, percent_, lastElapsed_);
    return "\r" + shown_ + "\033[K";
}

std::string ConsoleProgress::TerminalLine(const char* stage, int percent, double elapsed) const {
    const std::string head = support::StringPrintf("%-14s %3d%%", stage, percent);
    std::string times = "  " + ClockText(WholeSeconds(elapsed)) + " elapsed";
    // The last column stays free: a line that fills it makes some terminals wrap.
    const int room = width_ - 1;
    const int left = SecondsLeft(elapsed);
    const std::string estimate = left >= 0 ? ", " + ClockText(left) + " left" : "";
    if (static_cast<int>(head.size() + times.size() + estimate.size()) <= room) times += estimate;
    // " [", the bar, "]".
    const int barWidth =
        std::min(kBarMaxWidth, room - static_cast<int>(head.size() + times.size()) - 3);
    std::string line = head;
    if (barWidth >= kBarMinWidth) {
        const int filled = barWidth * percent / 100;
        line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
                std::string(static_cast<std::size_t>(barWidth - filled), ' ') + "]";
    }
    line += times;
    if (room > 0 && static_cast<int>(line.size()) > room)
        line.resize(static_cast<std::size_t>(room));
    return line;
}
