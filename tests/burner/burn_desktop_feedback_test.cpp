/*
 * Checks how BurnDesktopFeedback mirrors a CBurnJob on the desktop session. While a job runs, it
 * holds an inhibit lock and sends the job's bar as taskbar progress at most once per
 * kTaskbarProgressPeriodMs. When the job ends, it hides the progress, releases the lock and, if
 * the window is not active, sends a notice. The recording session keeps each call as text, and
 * Take returns and empties that list. The fixed clock's tick is moved by hand to cross the period.
 */
#include "burner/app/burn_desktop_feedback.h"
#include "fixed_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A job that begins with a cleared log, begins its UI in the cue-image state, and ends with the
// logged lines that the success notice quotes.
struct Feedback : ::testing::Test {
    FixedClock clock;
    platform::RecordingDesktopSession session;
    CBurnJob job{clock, false};

    void StartJob() {
        job.ClearLog();
        job.Log("Starting...");
        job.SetState(JobState::CreatingCueImage, true);
    }
    void EndWell() {
        job.Log("Burned the disc successfully.");
        job.Log("The disc was recorded into: /home/me/Pellam/discs/My VCD.cue");
        job.LogDone();
        job.SetState(JobState::BurnEnded, false);
    }
};

TEST_F(Feedback, ARunningJobKeepsTheMachineAwakeAndShowsItsBarAFewTimesASecond) {
    BurnDesktopFeedback feedback(session, clock);
    feedback.Observe(job, true);
    EXPECT_TRUE(session.Take().empty()) << "no job yet";

    StartJob();
    job.SetBar(3);
    feedback.Observe(job, true);
    // Bar 3 is sent as the fraction 0.03, together with the inhibit taken at the job's first look.
    EXPECT_EQ(session.Take(), (Calls{"inhibit Burning a disc", "progress 0.03 shown"}));

    // Changes that come quicker than the period wait for it; the latest bar is then sent.
    clock.tick += kTaskbarProgressPeriodMs - 1;
    job.SetBar(10);
    feedback.Observe(job, true);
    EXPECT_TRUE(session.Take().empty());
    clock.tick += 1;
    job.SetBar(11);
    feedback.Observe(job, true);
    // The change that reaches the period sends the latest bar, 0.11; the bar of 10 set in between
    // is never sent.
    EXPECT_EQ(session.Take(), (Calls{"progress 0.11 shown"}));
    // A bar that has not moved is not sent again.
    clock.tick += 10 * kTaskbarProgressPeriodMs;
    feedback.Observe(job, true);
    EXPECT_TRUE(session.Take().empty());
    // The lock is taken once for the whole job, erase and build included.
    job.SetState(JobState::Burning, false);
    job.SetBar(140); // never past the end
    feedback.Observe(job, true);
    EXPECT_EQ(session.Take(), (Calls{"progress 1.00 shown"}));
}

TEST_F(Feedback, TheEndReleasesHidesAndTellsAUserWhoIsNotLooking) {
    struct Case {
        const char* name;
        bool succeeds;
        bool windowActive;
        Calls end;
    } cases[] = {
        {"done, window behind others",
         true,
         false,
         {"progress 0.00 hidden", "release",
          "notify Burn finished | The disc was recorded into: /home/me/Pellam/discs/My VCD.cue"}},
        {"done, window in front", true, true, {"progress 0.00 hidden", "release"}},
        {"failed, window behind others",
         false,
         false,
         {"progress 0.00 hidden", "release",
          "notify Burn failed | Failed to create the cue image."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BurnDesktopFeedback feedback(session, clock);
        StartJob();
        feedback.Observe(job, c.windowActive);
        session.Take();
        if (c.succeeds)
            EndWell();
        else
            job.SetState(JobState::CueImageFailed, false);
        feedback.Observe(job, c.windowActive);
        EXPECT_EQ(session.Take(), c.end);
        // Told once: later looks at the ended job say nothing.
        feedback.Observe(job, c.windowActive);
        EXPECT_TRUE(session.Take().empty());
    }
}

TEST_F(Feedback, ASecondCopyIsASecondJob) {
    BurnDesktopFeedback feedback(session, clock);
    StartJob();
    feedback.Observe(job, false);
    EndWell();
    feedback.Observe(job, false);
    session.Take();
    job.SetState(JobState::Burning, true);
    feedback.Observe(job, false);
    // After an ended job, a new state entered with its UI begun counts as a new job and takes the
    // lock again.
    EXPECT_EQ(session.Take(), (Calls{"inhibit Burning a disc", "progress 0.00 shown"}));
}

TEST_F(Feedback, GoingAwayInTheMiddleOfAJobGivesTheLockBack) {
    {
        BurnDesktopFeedback feedback(session, clock);
        StartJob();
        feedback.Observe(job, true);
        session.Take();
    }
    // Destroying the feedback while a job still runs hides the progress and gives the lock back.
    EXPECT_EQ(session.Take(), (Calls{"progress 0.00 hidden", "release"}));
}

// The line is picked after dropping the 10-character stamp and skipping the closing Done!, Failed!
// and Failed. lines. A last line without \r\n still counts.
TEST(LastTellingLogLine, SkipsTheClosingWordsAndTheStamp) {
    struct Case {
        const char* log;
        const char* line;
    } cases[] = {
        {"", ""},
        {"09:05:07  Done!\r\n", ""},
        {"09:05:07  Starting...\r\n09:05:08  Failed to find writer.\r\n09:05:08  Failed!\r\n",
         "Failed to find writer."},
        {"09:05:07  Aborted by user.\r\n09:05:07  Failed.\r\n", "Aborted by user."},
        {"09:05:07  error: no disc\r\n", "error: no disc"},
        {"09:05:07  last without its end", "last without its end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastTellingLogLine(c.log), c.line) << c.log;
}

} // namespace
