// What a long job tells the desktop around it: keep the machine awake, show the progress on the
// program's taskbar entry, notify the user of the end. Behind an interface so that the logic that
// decides when is tested with a recording fake; the desktop's own is in platform/dbus/.
#pragma once

#include <string>
#include <vector>

namespace platform {

class DesktopSession {
  public:
    virtual ~DesktopSession() = default;
    // Suspend, hibernate and idle sleep wait until ReleaseSleep; why is shown to the user who
    // asks the system what holds it awake. A second call while held changes nothing.
    virtual void InhibitSleep(const std::string& why) = 0;
    virtual void ReleaseSleep() = 0;
    // fraction 0 to 1; visible false takes the progress off the entry.
    virtual void ShowProgress(double fraction, bool visible) = 0;
    // A desktop notification: summary one line, body plain text.
    virtual void Notify(const std::string& summary, const std::string& body) = 0;
};

// Records each call as a line: "inhibit WHY", "release", "progress 0.42 shown" (or "hidden"),
// "notify SUMMARY | BODY".
class RecordingDesktopSession : public DesktopSession {
  public:
    void InhibitSleep(const std::string& why) override;
    void ReleaseSleep() override;
    void ShowProgress(double fraction, bool visible) override;
    void Notify(const std::string& summary, const std::string& body) override;
    // The calls since the last Take.
    std::vector<std::string> Take();

  private:
    std::vector<std::string> calls_;
};

} // namespace platform
