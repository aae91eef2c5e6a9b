/*
 * Writes the fixed values the burner passes into every named field and marks the status unset.
 */
#include "engines/mjpgtools/mplex.h"

#include "support/fixed_field.h"

#include <cstdio>

namespace engines {

bool FillMplexParam(MplexParam& param, const char* const* inputs, const std::string& pattern) {
    param.value0 = 1;
    param.value2 = 8;
    param.value4 = 0;
    param.value8 = 2000;
    param.value12 = 0;
    param.value20 = 256;
    param.value28 = 1;
    param.value32 = 0;
    param.value36 = 0;
    param.inputs = inputs;
    const bool fits = support::CopyToField(param.pattern, pattern);
    // An over-long pattern is blanked, so MplexCommand refuses the record instead of writing to a
    // truncated name.
    if (!fits) param.pattern[0] = '\0';
    param.value304 = 1;
    param.status = kMplexStatusUnset;
    return fits;
}

} // namespace engines
