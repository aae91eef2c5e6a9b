/*
 * Mirrors a burn job on the desktop session. While the job runs, it holds a sleep inhibition and
 * shows taskbar progress, sending a changed bar at most once per kTaskbarProgressPeriodMs. When
 * the job stops, it clears both and, if the window is not active, posts a notification whose body
 * is the last telling log line. Observe must be called repeatedly to follow the job; the
 * destructor undoes the inhibition if the job was still followed.
 */
#include "burner/app/burn_desktop_feedback.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kLogStampSeparator[] = "  ";
constexpr std::size_t kLogStampLength = 8; // "hh:mm:ss"

bool ClosesTheJob(const std::string& text) {
    return text == "Done!" || text == "Failed!" || text == "Failed.";
}

} // namespace

// Lines split on '\n' lose a trailing '\r' and any eight characters followed by two spaces; the
// last non-empty line that is not a closing word wins. Example: "10:00:01  Writing\n10:00:09
// Done!\n" gives "Writing".
std::string LastTellingLogLine(const std::string& log) {
    std::string last;
    for (std::size_t pos = 0; pos < log.size();) {
        const std::size_t newline = log.find('\n', pos);
        const std::size_t stop = newline == std::string::npos ? log.size() : newline;
        std::string line = log.substr(pos, stop - pos);
        pos = stop + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= kLogStampLength + 2 &&
            line.compare(kLogStampLength, 2, kLogStampSeparator) == 0)
            line.erase(0, kLogStampLength + 2);
        if (!line.empty() && !ClosesTheJob(line)) last = std::move(line);
    }
    return last;
}

BurnDesktopFeedback::BurnDesktopFeedback(platform::DesktopSession& session, const CBurnClock& clock)
    : session_(session), clock_(clock) {}

// Only a job that Observe saw start holds the inhibition and the shown progress.
BurnDesktopFeedback::~BurnDesktopFeedback() {
    if (!following_) return;
    session_.ShowProgress(0, false);
    session_.ReleaseSleep();
}

void BurnDesktopFeedback::SendProgress(int bar) {
    shownBar_ = bar;
    shownAt_ = clock_.TickMs();
    // The bar is clamped to 0..100 and scaled, so 150 shows as full.
    session_.ShowProgress(std::clamp(bar, 0, 100) / 100.0, true);
}

void BurnDesktopFeedback::Observe(const CBurnJob& job, bool windowActive) {
    const int bar = job.View().bar;
    if (job.Running()) {
        if (!following_) {
            following_ = true;
            session_.InhibitSleep(kBurningInhibitWhy);
            SendProgress(bar);
        } else if (bar != shownBar_ && clock_.TickMs() - shownAt_ >= kTaskbarProgressPeriodMs) {
            SendProgress(bar);
        }
        return;
    }
    if (!following_) return;
    following_ = false;
    shownBar_ = -1;
    session_.ShowProgress(0, false);
    session_.ReleaseSleep();
    if (!windowActive)
        session_.Notify(job.Succeeded() ? kBurnFinishedSummary : kBurnFailedSummary,
                        LastTellingLogLine(job.View().log));
}
