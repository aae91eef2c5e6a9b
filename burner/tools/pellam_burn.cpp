// pellam-burn: the burner's whole job without a window. It checks nothing the Start Burning dialog
// would not, and goes the same way: the VideoCD image built and burned, or the DVD files
// demultiplexed, multiplexed, authored and burned, on a drive or on the Image Recorder.
#include "burner/app/add_files_job.h"
#include "burner/app/burn_command_line.h"
#include "burner/app/burn_desktop_feedback.h"
#include "burner/app/burn_settings.h"
#include "burner/app/burner_startup.h"
#include "burner/app/console_progress.h"
#include "burner/app/helper_tools.h"
#include "burner/app/mpeg_list.h"
#include "burner/app/start_burning_job.h"
#include "burner/app/stop_request.h"
#include "burner/app/system_engines.h"
#include "engines/checks/mpeg_compat.h"
#include "platform/dbus/dbus_desktop_session.h"
#include "platform/desktop_ids.h"
#include "platform/drives.h"
#include "platform/library_loader.h"
#include "platform/manual_message_loop.h"
#include "platform/message_boxes.h"
#include "support/string_format.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

// Standard error carries the messages, the log and the progress; on a terminal the progress line
// is taken away for each message and drawn again after it.
class Messages {
  public:
    Messages()
        : progress_(isatty(fileno(stderr)) ? ConsoleProgress::Output::Terminal
                                           : ConsoleProgress::Output::Lines,
                    TerminalWidth()) {}
    void Line(const std::string& text) {
        const std::string clear = progress_.Clear();
        std::fprintf(stderr, "%s%s\n", clear.c_str(), text.c_str());
        if (!clear.empty()) Write(progress_.Redraw());
        std::fflush(stderr);
    }
    void Said(const std::string& text) { Line("pellam-burn: " + text); }
    void Progress(const ProgressSample& sample) { Write(progress_.Update(sample)); }
    void End() { Write(progress_.Clear()); }

  private:
    static int TerminalWidth() {
        winsize size{};
        if (::ioctl(fileno(stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
        if (const char* columns = std::getenv("COLUMNS")) {
            if (const int n = std::atoi(columns); n > 0) return n;
        }
        return 80;
    }
    static void Write(const std::string& text) {
        if (text.empty()) return;
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    ConsoleProgress progress_;
};

Messages& Out() {
    static Messages messages;
    return messages;
}

// Boxes on the terminal. Questions get the answer of the command line: Yes to erasing a
// rewritable disc only with --erase, OK to stopping (asked only once a stop was requested).
class ConsoleBoxes : public platform::MessageBoxes {
  public:
    bool erase = false;
    int Show(const std::string& text, const std::string&, unsigned type) override {
        Out().Said(text);
        if ((type & 0xF) == platform::MB_YESNO) return erase ? platform::IDYES : platform::IDNO;
        return platform::IDOK;
    }
    void Beep(unsigned) override {}
};

class ConsoleHost : public CJobFolderHost {
  public:
    CBurnJob* job = nullptr;
    void ShowMessage(const std::string& text) override { Out().Said(text); }
    void Log(const std::string& text) override {
        if (job) job->Log(text);
    }
};

int UsageError(const std::string& error) {
    std::fprintf(stderr, "pellam-burn: %s\nTry 'pellam-burn --help' for more information.\n",
                 error.c_str());
    return kBurnExitUsage;
}

// The request, or the exit status to end with at once (help, version, bad usage).
std::optional<int> ParseArguments(int argc, char** argv, BurnRequest& r) {
    std::string error;
    if (!ParseBurnCommandLine(std::vector<std::string>(argv + 1, argv + argc), r, error))
        return UsageError(error);
    if (r.action == BurnRequest::Action::Help) {
        std::fputs(BurnHelpText().c_str(), stdout);
        return kBurnExitDone;
    }
    if (r.action == BurnRequest::Action::Version) {
        std::fputs(BurnVersionText().c_str(), stdout);
        return kBurnExitDone;
    }
    // Full paths, as the main window's list holds them.
    for (std::string& f : r.files) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(f, ec);
        if (!ec) f = full.lexically_normal().string();
    }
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
            Out().Said("output folder: " + output);
        }
    }
    if (output.back() != '/') output += '/';
    // As the Select button does: a folder the settings cannot keep whole is refused.
    const std::string refusal = FolderRefusal(output, kOtherOutputFolderAdvice);
    if (!refusal.empty()) {
        Out().Said(refusal);
        return kBurnExitUsage;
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
            Out().Said(f + ": " + full);
            return false;
        }
        engines::MpegCheckResult r = engines::CheckMpegFile(f, kind);
        if (r.ok && mode == DISC_DVD) r.reason = checked.DvdFormatRefusal(r.facts.dvd);
        if (!r.reason.empty()) {
            Out().Said(f + ": " + r.reason);
            return false;
        }
        if (mode == DISC_DVD)
            checked.AddRowDvd(f, r.facts.fileSize, r.facts.width, r.facts.height, r.facts.frameRate,
                              r.facts.seconds, r.facts.dvd);
    }
    return true;
}

// --list: a writer a line, its number first, the selected one marked, the speeds it reports.
void ListWriters(CStartBurningJob& job) {
    for (int i = 0; i < job.writers.GetCount(); ++i)
        std::printf("%s\n", WriterListLine(i, i == job.writers.GetCurSel(), job.writers.rows[i],
                                           job.WriteSpeedsOf(i))
                                .c_str());
}

