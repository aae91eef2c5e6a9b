/*
 * Turns pellam-burn's argument list into a BurnRequest and builds the texts it prints.
 * ParseBurnCommandLine walks the arguments once, sending operands to the file list and options
 * through TakesValue to learn whether a value follows; WholeNumber and ModeNamed check the values.
 * The disc type and the file list are checked only after the loop, so options may come in any
 * order. WriterListLine formats one --list row, and the help and version texts are fixed strings,
 * the version one built from the PELLAM_VERSION macro at compile time.
 */
#include "burner/app/burn_command_line.h"

#include "burner/app/burner_startup.h"
#include "support/string_format.h"

#include <cerrno>
#include <cstdlib>

#ifndef PELLAM_VERSION
#error "PELLAM_VERSION names the project's version"
#endif

namespace {

// Above any writer's number and any drive's x-factor.
constexpr long kLargestNumber = 9999;

// A whole non-negative decimal number, or -1.
int WholeNumber(const std::string& text) {
    // The digit test also refuses a sign or spaces that strtol would accept, so "-1", "+5" and "
    // 7" give -1, as does "10000" by its length; "0012" gives 12.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    // Cleared first so that an error left by an earlier call is not read as strtol's.
    errno = 0;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return errno != 0 || n > kLargestNumber ? -1 : static_cast<int>(n);
}

// Only these lower-case names match; "VCD" or "cd" give -1, which the caller reports as an unknown
// disc type.
int ModeNamed(const std::string& name) {
    return name == "vcd" ? DISC_VCD : name == "svcd" ? DISC_SVCD : name == "dvd" ? DISC_DVD : -1;
}

// The options that take a value, as "--name VALUE" or "--name=VALUE".
bool TakesValue(const std::string& name) {
    // Every other option is a flag, and giving one "=VALUE" is an error.
    for (const char* o : {"--mode", "--label", "--output", "--writer", "--speed", "--cd-driver"})
        if (name == o) return true;
    return false;
}

} // namespace

bool ParseBurnCommandLine(const std::vector<std::string>& args, BurnRequest& r,
                          std::string& error) {
    // optionsEnd is set by "--", after which every argument is a file, even one starting with '-';
    // list is kept until the end so that --list still needs --mode.
    bool optionsEnd = false;
    bool list = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument, a lone "-" or anything not starting with '-' is a file name.
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            r.files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        std::string name = a, value;
        const std::size_t equals = a.find('=');
        // Only long options split at '=': "-h=x" keeps the name "-h=x" and is refused as an
        // invalid option, and "--label=" gives an empty value.
        const bool inlineValue = a.rfind("--", 0) == 0 && equals != std::string::npos;
        if (inlineValue) {
            name = a.substr(0, equals);
            value = a.substr(equals + 1);
        }
        if (TakesValue(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    error = "option '" + name + "' requires an argument";
                    return false;
                }
                // The next argument is taken whatever it looks like: "--label --simulate" sets the
                // label to "--simulate".
                value = args[++i];
            }
        } else if (inlineValue) {
            error = "option '" + name + "' doesn't allow an argument";
            return false;
        }

        // A repeated option overwrites the earlier value.
        if (name == "--mode") {
            r.mode = ModeNamed(value);
            if (r.mode < 0) {
                error = "unknown disc type '" + value + "' (vcd, svcd or dvd)";
                return false;
            }
        } else if (name == "--label") {
            r.label = value;
        } else if (name == "--output") {
            r.output = value;
        } else if (name == "--writer") {
            r.writer = WholeNumber(value);
            if (r.writer < 0) {
                error = "--writer needs a writer's number (see --list): " + value;
                return false;
            }
        } else if (name == "--speed") {
            // 0 is a valid speed and means the drive's own.
            r.writeOptions.speed = WholeNumber(value);
            if (r.writeOptions.speed < 0) {
                error = "--speed needs a whole x-factor, 0 for the drive's own: " + value;
                return false;
            }
        } else if (name == "--cd-driver") {
            if (!engines::ParseCdDriver(value, r.writeOptions.cdDriver)) {
                error = "unknown CD driver '" + value + "' (generic-mmc-raw or generic-mmc)";
                return false;
            }
            // Recorded so that the driver the settings keep is not used in place of this one.
            r.cdDriverGiven = true;
        } else if (name == "--simulate") {
            r.writeOptions.simulate = true;
        } else if (name == "--no-eject") {
            r.writeOptions.eject = false;
        } else if (name == "--verify") {
            r.writeOptions.verify = true;
        } else if (name == "--list") {
            list = true;
        } else if (name == "--erase") {
            r.erase = true;
        } else if (name == "--pal" || name == "--ntsc") {
            // Of --pal and --ntsc, the last one given wins.
            r.tvType = name == "--pal" ? 1 : 0;
        } else if (name == "--wide") {
            r.wide = true;
        } else if (name == "-h" || name == "--help") {
            // Help and version return at once, skipping the mode and file checks, so "--help"
            // alone succeeds; arguments after it are not read, but an error in one before it still
            // fails first.
            r.action = BurnRequest::Action::Help;
            return true;
        } else if (name == "--version") {
            r.action = BurnRequest::Action::Version;
            return true;
        } else {
            // Unknown long options and unknown short ones get different wording.
            error = (name.rfind("--", 0) == 0 ? "unrecognized option '" : "invalid option '") +
                    name + "'";
            return false;
        }
    }
    // Checked only after every argument is read, so --mode may come anywhere, even after the
    // files.
    if (r.mode < 0) {
        error = "no disc type given (--mode vcd, svcd or dvd)";
        return false;
    }
    // With --list, files may be absent; any given are kept in the request but the action is List.
    if (list) {
        r.action = BurnRequest::Action::List;
    } else if (r.files.empty()) {
        error = "no MPEG files given";
        return false;
    }
    return true;
}

