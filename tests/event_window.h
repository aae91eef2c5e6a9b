// A window that keeps every message it gets, for tests of threads that report by posting to a
// window on a hand-pumped loop.
#pragma once

#include "platform/manual_message_loop.h"
#include "platform/window_message.h"

#include <chrono>
#include <ostream>
#include <vector>

namespace testwindow {

struct Event {
    unsigned message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << e.message << "/" << e.wParam << "/" << e.lParam;
}

struct EventWindow : platform::MessageTarget {
    std::vector<Event> events;
    platform::LRESULT OnMessage(unsigned message, platform::WPARAM wParam,
                                platform::LPARAM lParam) override {
        events.push_back({message, wParam, lParam});
        return 0;
    }
    bool Has(unsigned message, platform::WPARAM wParam) const {
        for (const Event& e : events)
            if (e.message == message && e.wParam == wParam) return true;
        return false;
    }
    // Pumps the loop until the message has come or the time is up; whether it came.
    bool PumpUntil(platform::ManualMessageLoop& loop, unsigned message, platform::WPARAM wParam,
                   std::chrono::seconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (!Has(message, wParam) && std::chrono::steady_clock::now() < until)
            loop.PumpWait(std::chrono::milliseconds(50));
        return Has(message, wParam);
    }
};

} // namespace testwindow
