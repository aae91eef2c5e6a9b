// vcdbuild: builds a VideoCD / SVCD image from a VideoCD XML project on the command line.
// Exit status: 0 image written (or information shown), 1 the build failed, 2 bad usage, 3 the
// build was stopped by a signal.
#include "vcd_build.h"
#include "vcd_log.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#ifndef PELLAM_VERSION
#error "PELLAM_VERSION names the project's version"
#endif

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 3;

// A plain int touched only through std::atomic_ref, so the handler's store and the final load in
// main are atomic.
int interrupted = 0; // written by the signal handler, read by the build through the log

// The handler only raises the flag; the build reads it through cancelFlag.
void OnInterrupt(int) {
    std::atomic_ref<int>(interrupted).store(1, std::memory_order_relaxed);
}

// An option word without its leading '-', '--' or '/', or null when `arg` is no option.
const char* OptionName(const char* arg) {
    // '--x' gives 'x'. '--' alone fails that test and gives '-', which then matches no option. A
    // lone '-', or any word not starting with '-' or '/', is no option, and a path such as
    // '/tmp/a' becomes the unknown option 'tmp/a'.
    if (arg[0] == '-' && arg[1] == '-' && arg[2]) return arg + 2;
    if ((arg[0] == '-' || arg[0] == '/') && arg[1]) return arg + 1;
    return nullptr;
}

// Short names compare with case and long names without, so '-v' and '-V' stay distinct while
// '--XML' matches 'xml'.
bool Is(const char* name, const char* shortName, const char* longName) {
    return std::strcmp(name, shortName) == 0 || strcasecmp(name, longName) == 0;
}

// The ': arg' part is printed only when arg is not null.
int UsageError(const char* text, const char* arg) {
    std::fprintf(stderr, "vcdbuild: %s%s%s\nTry 'vcdbuild -h' for more information.\n", text,
                 arg ? ": " : "", arg ? arg : "");
    return kExitUsage;
}

void ShowHelp() {
    std::fputs("Usage: vcdbuild -x PROJECT [OPTION]...\n"
               "Build a VideoCD or Super VideoCD image from a VideoCD XML project.\n"
               "An option may also be given with one dash or with a slash (-xml, /x); long names\n"
               "are matched without regard to case.\n"
               "\n"
               "  -x, --xml PATH           the VideoCD XML project to build\n"
               "  -i, --image-type TYPE    the image kind: cuebin (the default; also bincue),\n"
               "                           tocimg (also imgtoc) or nrg\n"
               "  -c, --cue-file PATH      the cue sheet, or the TOC file for tocimg (default:\n"
               "                           ./videocd.cue); not used with nrg\n"
               "  -b, --bin-file PATH      the image file, the base of the track files for\n"
               "                           tocimg, or the NRG file (default: ./videocd.bin)\n"
               "  -s, --sector-2336        write 2336-byte sectors (not with nrg)\n"
               "  -p, --progress           show the progress of the scan and the write\n"
               "  -v, --verbose [LEVEL]    1 normal (the default), 2 debug, 3 only warnings and\n"
               "                           errors\n"
               "  -g, --gui                progress and version as XML lines\n"
               "  -h, -?, --help           show this help and exit\n"
               "  -u, --usage              show a brief usage and exit\n"
               "  -V, --version            show the version and exit\n"
               "\n"
               "Ctrl-C or SIGTERM stops the build; an image file that was there before is left\n"
               "as it was.\n"
               "\n"
               "Exit status:\n"
               " 0  the image was written, or help, usage or version shown\n"
               " 1  the build failed\n"
               " 2  bad usage\n"
               " 3  the build was stopped (Ctrl-C or SIGTERM)\n",
               stdout);
}

void ShowVersion() {
    std::printf("vcdbuild (Pellam) %s\nImage builder %s (%s)\n", PELLAM_VERSION, kVcdBuilderVersion,
                kVcdBuilderPlatform);
}

} // namespace

