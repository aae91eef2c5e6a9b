// Runs the DVD demultiplexer on arbitrary bytes, as the DVD job runs it: the record filled, the
// work done on the demultiplexer's thread, the reports taken from a message loop. It must end
// with one report, write only the two streams of its output base, and never more than it read.
#include "engines/mpgtx/system_mpgtx.h"
#include "fuzz_input.h"
#include "platform/manual_message_loop.h"
#include "platform/temp_folder.h"
#include "support/fixed_field.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace fs = std::filesystem;
using fuzz::Check;

namespace {

// The first audio stream is "000", the k-th "000_ak"; MPEG audio and AC-3 end in ".mpa", LPCM in
// its format and ".lpcm".
const std::regex kAudioName(R"(000(_a[2-8])?(\.mpa|\.[0-9]+-[0-9]+-[0-9]+\.lpcm))");

struct Window : platform::MessageTarget {
    engines::_mpgtx_demuxer_param_* record = nullptr;
    int ends = 0;
    bool failed = false;
    platform::LRESULT OnMessage(unsigned message, platform::WPARAM wParam,
                                platform::LPARAM lParam) override {
        Check(message == engines::WM_DEMUX_EVENT);
        Check(ends == 0); // nothing after the end
        const float percent = engines::DemuxPercent(*record);
        Check(std::isfinite(percent) && percent >= 0 && percent <= 100);
        if (wParam == 0) {
            ++ends;
            failed = lParam != 0;
        }
        return 0;
    }
};

struct Bench {
    platform::PrivateTempFolder folder{"fuzz-demux"};
    platform::ManualMessageLoop loop;
    std::unique_ptr<engines::Mpgtx> mpgtx = engines::MakeSystemMpgtx();
    Window window;
    alignas(8) engines::_mpgtx_demuxer_param_ record;
    Bench() { window.AttachLoop(&loop); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    const std::string input = fuzz::InputFile(data, size);
    if (input.empty() || !bench.folder.Ok()) return 0;
    const std::string out = bench.folder.Path() + "out/";
    fs::create_directory(out);

    engines::_mpgtx_demuxer_param_& r = bench.record;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.window = &bench.window;
    r.message = static_cast<std::int32_t>(engines::WM_DEMUX_EVENT);
    support::CopyCutToField(r.input, input);
    support::CopyCutToField(r.outputBase, out + "000");
    bench.window.record = &r;
    bench.window.ends = 0;
    bench.mpgtx->mpgtx_Demuxer(&r);

    // A demultiplexer that never reports is a finding too (libFuzzer's -timeout catches it).
    while (bench.window.ends == 0)
        bench.loop.PumpWait(std::chrono::milliseconds(100));
    bench.loop.Pump();

    const std::size_t errorLength = strnlen(r.errorText, sizeof r.errorText);
    Check(bench.window.failed == (errorLength != 0));
    std::uintmax_t written = 0;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(bench.folder.Path())) {
        const std::string name = entry.path().filename().string();
        Check(name == "out"); // nothing beside the output base's folder
    }
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        Check(name == "000.m2v" || std::regex_match(name, kAudioName));
        Check(entry.is_regular_file());
        written += entry.file_size();
        ++files;
    }
    // A failed run removes what it wrote; a finished one leaves the video and one to eight audio
    // streams, of payload only.
    Check(bench.window.failed ? files == 0 : files >= 2 && files <= 9);
    Check(written <= size);
    fs::remove_all(out);
    return 0;
}
