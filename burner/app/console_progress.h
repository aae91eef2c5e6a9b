// The burn job's progress on a command line: on a terminal one line redrawn in place (stage, bar,
// percent, elapsed time and an estimate of the time left); elsewhere one line a program can parse
// each time the stage or the percent changes. The caller writes the texts it returns.
#pragma once

#include "burner/writers/job_state.h"

#include <string>

// The stage a job state belongs to, as one word ("Burning"); null for a state that is no stage
// of its own (idle, an end, a moment between stages).
const char* ProgressStageName(JobState state);

// The job at one moment, as its window shows it.
struct ProgressSample {
    JobState state = JobState::Idle;
    int percent = 0;    // the bar, 0 to 100
    double elapsed = 0; // seconds since the job began
};

class ConsoleProgress {
  public:
    enum class Output {
        Terminal, // one line redrawn with a carriage return
        Lines,    // "progress: stage=... percent=... elapsed=... left=..." per change
    };
    // `width`: the terminal's columns; the line never fills the last one.
    explicit ConsoleProgress(Output output, int width = 80);

    // What to write for this sample; "" when nothing changed that is worth writing.
    std::string Update(const ProgressSample& sample);
    // Before a message line on the same stream: takes the terminal line away ("" for Lines).
    std::string Clear();
    // After that message: the terminal line again as it was ("" for Lines, or before any stage).
    std::string Redraw();

    // Seconds left in the running stage at its pace so far; -1 while it cannot be told.
    int SecondsLeft(double elapsed) const;

  private:
    std::string TerminalLine(const char* stage, int percent, double elapsed) const;

    Output output_;
    int width_;
    const char* stage_ = nullptr; // the running stage, null before the first
    int percent_ = -1;
    double stageStart_ = 0; // elapsed seconds when the stage (or its current round) began
    double lastElapsed_ = 0;
    std::string shown_; // the terminal line on the screen now, "" when none
};
