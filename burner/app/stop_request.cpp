#include "burner/app/stop_request.h"

#include "burner/app/start_burning_job.h"

namespace {

constexpr int kBurning = 4;
constexpr int kFinalizing = 7;
constexpr int kCreatingImage = 8;
constexpr int kAuthoring = 11;
constexpr int kMultiplexing = 14;
constexpr int kDemultiplexing = 17;

// The states in which the Start button is a Stop button (and OnStart only stops).
bool StopState(int state) {
    return state == kBurning || state == kCreatingImage || state == kDemultiplexing ||
           state == kMultiplexing || state == kAuthoring;
}

} // namespace

CStopRequest::Step CStopRequest::Poll(CStartBurningJob& job, std::string& text) {
    text.clear();
    if (!asked_ || given_ || refused_) return Step::None;
    const int state = job.Job().State();
    const BurnJobView& view = job.View();
    if (StopState(state) && view.startEnabled && view.startCaption == "Stop") {
        given_ = true;
        job.OnStart();
        return Step::Given;
    }
    if (state == kFinalizing) {
        refused_ = true;
        text = kStopRefusedText;
        return Step::Refused;
    }
    // A job that has already ended has nothing left to stop.
    if (state == 0 && !job.BuildRunning()) return Step::None;
    if (held_) return Step::None;
    held_ = true;
    text = kStopHeldText;
    return Step::Held;
}