// The writer and the options the dialog would take; the exit status to end with when the run
// stops here (an option refused).
std::optional<int> SetUpJob(CStartBurningJob& job, const BurnRequest& r) {
    if (r.writer >= job.writers.GetCount())
        return UsageError(support::StringPrintf("there is no writer %d (see --list)", r.writer));
    if (r.writer >= 0) {
        job.writers.SetCurSel(r.writer);
    } else if (job.writers.GetCount() > 0 && job.writers.GetCurSel() < 0) {
        job.writers.SetCurSel(0);
    }
    if (!r.label.empty()) job.label = r.label;
    // Without --cd-driver the driver the settings keep: a drive that refuses the raw one has
    // been found out already.
    const engines::CdDriver keptDriver = job.writeOptions.cdDriver;
    job.writeOptions = r.writeOptions;
    if (!r.cdDriverGiven) job.writeOptions.cdDriver = keptDriver;
    // The disc follows the files; an option that contradicts them is refused as the dialog
    // refuses the click.
    if (r.mode == DISC_DVD &&
        ((r.tvType >= 0 && !job.OnTvType(r.tvType)) || (r.wide && !job.OnAspect(1))))
        return kBurnExitUsage;
    return std::nullopt;
}

// Presses Start and runs the job to its end, showing its log and its progress; a signal asks it
// to stop as the Stop button does. The exit status follows how the job ended; `recorded` is the
// file the Image Recorder recorded the disc into, if it did.
int RunJob(CStartBurningJob& job, platform::ManualMessageLoop& loop, std::string& recorded) {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::size_t shown = 0;
    auto print = [&] {
        const std::string& log = job.View().log;
        if (log.size() < shown) shown = 0; // the log was cleared
        while (shown < log.size()) {
            std::size_t end = log.find("\r\n", shown);
            if (end == std::string::npos) break;
            const std::string line = log.substr(shown, end - shown);
            Out().Line(line);
            if (const std::size_t at = line.find(kRecordedDiscLog); at != std::string::npos)
                recorded = line.substr(at + std::strlen(kRecordedDiscLog));
            shown = end + 2;
        }
    };
    auto progress = [&] {
        Out().Progress({job.Job().State(), job.View().bar, job.Job().ElapsedSeconds()});
    };
    job.OnStart();
    // A signal only ever stops: it never presses Start, whatever state the job is in.
    CStopRequest stop;
    while (job.Job().State() != JobState::Idle || job.BuildRunning()) {
        loop.PumpWait(std::chrono::milliseconds(100));
        loop.Advance(100);
        print();
        progress();
        if (g_stop) stop.Ask();
        std::string said;
        if (stop.Poll(job, said) != CStopRequest::Step::None && !said.empty()) Out().Said(said);
    }
    print();
    Out().End();
    if (job.Job().Succeeded()) return kBurnExitDone;
    recorded.clear();
    return stop.Given() ? kBurnExitStopped : kBurnExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    BurnRequest request;
    if (const std::optional<int> end = ParseArguments(argc, argv, request)) return *end;
    const int mode = request.mode;
    // Qt's bus library keeps a thread of its own, which it sets up and takes down only with an
    // application object.
    QCoreApplication app(argc, argv);
    // That object takes the user's locale for the C library; the lines this program prints are
    // read by other programs, so numbers keep one form.
    std::setlocale(LC_NUMERIC, "C");

    DiscMode = mode;
    g_settings.Load();
    // The folder the settings hold now; a run that does not end with a disc leaves it there.
    const std::string keptOutput = g_settings.outputFolder;
    if (const std::optional<int> end = TakeOutputFolder(request.output, keptOutput)) return *end;

    CMpegList checked;
    if (!CheckFiles(mode, request.files, checked)) return kBurnExitFailed;
    const std::vector<HelperTool> missingTools = MissingHelperTools(mode);
    for (const HelperTool& tool : missingTools)
        Out().Said(MissingToolText(tool));
    if (request.action != BurnRequest::Action::List && BlocksEveryJob(missingTools))
        return kBurnExitFailed;

    platform::DlLibraryLoader loader;
    platform::LibraryHandle mjpg = nullptr;
    if (mode == DISC_DVD) {
        mjpg = loader.Load(kMjpgToolsLibrary);
        if (!mjpg || !loader.Symbol(mjpg, kMplexEntry)) {
            Out().Said(std::string("cannot load ") + kMjpgToolsLibrary);
            return kBurnExitFailed;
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
    int exitCode = kBurnExitFailed;
    std::string recorded;
    {
        CStartBurningJob job(services);
        host.job = &job.Job();
        job.AttachLoop(&loop);
        job.OnInitDialog(platform::ListDrives());
        if (request.action == BurnRequest::Action::List) {
            ListWriters(job);
            return kBurnExitDone;
        }
        if (const std::optional<int> end = SetUpJob(job, request)) return *end;
        // The window's own desktop session: the lock is asked on its thread, so a bus that does
        // not answer never holds up the job, and given back before the session ends.
        platform::DBusDesktopSession desktop(platform::kBurnerDesktopId, platform::kAppIconName);
        desktop.InhibitSleep(kBurningInhibitWhy);
        exitCode = RunJob(job, loop, recorded);
        desktop.ReleaseSleep();
    }
    // The result on standard output: the disc's file, unless a simulation recorded nothing.
    if (!recorded.empty() && !request.writeOptions.simulate) std::printf("%s\n", recorded.c_str());
    // The output folder is kept only for a disc that was made with it.
    if (exitCode != kBurnExitDone) g_settings.SetOutputFolder(keptOutput);
    g_settings.Save();
    if (mjpg) loader.Free(mjpg);
    return exitCode;
}
