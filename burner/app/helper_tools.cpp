#include "burner/app/helper_tools.h"

#include "burner/app/burner_startup.h"
#include "engines/tools/tool_process.h"

namespace {

constexpr char kNoDriveWriting[] =
    "Discs cannot be written in a drive; the Image Recorder still records them into files.";
constexpr char kNoDvd[] = "No DVD can be made without it.";

const HelperTool kCdTools[] = {
    {"cdrdao", "writes the image to a CD in a drive and erases rewritable CDs", "cdrdao",
     kNoDriveWriting, false},
};

const HelperTool kDvdTools[] = {
    {"mplex", "multiplexes the video and audio of each file for the DVD", "mjpegtools", kNoDvd,
     true},
    {"dvdauthor", "authors the DVD's VIDEO_TS folder", "dvdauthor", kNoDvd, true},
    {"dvd+rw-mediainfo", "tells what disc is in a drive", "dvd+rw-tools", kNoDriveWriting, false},
    {"growisofs", "writes the DVD to a disc in a drive", "growisofs", kNoDriveWriting, false},
    {"dvd+rw-format", "erases rewritable DVDs", "growisofs",
     "A rewritable DVD that is not empty cannot be erased.", false},
    {"genisoimage", "makes the image the Image Recorder records", "genisoimage",
     "The Image Recorder cannot record a DVD into a file; drives still work.", false},
};

} // namespace

std::vector<HelperTool> MissingHelperTools(int discMode) {
    std::vector<HelperTool> missing;
    auto check = [&missing](const auto& table) {
        for (const HelperTool& tool : table)
            if (engines::FindTool(tool.name).empty()) missing.push_back(tool);
    };
    if (discMode == DISC_DVD)
        check(kDvdTools);
    else
        check(kCdTools);
    return missing;
}

std::string MissingToolText(const HelperTool& tool) {
    return std::string(tool.name) + " is missing: it " + tool.purpose +
           ". Install the Debian package \"" + tool.package + "\". " + tool.without;
}

std::string MissingToolsMessage(const std::vector<HelperTool>& missing) {
    if (missing.empty()) return "";
    std::string text = "Some programs the burner needs are not installed.";
    for (const HelperTool& tool : missing)
        text += "\n\n" + MissingToolText(tool);
    return text;
}

bool BlocksEveryJob(const std::vector<HelperTool>& missing) {
    for (const HelperTool& tool : missing)
        if (tool.everyJob) return true;
    return false;
}
