// pellam-burn: the burner's whole job without a window. It checks nothing the Start Burning dialog
// would not, and goes the same way: the VideoCD image built and burned, or the DVD files
// demultiplexed, multiplexed, authored and burned, on a drive or on the Image Recorder.
#include "burner/app/add_files_job.h"
#include "burner/app/burn_desktop_feedback.h"
#include "burner/app/burn_settings.h"
#include "burner/app/burner_startup.h"
#include "burner/app/helper_tools.h"
#include "burner/app/mpeg_list.h"
#include "burner/app/start_burning_job.h"
#include "burner/app/stop_request.h"
#include "burner/app/system_engines.h"
#include "engines/checks/mpeg_compat.h"
#include "platform/dbus/sleep_inhibitor.h"
#include "platform/drives.h"
#include "platform/library_loader.h"
#include "platform/manual_message_loop.h"
#include "platform/message_boxes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Exit statuses, as --help gives them.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 3;

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

// Boxes on the terminal. Questions get the answer of the command line: Yes to erasing a
// rewritable disc only with --erase, OK to stopping (asked only once a stop was requested).
class ConsoleBoxes : public platform::MessageBoxes {
  public:
    bool erase = false;
    int Show(const std::string& text, const std::string&, unsigned type) override {
        std::fprintf(stderr, "pellam-burn: %s\n", text.c_str());
        if ((type & 0xF) == platform::MB_YESNO) return erase ? platform::IDYES : platform::IDNO;
        return platform::IDOK;
    }
    void Beep(unsigned) override {}
};

class ConsoleHost : public CJobFolderHost {
  public:
    CBurnJob* job = nullptr;
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "pellam-burn: %s\n", text.c_str());
    }
    void Log(const std::string& text) override {
        if (job) job->Log(text);
    }
};

int Usage(int code) {
    std::fprintf(code ? stderr : stdout,
                 "Usage: pellam-burn --mode vcd|svcd|dvd [--label TEXT] [--output FOLDER]\n"
                 "                   [--writer N] [--list] [--erase] [--pal|--ntsc] [--wide]\n"
                 "                   [--] FILE.mpg...\n"
                 "Burns the files, in order, as one disc. Without a burner the disc is recorded\n"
                 "by the Image Recorder into ~/Pellam/discs/. --list shows the writers, --writer\n"
                 "takes one of their numbers. The disc's folder is made inside the output\n"
                 "folder. A DVD takes the files' TV system and aspect, which must be the same\n"
                 "in every file; --pal, --ntsc and --wide must agree with them.\n"
                 "Ctrl-C or SIGTERM stops the job as its Stop button does: at once where\n"
                 "a step can stop, else at the next step that can; never while the disc is being\n"
                 "finalized.\n"
                 "Exit status: 0 the disc was burned, 1 the job failed, 2 bad usage,\n"
                 "3 the job was stopped (Ctrl-C or SIGTERM).\n");
    return code;
}

// A whole non-negative decimal number, or -1.
int WriterNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    errno = 0;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return errno != 0 || n > 9999 ? -1 : static_cast<int>(n);
}

// What the command line asks for.
struct Request {
    int mode = -1;
    std::string label, output;
    int writer = -1, tv = -1;
    bool list = false, wide = false, erase = false;
    std::vector<std::string> files; // full paths, as the main window's list holds them
};

// The request, or the exit status to end with at once (help, bad usage).
std::optional<int> ParseArguments(int argc, char** argv, Request& r) {
    auto addFile = [&r](const std::string& a) {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(a, ec);
        r.files.push_back(ec ? a : full.lexically_normal().string());
    };
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (optionsEnd) {
            addFile(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--mode") {
            std::string m = value();
            r.mode = m == "vcd" ? DISC_VCD : m == "svcd" ? DISC_SVCD : m == "dvd" ? DISC_DVD : -2;
        } else if (a == "--label") {
            r.label = value();
        } else if (a == "--output") {
            r.output = value();
        } else if (a == "--writer") {
            const std::string n = value();
            r.writer = WriterNumber(n);
            if (r.writer < 0) {
                std::fprintf(stderr,
                             "pellam-burn: --writer needs a writer's number (see --list): %s\n",
                             n.c_str());
                return Usage(kExitUsage);
            }
        } else if (a == "--list") {
            r.list = true;
        } else if (a == "--erase") {
            r.erase = true;
        } else if (a == "--pal" || a == "--ntsc") {
            r.tv = a == "--pal" ? 1 : 0;
        } else if (a == "--wide") {
            r.wide = true;
        } else if (a == "-h" || a == "--help") {
            return Usage(0);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "pellam-burn: unknown option %s\n", a.c_str());
            return Usage(kExitUsage);
        } else {
            addFile(a);
        }
    }
    if (r.mode < 0 || (r.files.empty() && !r.list)) return Usage(kExitUsage);
    return std::nullopt;
}

