// A clock the test sets: the log's time of day and the millisecond tick stand still until moved.
#pragma once

#include "burner/app/burn_job.h"

#include <cstdint>

class FixedClock : public CBurnClock {
  public:
    TimeOfDay Now() const override { return now; }
    std::uint32_t TickMs() const override { return tick; }
    TimeOfDay now{9, 5, 7};
    std::uint32_t tick = 1000;
};
