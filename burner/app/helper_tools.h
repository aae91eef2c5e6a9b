// The outside programs each disc mode's jobs run, what for, and the Debian package that installs
// each: checked at start-up so that the user learns what to install before a job fails on it.
#pragma once

#include <string>
#include <vector>

struct HelperTool {
    const char* name;    // as the engines run it
    const char* purpose; // what the burner runs it for, after "it "
    const char* package; // the Debian package that installs it
    const char* without; // what the user cannot do while it is missing
    bool everyJob;       // no job of the disc mode makes a disc without it
};

// The programs the disc mode's jobs run that cannot be found (in $PELLAM_TOOLS or on PATH), in
// the order the jobs need them. eject is not among them: the engines open the tray themselves.
std::vector<HelperTool> MissingHelperTools(int discMode);

// "<name> is missing: it <purpose>. Install the Debian package "<package>". <without>"
std::string MissingToolText(const HelperTool& tool);

// The start-up message naming every missing program; "" when none is missing.
std::string MissingToolsMessage(const std::vector<HelperTool>& missing);

// Whether a missing program leaves the disc mode without any way to make a disc.
bool BlocksEveryJob(const std::vector<HelperTool>& missing);