int main(int argc, char** argv) {
    VcdBuildOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* name = OptionName(argv[i]);
        if (!name) return UsageError("unexpected argument", argv[i]);
        // Takes the next argument as the value whatever it looks like, so '-x -p' uses '-p' as the
        // path.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (Is(name, "x", "xml")) {
            if (!value(v)) return UsageError("missing path after", argv[i]);
            // VcdSetPath refuses a path too long for the field.
            if (!VcdSetPath(options.xmlPath, v)) return UsageError("path too long", v);
        } else if (Is(name, "i", "image-type")) {
            if (!value(v)) return UsageError("missing type after", argv[i]);
            if (!strcasecmp(v, "cuebin") || !strcasecmp(v, "bincue"))
                options.imageType = VCD_IMAGE_BINCUE;
            else if (!strcasecmp(v, "tocimg") || !strcasecmp(v, "imgtoc"))
                options.imageType = VCD_IMAGE_TOC;
            else if (!strcasecmp(v, "nrg"))
                options.imageType = VCD_IMAGE_NRG;
            else
                return UsageError("unknown image type", v);
        } else if (Is(name, "c", "cue-file")) {
            if (!value(v)) return UsageError("missing path after", argv[i]);
            if (!VcdSetPath(options.cuePath, v)) return UsageError("path too long", v);
        } else if (Is(name, "b", "bin-file")) {
            if (!value(v)) return UsageError("missing path after", argv[i]);
            if (!VcdSetPath(options.binPath, v)) return UsageError("path too long", v);
        } else if (Is(name, "s", "sector-2336")) {
            options.sector2336 = 1;
        } else if (Is(name, "p", "progress")) {
            options.progress = 1;
        } else if (Is(name, "v", "verbose")) {
            // The level is optional: '1' normal, '2' debug, '3' silent.
            options.verbosity = 0;
            // Only a next argument of exactly one digit from 1 to 3 is taken as the level, stored
            // as 0 to 2: '-v 2' gives 1, debug. '-v 12' leaves 12 to fail as an unexpected
            // argument.
            if (i + 1 < argc && argv[i + 1][0] >= '1' && argv[i + 1][0] <= '3' && !argv[i + 1][1])
                options.verbosity = argv[++i][0] - '1';
        } else if (Is(name, "g", "gui")) {
            options.guiMode = 1;
        } else if (std::strcmp(name, "V") == 0 || strcasecmp(name, "version") == 0) {
            options.showVersion = 1;
        } else if (Is(name, "?", "help") || std::strcmp(name, "h") == 0) {
            options.showHelp = 1;
        } else if (Is(name, "u", "usage")) {
            options.showUsage = 1;
        } else {
            return UsageError("unknown option", argv[i]);
        }
    }
    // A project is required unless version, help or usage was asked; --usage alone reaches the
    // builder with an empty path.
    if (!options.xmlPath[0] && !options.showVersion && !options.showHelp && !options.showUsage)
        return UsageError("no project given (-x PATH)", nullptr);
    // The builder's own texts stay for --usage and for the XML lines of --gui.
    if (options.showVersion && !options.guiMode) {
        ShowVersion();
        return kExitDone;
    }
    // With version asked in GUI mode, help is not shown here, and both requests go to the builder.
    if (options.showHelp && !options.showVersion) {
        ShowHelp();
        return kExitDone;
    }

    // Without SA_RESTART, so that a write blocked on a pipe or a slow device returns and the
    // build ends instead of waiting there.
    struct sigaction action {};
    // The zero-filled action has no flags, SA_RESTART included; SIGINT and SIGTERM share the
    // handler.
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    CVcdXmlBuild build(nullptr, 0, options);
    // cancelFlag is set before Run, so a signal during the build reaches it through the flag.
    build.cancelFlag = &interrupted;
    int result = build.Run();
    // Flushes progress and messages on stdout before the exit status is returned.
    std::fflush(stdout);
    // A nonzero result maps to 3 when the flag was raised at any time before this load, even if
    // the build failed for another reason, and to 1 otherwise.
    if (result == 0) return kExitDone;
    return std::atomic_ref<int>(interrupted).load(std::memory_order_relaxed) ? kExitStopped
                                                                             : kExitFailed;
}
