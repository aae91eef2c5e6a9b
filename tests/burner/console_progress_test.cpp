#include "burner/app/console_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    ProgressSample sample;
    std::string written; // what Update gives for it
};

void Play(ConsoleProgress& progress, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(progress.Update(steps[i].sample), steps[i].written);
    }
}

} // namespace

// Elsewhere than on a terminal: a line per change of stage or percent, none for time alone; the
// estimate is the stage's own pace, and starts again with each file's round of a stage.
TEST(ConsoleProgress, LinesComeOnlyWhenTheStageOrThePercentChanges) {
    ConsoleProgress progress(ConsoleProgress::Output::Lines);
    Play(progress,
         {
             {{JobState::Idle, 0, 0.0}, ""},
             {{JobState::CreatingCueImage, 0, 1.0},
              "progress: stage=Building percent=0 elapsed=1\n"},
             {{JobState::CreatingCueImage, 0, 2.5}, ""},
             {{JobState::CreatingCueImage, 25, 11.0},
              "progress: stage=Building percent=25 elapsed=11 left=30\n"},
             {{JobState::CreatingCueImage, 25, 12.0}, ""},
             // A moment between stages keeps the last one as it was.
             {{JobState::CueImageCreated, 0, 12.0}, ""},
             {{JobState::Burning, 0, 41.0}, "progress: stage=Burning percent=0 elapsed=41\n"},
             {{JobState::Burning, 50, 61.0},
              "progress: stage=Burning percent=50 elapsed=61 left=20\n"},
             {{JobState::Burning, 100, 81.0},
              "progress: stage=Burning percent=100 elapsed=81 left=0\n"},
             // Finalizing shows a full bar from its start: no estimate.
             {{JobState::Finalizing, 100, 82.0},
              "progress: stage=Finalizing percent=100 elapsed=82\n"},
             // The job's end resets the bar: no line for that.
             {{JobState::BurnEnded, 0, 83.0}, ""},
             {{JobState::Idle, 0, 84.0}, ""},
         });

    ConsoleProgress dvd(ConsoleProgress::Output::Lines);
    Play(dvd,
         {
             {{JobState::Demultiplexing, 50, 10.0},
              "progress: stage=Demultiplexing percent=50 elapsed=10\n"},
             {{JobState::Demultiplexing, 80, 16.0},
              "progress: stage=Demultiplexing percent=80 elapsed=16 left=2\n"},
             // The bar reset between stages is no progress.
             {{JobState::BarReset, 0, 17.0}, ""},
             {{JobState::Multiplexing, 40, 21.0},
              "progress: stage=Multiplexing percent=40 elapsed=21\n"},
             // The next file: the pace is measured again from its start.
             {{JobState::Demultiplexing, 0, 30.0},
              "progress: stage=Demultiplexing percent=0 elapsed=30\n"},
             {{JobState::Demultiplexing, 10, 33.0},
              "progress: stage=Demultiplexing percent=10 elapsed=33 left=27\n"},
             // A bar that starts again within the stage: its pace too.
             {{JobState::Demultiplexing, 5, 40.0},
              "progress: stage=Demultiplexing percent=5 elapsed=40\n"},
             {{JobState::Demultiplexing, 10, 44.0},
              "progress: stage=Demultiplexing percent=10 elapsed=44 left=36\n"},
             // The erase bar counts ticks: no estimate from it.
             {{JobState::Erasing, 10, 50.0}, "progress: stage=Erasing percent=10 elapsed=50\n"},
             {{JobState::Burning, 140, 60.0}, "progress: stage=Burning percent=100 elapsed=60\n"},
         });
}

// On a terminal: one line redrawn in place, written again only when its text changes; a message
// line takes it away and it comes back after.
TEST(ConsoleProgress, TerminalLineIsRedrawnInPlaceAndClearedForMessages) {
    ConsoleProgress progress(ConsoleProgress::Output::Terminal, 80);
    const std::string bar0 = "[" + std::string(30, ' ') + "]";
    const std::string bar50 = "[" + std::string(15, '#') + std::string(15, ' ') + "]";
    Play(
        progress,
        {
            {{JobState::Idle, 0, 0.0}, ""},
            {{JobState::Burning, 0, 1.0}, "\rBurning          0% " + bar0 + "  0:01 elapsed\033[K"},
            {{JobState::Burning, 0, 1.4}, ""},
            {{JobState::Burning, 0, 2.0}, "\rBurning          0% " + bar0 + "  0:02 elapsed\033[K"},
            {{JobState::Burning, 50, 601.0},
             "\rBurning         50% " + bar50 + "  10:01 elapsed, 10:00 left\033[K"},
        });
    EXPECT_EQ(progress.Clear(), "\r\033[K");
    EXPECT_EQ(progress.Clear(), "");
    EXPECT_EQ(progress.Redraw(),
              "\rBurning         50% " + bar50 + "  10:01 elapsed, 10:00 left\033[K");
    // Redrawn after a message, the same line is not written twice.
    EXPECT_EQ(progress.Update({JobState::Burning, 50, 601.0}), "");
}

TEST(ConsoleProgress, ANarrowTerminalDropsTheBarAndNeverFillsItsLastColumn) {
    struct Case {
        int width;
        std::string line;
    } cases[] = {
        {60, "\rAuthoring       20% [##          ]  0:05 elapsed, 0:20 left\033[K"},
        // No room for the estimate: the time so far alone.
        {40, "\rAuthoring       20%  0:05 elapsed\033[K"},
        {20, "\rAuthoring       20%\033[K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ConsoleProgress progress(ConsoleProgress::Output::Terminal, c.width);
        progress.Update({JobState::Authoring, 0, 0.0});
        const std::string line = progress.Update({JobState::Authoring, 20, 5.0});
        EXPECT_EQ(line, c.line);
        EXPECT_LT(line.size() - 4, static_cast<std::size_t>(c.width)); // without \r and \033[K
    }
}

// Nothing to take away or bring back where lines are written, or before any stage.
TEST(ConsoleProgress, ClearAndRedrawWriteNothingWithoutATerminalLine) {
    ConsoleProgress lines(ConsoleProgress::Output::Lines);
    lines.Update({JobState::Burning, 10, 1.0});
    EXPECT_EQ(lines.Clear(), "");
    EXPECT_EQ(lines.Redraw(), "");
    ConsoleProgress terminal(ConsoleProgress::Output::Terminal);
    EXPECT_EQ(terminal.Clear(), "");
    EXPECT_EQ(terminal.Redraw(), "");
}
