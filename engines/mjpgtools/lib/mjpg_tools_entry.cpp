// The exports of libmjpgTools.so; everything else in the library is hidden.
#include "engines/mjpgtools/system_mplex.h"

extern "C" __attribute__((visibility("default"))) int mplex(engines::MplexParam* param) {
    return engines::RunMplex(param);
}

extern "C" __attribute__((visibility("default"))) const char* mplex_error() {
    return engines::MplexLastError();
}

extern "C" __attribute__((visibility("default"))) void mplex_abort() {
    engines::AbortMplexRuns();
}
