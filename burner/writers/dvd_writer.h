// The burner's side of the DVD engine: the writer table, the disc check, and the erase and write
// worker threads that report to the Start Burning dialog with posted messages.
#pragma once

#include "burner/writers/video_ts_tree.h"
#include "burner/writers/writer_combo.h"
#include "engines/dvd/dvd_engine.h"
#include "platform/message_boxes.h"
#include "platform/window_message.h"
#include "platform/worker.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

constexpr unsigned WM_DVD_ERASE_EVENT = 1834;
constexpr unsigned WM_DVD_BURN_EVENT = 1835;

// wParam of WM_DVD_ERASE_EVENT
enum : unsigned { kDvdEraseStarted = 0, kDvdEraseFailed = 1, kDvdEraseDone = 2 };
// wParam of WM_DVD_BURN_EVENT
enum : unsigned {
    kDvdBurnStarted = 0,
    kDvdBurnWriting = 1,
    kDvdBurnFinalizing = 2,
    kDvdBurnProgress = 3, // lParam: percent
    kDvdBurnFailed = 4,
    kDvdBurnSucceeded = 5,
};

constexpr int kDvdWriterSlots = 10;

struct DvdWriterEntry {
    std::string driveName;
    std::uint32_t port = 0, bus = 0, targetId = 0, lun = 0;
    std::string vendor;  // up to 8 characters
    std::string product; // up to 18 characters
    std::int32_t dvdWritable = 0;
};

struct DvdDiscInfo {
    std::int32_t isWritableDvd = 0;
    std::int32_t isErasable = 0; // byte 3 of the disc information, 0 to 255
    std::int32_t isBlank = 0;
};

class DvdWriter {
  public:
    DvdWriter(engines::DvdEngine& engine, platform::MessageBoxes& messages);
    // Waits for a running erase or write thread.
    ~DvdWriter();
    DvdWriter(const DvdWriter&) = delete;
    DvdWriter& operator=(const DvdWriter&) = delete;

    // Discovers the writers into the table and fills the combo with one row per DVD writer, in
    // table order; row 0 selected.
    void ListDvdWriters(WriterCombo& combo);
    int WriterCount() const { return count_; }
    const DvdWriterEntry& Writer(int index) const { return writers_[index]; }

    // Shows its own message box on every failure and ejects an unusable disc.
    void GetInsertedDiscInfo(DvdDiscInfo& result, std::uint32_t port, std::uint32_t bus,
                             std::uint32_t targetId, std::uint32_t lun);

    // Start Blank and DVDVideoBurn on the worker thread (after waiting for the one before, which
    // has reported its end); when no thread can be had, the operation's failure is posted. folder
    // ends with '/' and is the DVD folder or its VIDEO_TS subfolder; the label is cut to 255
    // characters.
    void StartDvdErase(platform::HWND window, std::uint32_t port, std::uint32_t bus,
                       std::uint32_t targetId, std::uint32_t lun);
    void StartDvdBurn(platform::HWND window, const std::string& folder, const std::string& label,
                      std::uint32_t port, std::uint32_t bus, std::uint32_t targetId,
                      std::uint32_t lun);
    // The write speeds the writer reports for its disc (x-factors, ascending); empty when it
    // reports none or cannot be opened. Nothing is shown to the user.
    std::vector<int> WriteSpeeds(const DvdWriterEntry& writer);
    // Where the last successful write went when the writer records into a file (the Image
    // Recorder), else empty.
    std::string RecordedPath() const;
    // Asks the engine to abort the running write; nothing when none runs.
    void AbortDvdBurn();
    // Waits for the operation on the worker thread to end.
    void Join();

    // The user's write options, handed to the engine by the erase and the write that start
    // after this call.
    void SetWriteOptions(const engines::WriteOptions& options);
    // Where the engine's own log lines go (a tool's warning, a verify result); called on the
    // worker thread, so the sink must be safe to call from there. None: they are dropped.
    using LogSink = std::function<void(const std::string& line)>;
    void SetLogSink(LogSink sink);

    // The thread bodies; they return the engine status.
    [[nodiscard]] std::int32_t Blank();
    [[nodiscard]] std::int32_t DVDVideoBurn();

  private:
    struct Operation {
        platform::HWND window = nullptr;
        engines::DvdDeviceAddress address;
        std::string folder;
        std::string label;
        engines::WriteOptions options;
    };

    static void LogCallback(const char* line, void* context);
    static void FindDeviceCallback(int event, const engines::DvdDeviceAddress& address,
                                   void* context);
    static void BurnProgressCallback(int event, void* context, std::uint64_t total,
                                     std::uint64_t done);
    void OnDeviceFound(const engines::DvdDeviceAddress& address);
    void Post(unsigned message, unsigned wParam, platform::LPARAM lParam = 0);
    void Show(const std::string& text);
    void Start(Operation op, std::int32_t (DvdWriter::*body)(), unsigned failMessage,
               unsigned failEvent);

    engines::DvdEngine& engine_;
    platform::MessageBoxes& messages_;
    std::array<DvdWriterEntry, kDvdWriterSlots> writers_;
    DvdWriterEntry overflow_; // where devices beyond a full table are examined
    int count_ = 0;

    Operation op_;
    engines::WriteOptions writeOptions_; // under abortLock_
    LogSink logSink_;                    // under abortLock_
    platform::Worker worker_;
    std::int64_t lastPercent_ = 0;
    mutable std::mutex abortLock_; // also guards recordedPath_
    engines::DvdDevice* abortSlot_ = nullptr;
    std::string recordedPath_;
    bool abortAsked_ = false; // an abort that came before the write began; under abortLock_
};
