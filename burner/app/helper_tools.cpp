/*
 * Lists each disc mode's outside programs and turns those that cannot be found into the start-up
 * message. MissingHelperTools checks the DVD table for DISC_DVD and the CD table for every other
 * mode, and keeps each entry whose FindTool lookup comes back empty, in table order.
 * MissingToolsMessage puts one MissingToolText paragraph per kept entry under a heading, and
 * BlocksEveryJob tells whether any kept entry has everyJob set.
 */
#include "burner/app/helper_tools.h"

#include "burner/app/burner_startup.h"
#include "engines/tools/tool_process.h"
#include "support/translate.h"

namespace {

constexpr char kNoDriveWriting[] = PELLAM_TR_NOOP(
    "Pellam",
    "Discs cannot be written in a drive; the Image Recorder still records them into files.");
constexpr char kNoDvd[] = PELLAM_TR_NOOP("Pellam", "No DVD can be made without it.");

// Its only entry has everyJob false, so BlocksEveryJob is never true for a CD mode.
const HelperTool kCdTools[] = {
    {"cdrdao",
     PELLAM_TR_NOOP("Pellam", "writes the image to a CD in a drive and erases rewritable CDs"),
     "cdrdao", kNoDriveWriting, false},
};

// Only mplex and dvdauthor set everyJob, so a DVD start-up is blocked only when one of these two
// is missing.
const HelperTool kDvdTools[] = {
    {"mplex", PELLAM_TR_NOOP("Pellam", "multiplexes the video and audio of each file for the DVD"),
     "mjpegtools", kNoDvd, true},
    {"dvdauthor", PELLAM_TR_NOOP("Pellam", "authors the DVD's VIDEO_TS folder"), "dvdauthor",
     kNoDvd, true},
    {"dvd+rw-mediainfo", PELLAM_TR_NOOP("Pellam", "tells what disc is in a drive"), "dvd+rw-tools",
     kNoDriveWriting, false},
    {"growisofs", PELLAM_TR_NOOP("Pellam", "writes the DVD to a disc in a drive"), "growisofs",
     kNoDriveWriting, false},
    {"dvd+rw-format", PELLAM_TR_NOOP("Pellam", "erases rewritable DVDs"), "growisofs",
     PELLAM_TR_NOOP("Pellam", "A rewritable DVD that is not empty cannot be erased."), false},
    {"genisoimage", PELLAM_TR_NOOP("Pellam", "makes the image the Image Recorder records"),
     "genisoimage",
     PELLAM_TR_NOOP("Pellam",
                    "The Image Recorder cannot record a DVD into a file; drives still work."),
     false},
};

} // namespace

std::vector<HelperTool> MissingHelperTools(int discMode) {
    std::vector<HelperTool> missing;
    // A generic lambda, so that it takes both arrays whatever their length.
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
    return support::TrFill(
        PELLAM_TR_NOOP("Pellam", "%1 is missing: it %2. Install the Debian package \"%3\". %4"),
        {tool.name, tool.purpose, tool.package, tool.without});
}

std::string MissingToolsMessage(const std::vector<HelperTool>& missing) {
    if (missing.empty()) return "";
    std::string text =
        PELLAM_TR_NOOP("Pellam", "Some programs the burner needs are not installed.");
    for (const HelperTool& tool : missing)
        text = support::TrFill(support::kTrParagraphs, {text, MissingToolText(tool)});
    return text;
}

bool BlocksEveryJob(const std::vector<HelperTool>& missing) {
    for (const HelperTool& tool : missing)
        if (tool.everyJob) return true;
    return false;
}
