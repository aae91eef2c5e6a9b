// The multiplexer: one call per pair of elementary streams, on the caller's thread, writing DVD
// program stream segments named by a pattern whose %d is the segment number from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engines {

constexpr std::int32_t kMplexStatusUnset = 9999;
// Status values left in MplexParam::status.
enum : std::int32_t {
    kMplexOk = 0,
    kMplexToolFailed = 1, // mplex could not start or ended with an error
    kMplexNoSegment = 2,  // mplex ended well but wrote no segment
    kMplexBadRecord = 3,  // no input list, no video path, or a pattern without %d
};
// Audio streams a DVD title carries, and so the most the input list holds after the video.
constexpr int kMaxMplexAudioInputs = 8;

#pragma pack(push, 1)
struct MplexParam {
    std::int16_t value0;  // 1
    std::int16_t value2;  // 8
    std::int32_t value4;  // 0
    std::int32_t value8;  // 2000
    std::int32_t value12; // 0; libmjpgTools.so: largest segment in MB, 0 or less no limit
    std::uint8_t unset16[4];
    std::int32_t value20; // 256
    std::uint8_t unset24[4];
    std::uint8_t value28; // 1
    std::uint8_t unset29[3];
    std::int32_t value32; // 0
    std::uint8_t value36; // 0
    std::uint8_t unset37[3];
    const char* const* inputs; // video path, audio paths (up to 8), null
    char pattern[260];
    std::uint8_t value304; // 1
    std::uint8_t unset305[3];
    std::int32_t status; // kMplexOk after the call means success
};
#pragma pack(pop)

// The input list pointer is native width; what follows it keeps its place after it.
constexpr std::size_t kPointerGrowth = sizeof(void*) - 4;
static_assert(sizeof(MplexParam) == 312 + kPointerGrowth);
static_assert(offsetof(MplexParam, value8) == 8);
static_assert(offsetof(MplexParam, value20) == 20);
static_assert(offsetof(MplexParam, value28) == 28);
static_assert(offsetof(MplexParam, value32) == 32);
static_assert(offsetof(MplexParam, value36) == 36);
static_assert(offsetof(MplexParam, inputs) == 40);
static_assert(offsetof(MplexParam, pattern) == 44 + kPointerGrowth);
static_assert(offsetof(MplexParam, value304) == 304 + kPointerGrowth);
static_assert(offsetof(MplexParam, status) == 308 + kPointerGrowth);

// Writes the values the burner passes and status 9999; the unset bytes keep what they held.
// inputs must outlive the call. False when the pattern does not fit its field: it is then left
// empty, because a cut pattern names other files.
[[nodiscard]] bool FillMplexParam(MplexParam& param, const char* const* inputs,
                                  const std::string& pattern);

// The entry point "mplex" of libmjpgTools.so.
using MplexEntry = int (*)(MplexParam* param);
// Its second export, which older builds of the library lack: the message of the calling
// thread's last failed run, "" after a good one.
using MplexErrorEntry = const char* (*)();
constexpr char kMplexErrorEntry[] = "mplex_error";
// Its third export, also missing from older builds: ends every run under way.
using MplexAbortEntry = void (*)();
constexpr char kMplexAbortEntry[] = "mplex_abort";

class Multiplexer {
  public:
    virtual ~Multiplexer() = default;
    // Blocks until done; the result is in param->status.
    virtual void mplex(MplexParam* param) = 0;
    // Why the calling thread's last mplex call failed, in the multiplexer's words; "" when it
    // succeeded or gave no reason.
    virtual std::string LastError() const { return {}; }
    // Ends a run under way from another thread; it then fails. Without this, a run ends by itself.
    virtual void Abort() {}
};

// A Multiplexer over the entry points looked up in the library.
class EntryMultiplexer : public Multiplexer {
  public:
    explicit EntryMultiplexer(MplexEntry entry, MplexErrorEntry errorEntry = nullptr,
                              MplexAbortEntry abortEntry = nullptr)
        : entry_(entry), errorEntry_(errorEntry), abortEntry_(abortEntry) {}
    void mplex(MplexParam* param) override {
        if (entry_) entry_(param);
    }
    std::string LastError() const override {
        const char* text = errorEntry_ ? errorEntry_() : nullptr;
        return text ? text : "";
    }
    void Abort() override {
        if (abortEntry_) abortEntry_();
    }

  private:
    MplexEntry entry_;
    MplexErrorEntry errorEntry_;
    MplexAbortEntry abortEntry_;
};

} // namespace engines
