// What the desktop hears of a burn job: while it runs the machine is kept awake and its progress
// shows on the program's taskbar entry; when it ends the lock goes, the progress is taken off,
// and a user who is not looking at the window gets a notification of the outcome. Follows the job
// by looking at it after each change, as the window does when it renders it.
#pragma once

#include "burner/app/burn_job.h"
#include "platform/desktop_session.h"
#include "support/translate.h"

#include <cstdint>
#include <string>

// Why the machine may not sleep, as the system shows it.
inline constexpr char kBurningInhibitWhy[] = PELLAM_TR_NOOP("Pellam", "Burning a disc");
inline constexpr char kBurnFinishedSummary[] = PELLAM_TR_NOOP("Pellam", "Burn finished");
inline constexpr char kBurnFailedSummary[] = PELLAM_TR_NOOP("Pellam", "Burn failed");
// Taskbar updates are not sent more often than this: docks redraw on each.
inline constexpr std::uint32_t kTaskbarProgressPeriodMs = 250;

// The last line of the log that says something, without its time stamp: the reason of a failure
// or what was made, not the "Done!" or "Failed!" that close every job. "" for an empty log.
std::string LastTellingLogLine(const std::string& log);

class BurnDesktopFeedback {
  public:
    BurnDesktopFeedback(platform::DesktopSession& session, const CBurnClock& clock);
    // A job still followed gives its lock back and its progress is taken off.
    ~BurnDesktopFeedback();
    BurnDesktopFeedback(const BurnDesktopFeedback&) = delete;
    BurnDesktopFeedback& operator=(const BurnDesktopFeedback&) = delete;

    // windowActive: whether the user has the job's window in front now.
    void Observe(const CBurnJob& job, bool windowActive);

  private:
    void SendProgress(int bar);

    platform::DesktopSession& session_;
    const CBurnClock& clock_;
    bool following_ = false;
    int shownBar_ = -1;
    std::uint32_t shownAt_ = 0;
};
