/*
 * Records each multiplexer call and holds it on a condition variable until the test releases it
 * with Finish or Abort, then plays back that call's script entry. The call list, the finish
 * credits, the abort flag and the last error are shared with the test thread under one mutex. A
 * call records itself before it waits, so Calls shows it while it blocks. A Finish sent before a
 * call arrives is kept as a credit and not lost. Once released, a call writes its segment files
 * outside the lock.
 */
#include "engines/mjpgtools/fake_mplex.h"

#include <fstream>

namespace engines {

std::vector<FakeMplex::Call> FakeMplex::Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

void FakeMplex::Finish() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++finishes_;
    }
    released_.notify_all();
}

void FakeMplex::Abort() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++aborts_;
        abortRun_ = true;
    }
    released_.notify_all();
}

int FakeMplex::Aborts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return aborts_;
}

void FakeMplex::mplex(MplexParam* param) {
    Call call;
    call.param = *param;
    // Terminating the last byte keeps the string copy below inside the 260-byte field.
    param->pattern[sizeof param->pattern - 1] = '\0';
    call.pattern = param->pattern;
    if (param->inputs) {
        if (param->inputs[0]) call.video = param->inputs[0];
        // Audio is read only when video is present, because a null first entry ends the list.
        if (param->inputs[0] && param->inputs[1]) call.audio = param->inputs[1];
    }
    FakeMplexRun run;
    {
        std::unique_lock<std::mutex> guard(lock_);
        // Seen at once, while the run is on, even before the test lets it end.
        const std::size_t index = calls_.size();
        calls_.push_back(call);
        // notify_all wakes every waiter, but the predicate is rechecked under the lock, so one
        // credit lets exactly one call through.
        released_.wait(guard, [this] { return finishes_ > 0 || abortRun_; });
        // A call past the script keeps the default run: one 4096-byte segment and status 0.
        if (index < script.size()) run = script[index];
        lastError_ = index < reasons.size() ? reasons[index] : "";
        // An abort wins over a pending credit and is used up by this one call. The credit stays
        // for the next call.
        if (abortRun_) {
            abortRun_ = false;
            // The reason from reasons still applies.
            run = {{}, 1};
        } else {
            --finishes_;
        }
    }
    for (std::size_t i = 0; i < run.segmentBytes.size(); ++i) {
        // The burner's %d is the last one; a '%' in the folder part stays as it is.
        std::string path = call.pattern;
        // For example, "/tmp/50%/v_%d.mpg" with i = 0 gives "/tmp/50%/v_1.mpg".
        std::size_t at = path.rfind("%d");
        if (at == std::string::npos) break;
        path.replace(at, 2, std::to_string(i + 1));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string block(run.segmentBytes[i], '\0');
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // nullopt leaves the status the caller set.
    if (run.status) param->status = *run.status;
}

std::string FakeMplex::LastError() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastError_;
}

} // namespace engines