// Takes --output into the settings as the Select button does; the exit status when refused.
std::optional<int> TakeOutputFolder(std::string output, const std::string& keptOutput) {
    if (output.empty()) {
        // A folder kept without its slash (a hand-edited file) is still that folder.
        if (!keptOutput.empty() && keptOutput.back() != '/')
            g_settings.SetOutputFolder(keptOutput + "/");
        return std::nullopt;
    }
    // The job's folder is made inside it, whatever the user wrote: a relative folder is taken
    // from where pellam-burn runs, and the disc label goes below it, never beside it.
    if (output.front() != '/') {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(output, ec);
        if (!ec) {
            output = full.lexically_normal().string();
            std::fprintf(stderr, "pellam-burn: output folder: %s\n", output.c_str());
        }
    }
    if (output.back() != '/') output += '/';
    // As the Select button does: a folder the settings cannot keep whole is refused.
    const std::string refusal = FolderRefusal(output, kOtherOutputFolderAdvice);
    if (!refusal.empty()) {
        std::fprintf(stderr, "pellam-burn: %s\n", refusal.c_str());
        return kExitUsage;
    }
    g_settings.SetOutputFolder(output);
    return std::nullopt;
}

// The files are checked as Add checks them, and in DVD each must also suit the files before it
// as the list takes it. False, with the file and its reason told, at the first one refused.
bool CheckFiles(int mode, const std::vector<std::string>& files, CMpegList& checked) {
    const engines::DiscKind kind = mode == DISC_VCD    ? engines::DiscKind::Vcd
                                   : mode == DISC_SVCD ? engines::DiscKind::Svcd
                                                       : engines::DiscKind::Dvd;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        if (const std::string full = CdListFullReason(mode, i); !full.empty()) {
            std::fprintf(stderr, "pellam-burn: %s: %s\n", f.c_str(), full.c_str());
            return false;
        }
        engines::MpegCheckResult r = engines::CheckMpegFile(f, kind);
        if (r.ok && mode == DISC_DVD) r.reason = checked.DvdFormatRefusal(r.facts.dvd);
        if (!r.reason.empty()) {
            std::fprintf(stderr, "pellam-burn: %s: %s\n", f.c_str(), r.reason.c_str());
            return false;
        }
        if (mode == DISC_DVD)
            checked.AddRowDvd(f, r.facts.fileSize, r.facts.width, r.facts.height, r.facts.frameRate,
                              r.facts.seconds, r.facts.dvd);
    }
    return true;
}

// The writer and the options the dialog would take; the exit status to end with when the run
// stops here (--list shown, or an option refused).
std::optional<int> SetUpJob(CStartBurningJob& job, const Request& r) {
    if (r.list) {
        for (int i = 0; i < job.writers.GetCount(); ++i)
            std::printf("%d%s %s\n", i, i == job.writers.GetCurSel() ? "*" : " ",
                        job.writers.rows[i].c_str());
        return kExitDone;
    }
    if (r.writer >= job.writers.GetCount()) {
        std::fprintf(stderr, "pellam-burn: there is no writer %d (see --list)\n", r.writer);
        return Usage(kExitUsage);
    }
    if (r.writer >= 0) {
        job.writers.SetCurSel(r.writer);
    } else if (job.writers.GetCount() > 0 && job.writers.GetCurSel() < 0) {
        job.writers.SetCurSel(0);
    }
    if (!r.label.empty()) job.label = r.label;
    // The disc follows the files; an option that contradicts them is refused as the dialog
    // refuses the click.
    if (r.mode == DISC_DVD && ((r.tv >= 0 && !job.OnTvType(r.tv)) || (r.wide && !job.OnAspect(1))))
        return kExitUsage;
    return std::nullopt;
}

