// A stop asked from outside the window, such as a signal to pellam-burn. It is given exactly as
// the Stop button gives it, and only while the job shows that button enabled: a stage that cannot
// stop (erasing) keeps the request until the next stage that can, and
// finalizing refuses it, so the job then ends as it would have. Nothing here ever starts a job.
#pragma once

#include "support/translate.h"

#include <string>

class CStartBurningJob;

class CStopRequest {
  public:
    enum class Step {
        None,    // nothing asked, or nothing more to do
        Held,    // asked while the running stage cannot stop; waits for one that can
        Given,   // the Stop button was pressed for it
        Refused, // the disc is being finalized; the job ends normally
    };

    // The request itself; once is enough, later ones change nothing.
    void Ask() { asked_ = true; }
    bool Asked() const { return asked_; }
    bool Given() const { return given_; }

    // Called after the job has handled its messages. Returns what happened to the request at
    // this call (None once its fate is known and reported); the message to show is in `text`.
    Step Poll(CStartBurningJob& job, std::string& text);

  private:
    bool asked_ = false;
    bool given_ = false;
    bool held_ = false;
    bool refused_ = false;
};

inline constexpr char kStopHeldText[] = PELLAM_TR_NOOP(
    "Pellam", "This step cannot be stopped; the job stops at the next step that can.");
inline constexpr char kStopRefusedText[] = PELLAM_TR_NOOP(
    "Pellam", "The disc is being finalized and cannot be stopped now; the job ends normally.");
