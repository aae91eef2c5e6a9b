// pellam-burn's command line: what it asks for, its help and version texts and its exit statuses.
#pragma once

#include "engines/write_options.h"

#include <string>
#include <vector>

// Exit statuses of pellam-burn, as its help and its manual page give them.
inline constexpr int kBurnExitDone = 0;
inline constexpr int kBurnExitFailed = 1;
inline constexpr int kBurnExitUsage = 2;
inline constexpr int kBurnExitStopped = 3;

struct BurnRequest {
    enum class Action { Burn, List, Help, Version };
    Action action = Action::Burn;
    int mode = -1; // DISC_VCD, DISC_SVCD or DISC_DVD
    std::string label, output;
    int writer = -1; // a row of --list; -1: the first
    int tvType = -1; // 0 NTSC, 1 PAL; -1: the files'
    bool wide = false;
    bool erase = false;
    engines::WriteOptions writeOptions;
    // Whether --cd-driver was given; without it the driver the settings keep is used.
    bool cdDriverGiven = false;
    std::vector<std::string> files; // as given, in order
};

// Reads the arguments (without the program name). False for bad usage, with `error` saying what
// was wrong, without the program's name.
bool ParseBurnCommandLine(const std::vector<std::string>& args, BurnRequest& request,
                          std::string& error);

// A line of --list: the writer's number (with '*' for the one selected by default), its name and
// the write speeds it reports, if any.
std::string WriterListLine(int number, bool selected, const std::string& name,
                           const std::vector<int>& speeds);

// What --help and --version print.
std::string BurnHelpText();
std::string BurnVersionText();