std::string WriterListLine(int number, bool selected, const std::string& name,
                           const std::vector<int>& speeds) {
    // Example: number 2, selected, name "X", speeds {4, 8} gives "2* X (speeds: 4x, 8x)";
    // unselected with no speeds gives "2  X".
    std::string line = support::StringPrintf("%d%s %s", number, selected ? "*" : " ", name.c_str());
    for (std::size_t k = 0; k < speeds.size(); ++k)
        support::StringAppendF(line, "%s%dx", k ? ", " : " (speeds: ", speeds[k]);
    if (!speeds.empty()) line += ")";
    return line;
}

std::string BurnHelpText() {
    // The exit statuses listed here are meant to agree with the kBurnExit constants in the header.
    return "Usage: pellam-burn --mode MODE [OPTION]... [--] FILE...\n"
           "  or:  pellam-burn --mode MODE --list\n"
           "Burn the MPEG files, in the order given, as one disc: a VideoCD (vcd), a Super\n"
           "VideoCD (svcd) or a DVD-Video (dvd), one track or chapter per file. The files must\n"
           "already suit the disc; nothing is re-encoded. Without a writer the Image Recorder\n"
           "records the disc into ~/Pellam/discs/.\n"
           "\n"
           "Disc:\n"
           "      --mode MODE          the disc type: vcd, svcd or dvd\n"
           "      --label TEXT         the disc label (default: My VCD, My SVCD, My DVD)\n"
           "      --output FOLDER      the folder the job's folder is made in (default: the\n"
           "                           one kept from the last disc, at first ~/Pellam/)\n"
           "      --pal, --ntsc        DVD: the TV system, which must agree with the files'\n"
           "      --wide               DVD: 16:9 pictures, which must agree with the files'\n"
           "\n"
           "Writer:\n"
           "      --list               show the writers with their numbers, then exit\n"
           "      --writer N           write with writer N of --list (default: the first)\n"
           "      --erase              erase a rewritable disc that is not empty, unasked\n"
           "      --speed N            write at N times the disc's base speed (default 0:\n"
           "                           the drive's own)\n"
           "      --simulate           a test write that records nothing\n"
           "      --no-eject           leave the disc in the drive after the burn\n"
           "      --verify             read the disc back after the burn and compare it\n"
           "                           with the image\n"
           "      --cd-driver DRIVER   VCD and SVCD: the cdrdao driver, generic-mmc-raw or\n"
           "                           generic-mmc for drives that refuse the raw one\n"
           "                           (default: the one the burner's window last chose,\n"
           "                           at first generic-mmc-raw)\n"
           "\n"
           "  -h, --help               show this help and exit\n"
           "      --version            show the version and exit\n"
           "\n"
           "Messages, the job's log and the progress go to standard error; standard output\n"
           "carries the results: the writers of --list and the file the Image Recorder\n"
           "recorded the disc into. On a terminal the progress is one line redrawn in place;\n"
           "elsewhere it is a line for each change:\n"
           "  progress: stage=STAGE percent=N elapsed=SECONDS [left=SECONDS]\n"
           "\n"
           "Ctrl-C or SIGTERM stops the job as its Stop button does: at once where a step can\n"
           "stop, else at the next step that can; never while the disc is being finalized.\n"
           "\n"
           "Exit status:\n"
           " 0  the disc was burned, or the writers, help or version shown\n"
           " 1  the job failed\n"
           " 2  bad usage: an unknown option, a missing or refused value\n"
           " 3  the job was stopped (Ctrl-C or SIGTERM)\n";
}

std::string BurnVersionText() {
    // Joined by literal concatenation, so PELLAM_VERSION must expand to a string literal; the
    // #error above stops the build when it is not defined.
    return "pellam-burn (Pellam) " PELLAM_VERSION "\n";
}
