// Slow calls of the window's thread on a thread of their own, while the window's event loop goes
// on painting and running timers. Input (mouse, keys) waits until the call is done, so nothing
// the user does can start a second job inside the first.
#pragma once

#include "platform/slow_work.h"
#include "platform/worker.h"

namespace platform {

class QtSlowWork : public SlowWork {
  public:
    void RunAndWait(const std::function<void()>& work) override;

  private:
    Worker worker_;
};

} // namespace platform
