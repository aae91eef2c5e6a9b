/*
 * A recording fake. Each DesktopSession call appends one formatted line to calls_, and Take hands
 * back the lines so far and leaves the record empty.
 */
#include "platform/desktop_session.h"

#include <cstdio>
#include <utility>

namespace platform {

void RecordingDesktopSession::InhibitSleep(const std::string& why) {
    calls_.push_back("inhibit " + why);
}

void RecordingDesktopSession::ReleaseSleep() {
    calls_.push_back("release");
}

void RecordingDesktopSession::ShowProgress(double fraction, bool visible) {
    char text[64];
    // Two decimals: 0.4167 records as "progress 0.42 shown".
    std::snprintf(text, sizeof text, "progress %.2f %s", fraction, visible ? "shown" : "hidden");
    calls_.push_back(text);
}

void RecordingDesktopSession::Notify(const std::string& summary, const std::string& body) {
    calls_.push_back("notify " + summary + " | " + body);
}

std::vector<std::string> RecordingDesktopSession::Take() {
    return std::exchange(calls_, {});
}

} // namespace platform