// Presses Start and runs the job to its end, printing its log; a signal asks it to stop as the
// Stop button does. The exit status follows how the job ended.
int RunJob(CStartBurningJob& job, platform::ManualMessageLoop& loop) {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::size_t shown = 0;
    auto print = [&] {
        const std::string& log = job.View().log;
        if (log.size() < shown) shown = 0; // the log was cleared
        while (shown < log.size()) {
            std::size_t end = log.find("\r\n", shown);
            if (end == std::string::npos) break;
            std::printf("%s\n", log.substr(shown, end - shown).c_str());
            shown = end + 2;
        }
        std::fflush(stdout);
    };
    job.OnStart();
    // A signal only ever stops: it never presses Start, whatever state the job is in.
    CStopRequest stop;
    std::string status;
    while (job.Job().State() != JobState::Idle || job.BuildRunning()) {
        loop.PumpWait(std::chrono::milliseconds(100));
        loop.Advance(100);
        print();
        if (job.View().status != status && isatty(fileno(stderr))) {
            status = job.View().status;
            std::fprintf(stderr, "\r\033[K%s", status.c_str());
        }
        if (g_stop) stop.Ask();
        std::string said;
        if (stop.Poll(job, said) != CStopRequest::Step::None && !said.empty())
            std::fprintf(stderr, "pellam-burn: %s\n", said.c_str());
    }
    if (isatty(fileno(stderr))) std::fprintf(stderr, "\r\033[K");
    print();
    if (job.Job().Succeeded()) return kExitDone;
    return stop.Given() ? kExitStopped : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    Request request;
    if (const std::optional<int> end = ParseArguments(argc, argv, request)) return *end;
    const int mode = request.mode;

    DiscMode = mode;
    g_settings.Load();
    // The folder the settings hold now; a run that does not end with a disc leaves it there.
    const std::string keptOutput = g_settings.outputFolder;
    if (const std::optional<int> end = TakeOutputFolder(request.output, keptOutput)) return *end;

    CMpegList checked;
    if (!CheckFiles(mode, request.files, checked)) return kExitFailed;
    const std::vector<HelperTool> missingTools = MissingHelperTools(mode);
    for (const HelperTool& tool : missingTools)
        std::fprintf(stderr, "pellam-burn: %s\n", MissingToolText(tool).c_str());
    if (!request.list && BlocksEveryJob(missingTools)) return kExitFailed;

    platform::DlLibraryLoader loader;
    platform::LibraryHandle mjpg = nullptr;
    if (mode == DISC_DVD) {
        mjpg = loader.Load(kMjpgToolsLibrary);
        if (!mjpg || !loader.Symbol(mjpg, kMplexEntry)) {
            std::fprintf(stderr, "pellam-burn: cannot load %s\n", kMjpgToolsLibrary);
            return kExitFailed;
        }
    }
    const SystemEngines engineSet = MakeSystemEngines(mode, loader, mjpg);

    platform::ManualMessageLoop loop;
    CBurnClock clock;
    ConsoleBoxes boxes;
    boxes.erase = request.erase;
    ConsoleHost host;
    StartBurningServices services{clock, boxes, host, g_settings, mode, request.files};
    services.listFormat = checked.DvdListFormat();
    services.cdEngine = engineSet.cd.get();
    services.dvdEngine = engineSet.dvd.get();
    services.mpgtx = engineSet.mpgtx.get();
    services.multiplexer = engineSet.multiplexer.get();
    services.author = engineSet.author.get();
    int exitCode = kExitFailed;
    {
        CStartBurningJob job(services);
        host.job = &job.Job();
        job.AttachLoop(&loop);
        job.OnInitDialog(platform::ListDrives());
        if (const std::optional<int> end = SetUpJob(job, request)) return *end;
        const platform::SleepInhibitor awake(kBurningInhibitWhy);
        exitCode = RunJob(job, loop);
    }
    // The output folder is kept only for a disc that was made with it.
    if (exitCode != kExitDone) g_settings.SetOutputFolder(keptOutput);
    g_settings.Save();
    if (mjpg) loader.Free(mjpg);
    return exitCode;
}
