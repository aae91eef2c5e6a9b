// Runs a function when the scope ends, unless dismissed: for clean-up on every early return.
#pragma once

#include <utility>

namespace support {

template <typename F> class ScopeGuard {
  public:
    explicit ScopeGuard(F f) : f_(std::move(f)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() {
        if (active_) f_();
    }

    // The work succeeded: nothing is left to undo.
    void Dismiss() { active_ = false; }

  private:
    F f_;
    bool active_ = true;
};

template <typename F> ScopeGuard(F) -> ScopeGuard<F>;

} // namespace support
