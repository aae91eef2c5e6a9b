#include "burner/app/stop_request.h"

#include "burner/app/start_burning_job.h"

namespace {

// The states in which the Start button is a Stop button (and OnStart only stops).
bool StopState(JobState state) {
    return state == JobState::Burning || state == JobState::CreatingCueImage ||
           state == JobState::Demultiplexing || state == JobState::Multiplexing ||
           state == JobState::Authoring;
}

} // namespace

CStopRequest::Step CStopRequest::Poll(CStartBurningJob& job, std::string& text) {
    text.clear();
    if (!asked_ || given_ || refused_) return Step::None;
    const JobState state = job.Job().State();
    const BurnJobView& view = job.View();
    if (StopState(state) && view.startEnabled && view.startCaption == "Stop") {
        given_ = true;
        job.OnStart();
        return Step::Given;
    }
    if (state == JobState::Finalizing) {
        refused_ = true;
        text = kStopRefusedText;
        return Step::Refused;
    }
    // A job that has already ended has nothing left to stop.
    if (state == JobState::Idle && !job.BuildRunning()) return Step::None;
    if (held_) return Step::None;
    held_ = true;
    text = kStopHeldText;
    return Step::Held;
}
