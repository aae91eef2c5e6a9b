// A call that may take seconds (asking a drive about its disc) made from a window's thread. The
// caller waits for it as before; a window program keeps painting meanwhile.
#pragma once

#include <functional>

namespace platform {

class SlowWork {
  public:
    virtual ~SlowWork() = default;
    // Runs work to its end before returning.
    virtual void RunAndWait(const std::function<void()>& work) = 0;
};

// Runs the work on the caller's thread: for programs without windows and for tests that pump
// their loop by hand.
class InlineSlowWork : public SlowWork {
  public:
    void RunAndWait(const std::function<void()>& work) override { work(); }
};

// Through `slow` when given, else on the caller's thread.
inline void RunSlow(SlowWork* slow, const std::function<void()>& work) {
    if (slow)
        slow->RunAndWait(work);
    else
        work();
}

} // namespace platform
