// Readable values of the named enums in test messages and traces.
#pragma once

#include "burner/writers/job_state.h"
#include "vcdbuild/vcd_type.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, JobState state) {
    return os << "JobState " << ToInt(state);
}

inline std::ostream& operator<<(std::ostream& os, VcdType type) {
    return os << "VcdType " << ToInt(type);
}
