// A scripted multiplexer: each call waits until the test lets it end, then writes the segments
// its script entry asks for from the pattern and sets the status it is told to, or leaves it
// untouched.
#pragma once

#include "engines/mjpgtools/mplex.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engines {

struct FakeMplexRun {
    std::vector<std::size_t> segmentBytes = {4096}; // one file per entry: pattern with 1, 2, ...
    std::optional<std::int32_t> status = 0;         // nullopt leaves the status as given
};

class FakeMplex : public Multiplexer {
  public:
    // One entry per call, in order; calls beyond the script use the default run.
    std::vector<FakeMplexRun> script;
    // What LastError says after each call, in order; "" beyond.
    std::vector<std::string> reasons;

    struct Call {
        std::string video, audio, pattern;
        MplexParam param; // as passed, before the fake wrote its status
    };
    std::vector<Call> Calls() const;

    // Lets one call end as its script entry says: the call waiting now, or the next one to come
    // (the call runs on the burner's worker, which the test cannot see arrive).
    void Finish();

    void mplex(MplexParam* param) override;
    std::string LastError() const override;
    // Ends the call waiting now, or the next one, as a stopped run: no segment, status 1.
    void Abort() override;
    int Aborts() const;

  private:
    mutable std::mutex lock_;
    std::vector<Call> calls_;
    std::string lastError_;
    std::condition_variable released_;
    int finishes_ = 0; // calls the test has let end and that have not come yet
    int aborts_ = 0;
    bool abortRun_ = false;
};

} // namespace engines
