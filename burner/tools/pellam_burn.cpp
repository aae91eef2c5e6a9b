// pellam-burn: the burner's whole job without a window. It checks nothing the Start Burning dialog
// would not, and goes the same way: the VideoCD image built and burned, or the DVD files
// demultiplexed, multiplexed, authored and burned, on a drive or on the Image Recorder.
#include "burner/app/add_files_job.h"
#include "burner/app/burn_settings.h"
#include "burner/app/burner_startup.h"
#include "burner/app/mpeg_list.h"
#include "burner/app/start_burning_job.h"
#include "burner/app/stop_request.h"
#include "engines/cd/system_cd_engine.h"
#include "engines/checks/mpeg_compat.h"
#include "engines/dvd/system_dvd_engine.h"
#include "engines/dvdauthor/system_author_dvd.h"
#include "engines/mjpgtools/mplex.h"
#include "engines/mpgtx/system_mpgtx.h"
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

} // namespace

int main(int argc, char** argv) {
    int mode = -1;
    std::string label, output;
    int writer = -1, tv = -1;
    bool list = false, wide = false;
    ConsoleBoxes boxes;
    std::vector<std::string> files;
    // The list holds full paths, as the main window's does.
    auto addFile = [&files](const std::string& a) {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(a, ec);
        files.push_back(ec ? a : full.lexically_normal().string());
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
            mode = m == "vcd" ? DISC_VCD : m == "svcd" ? DISC_SVCD : m == "dvd" ? DISC_DVD : -2;
        } else if (a == "--label") {
            label = value();
        } else if (a == "--output") {
            output = value();
        } else if (a == "--writer") {
            const std::string n = value();
            writer = WriterNumber(n);
            if (writer < 0) {
                std::fprintf(stderr,
                             "pellam-burn: --writer needs a writer's number (see --list): %s\n",
                             n.c_str());
                return Usage(kExitUsage);
            }
        } else if (a == "--list") {
            list = true;
        } else if (a == "--erase") {
            boxes.erase = true;
        } else if (a == "--pal" || a == "--ntsc") {
            tv = a == "--pal" ? 1 : 0;
        } else if (a == "--wide") {
            wide = true;
        } else if (a == "-h" || a == "--help") {
            return Usage(0);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "pellam-burn: unknown option %s\n", a.c_str());
            return Usage(kExitUsage);
        } else {
            addFile(a);
        }
    }
    if (mode < 0 || (files.empty() && !list)) return Usage(kExitUsage);

    DiscMode = mode;
    g_settings.Load();
    // The folder the settings hold now; a run that does not end with a disc leaves it there.
    const std::string keptOutput = g_settings.outputFolder;
    if (!output.empty()) {
        // The job's folder is made inside it, whatever the user wrote: a relative folder is
        // taken from where pellam-burn runs, and the disc label goes below it, never beside it.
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
    } else if (!keptOutput.empty() && keptOutput.back() != '/') {
        // A folder kept without its slash (a hand-edited file) is still that folder.
        g_settings.SetOutputFolder(keptOutput + "/");
    }

    // The files are checked as Add checks them, and in DVD each must also suit the files before
    // it as the list takes it; a refused one stops everything.
    const engines::DiscKind kind = mode == DISC_VCD    ? engines::DiscKind::Vcd
                                   : mode == DISC_SVCD ? engines::DiscKind::Svcd
                                                       : engines::DiscKind::Dvd;
    CMpegList checked;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        if (const std::string full = CdListFullReason(mode, i); !full.empty()) {
            std::fprintf(stderr, "pellam-burn: %s: %s\n", f.c_str(), full.c_str());
            return kExitFailed;
        }
        engines::MpegCheckResult r = engines::CheckMpegFile(f, kind);
        if (r.ok && mode == DISC_DVD) r.reason = checked.DvdFormatRefusal(r.facts.dvd);
        if (!r.reason.empty()) {
            std::fprintf(stderr, "pellam-burn: %s: %s\n", f.c_str(), r.reason.c_str());
            return kExitFailed;
        }
        if (mode == DISC_DVD)
            checked.AddRowDvd(f, r.facts.fileSize, r.facts.width, r.facts.height, r.facts.frameRate,
                              r.facts.seconds, r.facts.dvd);
    }

    platform::DlLibraryLoader loader;
    platform::LibraryHandle mjpg = nullptr;
    engines::MplexEntry mplexEntry = nullptr;
    if (mode == DISC_DVD) {
        mjpg = loader.Load(kMjpgToolsLibrary);
        if (mjpg)
            mplexEntry = reinterpret_cast<engines::MplexEntry>(loader.Symbol(mjpg, kMplexEntry));
        if (!mplexEntry) {
            std::fprintf(stderr, "pellam-burn: cannot load %s\n", kMjpgToolsLibrary);
            return kExitFailed;
        }
    }
    engines::EntryMultiplexer multiplexer(mplexEntry,
                                          mjpg ? reinterpret_cast<engines::MplexErrorEntry>(
                                                     loader.Symbol(mjpg, engines::kMplexErrorEntry))
                                               : nullptr,
                                          mjpg ? reinterpret_cast<engines::MplexAbortEntry>(
                                                     loader.Symbol(mjpg, engines::kMplexAbortEntry))
                                               : nullptr);
    auto cd = mode == DISC_DVD ? nullptr : engines::MakeSystemCdEngine();
    auto dvd = mode == DISC_DVD ? engines::MakeSystemDvdEngine() : nullptr;
    auto mpgtx = mode == DISC_DVD ? engines::MakeSystemMpgtx() : nullptr;
    auto author = mode == DISC_DVD ? engines::MakeSystemDvdAuthor() : nullptr;

    platform::ManualMessageLoop loop;
    CBurnClock clock;
    ConsoleHost host;
    StartBurningServices services{clock, boxes, host, g_settings, mode, files};
    services.listFormat = checked.DvdListFormat();
    services.cdEngine = cd.get();
    services.dvdEngine = dvd.get();
    services.mpgtx = mpgtx.get();
    services.multiplexer = &multiplexer;
    services.author = author.get();
    int exitCode = 1;
    {
        CStartBurningJob job(services);
        host.job = &job.Job();
        job.AttachLoop(&loop);
        job.OnInitDialog(platform::ListDrives());
        if (list) {
            for (int i = 0; i < job.writers.GetCount(); ++i)
                std::printf("%d%s %s\n", i, i == job.writers.GetCurSel() ? "*" : " ",
                            job.writers.rows[i].c_str());
            return kExitDone;
        }
        if (writer >= job.writers.GetCount()) {
            std::fprintf(stderr, "pellam-burn: there is no writer %d (see --list)\n", writer);
            return Usage(kExitUsage);
        }
        if (writer >= 0) {
            job.writers.SetCurSel(writer);
        } else if (job.writers.GetCount() > 0 && job.writers.GetCurSel() < 0) {
            job.writers.SetCurSel(0);
        }
        if (!label.empty()) job.label = label;
        // The disc follows the files; an option that contradicts them is refused as the
        // dialog refuses the click.
        if (mode == DISC_DVD && ((tv >= 0 && !job.OnTvType(tv)) || (wide && !job.OnAspect(1))))
            return kExitUsage;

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
        const std::string& log = job.View().log;
        const bool done =
            job.Burned() && log.size() >= 7 && log.rfind("Done!\r\n") == log.size() - 7;
        exitCode = done ? kExitDone : stop.Given() ? kExitStopped : kExitFailed;
    }
    // The output folder is kept only for a disc that was made with it.
    if (exitCode != kExitDone) g_settings.SetOutputFolder(keptOutput);
    g_settings.Save();
    if (mjpg) loader.Free(mjpg);
    return exitCode;
}
