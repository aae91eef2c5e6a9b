// The burner's side of the CD engine for the Start Burning dialog: listing the writers, the disc
// test, erasing, burning the BIN/CUE image, abort and eject, and the engine's error texts.
#pragma once

#include "burner/writers/job_state.h"
#include "burner/writers/writer_combo.h"
#include "engines/cd/cd_engine.h"
#include "platform/message_boxes.h"

#include <cstdint>
#include <string>
#include <vector>

// The Start Burning dialog as the CD writer sees it. The four events arrive on a thread of the
// engine's choosing.
class CdWriterHost {
  public:
    virtual ~CdWriterHost() = default;
    // m_nState alone, without the effects of SetState: the engine's first progress events of an
    // erase must already find the job erasing.
    virtual void SetStateValue(JobState state) = 0;
    // m_bBurned = 1 and the Cancel button reads "Finish".
    virtual void MarkBurned() = 0;
    virtual void LogLine(const std::string& text) = 0;

    virtual void OnCdProcess(float percent) = 0;
    virtual void OnCdFinalize() = 0;
    virtual void OnCdBurnDone(const char* errorText) = 0;
    // failed: the engine could not erase the disc (it has logged why through OnEngineLog).
    virtual void OnCdEraseDone(bool failed) = 0;
    // A line of the engine's own for the log (a tool's warning, a verify result), from the
    // engine's thread like the events above.
    virtual void OnEngineLog(const std::string& line) { LogLine(line); }
};

// A host with no burn to report to: it drops every event. A writer used only for the engine's
// error boxes, or a test that does not watch the burn, takes one.
class NullCdWriterHost : public CdWriterHost {
  public:
    void SetStateValue(JobState) override {}
    void MarkBurned() override {}
    void LogLine(const std::string&) override {}
    void OnCdProcess(float) override {}
    void OnCdFinalize() override {}
    void OnCdBurnDone(const char*) override {}
    void OnCdEraseDone(bool) override {}
};

// What the writer's own operations return; a failure has already been shown to the user.
enum CdWriterResult : int {
    kCdWriterOk = 0,
    kCdWriterFailed = -1,
};

class CdWriter {
  public:
    CdWriter(engines::CdEngine& engine, platform::MessageBoxes& messages, CdWriterHost& host);

    // "error: <the engine's text>" in an OK box; nothing for 0.
    void ShowEngineError(std::int32_t code);

    // Creates the burn project, registers the burn events with the host as user data and lists
    // the CD writers; the real writer holding a CD-R or CD-RW (the last such) starts selected,
    // else the last real writer; a writer that records into a file only when there is no other.
    void FillCdWriterList(WriterCombo& list);
    // The engine's codes.
    [[nodiscard]] std::int32_t SelectCdWriter(char driveLetter);
    [[nodiscard]] std::int32_t GetCdMedium(engines::CdMediumInfo& info);
    // Ok when the erase has started (the job erasing).
    [[nodiscard]] CdWriterResult EraseCd();
    // Ok when the burn of cuePath has started. Labels longer than the 127 characters the record
    // holds are cut.
    [[nodiscard]] CdWriterResult BurnCdImage(const std::string& cuePath, const std::string& label);
    // The caller shows a failure with ShowEngineError; the burn-done event follows as the engine
    // decides.
    [[nodiscard]] std::int32_t AbortCd();
    void EjectCd();
    // The write speeds the writer with this drive letter reports (x-factors, ascending); empty
    // when it reports none or cannot be selected. Nothing is shown to the user.
    std::vector<int> WriteSpeeds(char driveLetter);

    // The user's write options, handed to the engine before each erase and burn.
    void SetWriteOptions(const engines::WriteOptions& options) { writeOptions_ = options; }
    const engines::WriteOptions& WriteOptions() const { return writeOptions_; }

  private:
    engines::CdEngine& engine_;
    platform::MessageBoxes& messages_;
    CdWriterHost& host_;
    engines::WriteOptions writeOptions_;
};

// Texts of the CD writer.
extern const char kCdNoBlankDiscMessage[]; // "Please insert a blank writable disc into the driver."
extern const char kCdNoBlankDiscLog[];     // "No blank CD Disc in writer."
extern const char kWriterBoxCaption[];     // caption of the writers' message boxes
