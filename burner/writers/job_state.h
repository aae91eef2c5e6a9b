// The burn job's state (m_nState). The values are the numbers the job has always used, so a
// log or a peer that shows one keeps its meaning.
#pragma once

enum class JobState : int {
    Idle = 0,
    Erasing = 1,
    Erased = 2, // the job goes on: m_nState is back to Idle at once
    EraseFailed = 3,
    Burning = 4,
    BurnEnded = 5,
    BurnFailed = 6,
    Finalizing = 7,
    CreatingCueImage = 8,
    CueImageCreated = 9,
    CueImageFailed = 10,
    Authoring = 11,
    DvdImageCreated = 12,
    DvdImageFailed = 13,
    Multiplexing = 14,
    Multiplexed = 15,
    MultiplexFailed = 16,
    Demultiplexing = 17,
    BarReset = 18,
    DemultiplexFailed = 19,
};

constexpr int ToInt(JobState state) {
    return static_cast<int>(state);
}
