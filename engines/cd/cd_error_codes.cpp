/*
 * Maps each engine return code to the English text GetText reports. 0, the Linux engine's own
 * codes and the three codes the burner tests by value each get a fixed sentence. Any other value
 * gets a generic text naming the number.
 */
#include "engines/cd/cd_error_codes.h"

#include "engines/cd/cd_engine.h"

namespace engines {

std::string CdErrorText(std::int32_t code) {
    switch (code) {
    // 0 means success, yet GetText still has a text for it.
    case 0:
        return "No error";
    case kCdErrNoProject:
        return "No project is open.";
    case kCdErrBadProjectKind:
        return "This kind of project is not known.";
    case kCdErrNoDevice:
        return "No writer has been selected.";
    case kCdErrUnknownDevice:
        return "There is no writer with this drive letter.";
    case kCdErrBusy:
        return "The writer is busy with a burn or an erase.";
    case kCdErrNoImage:
        return "No disc image has been added to the project.";
    case kCdErrBadRecord:
        return "The file record is not valid.";
    case kCdErrFileUnreadable:
        return "The file cannot be read.";
    case kCdErrBadCue:
        return "The cue sheet cannot be read, or an image file it names is missing.";
    case kCdErrNoCdrdao:
        return "cdrdao was not found; install the Debian package cdrdao to use CD writers.";
    case kCdErrDiskInfo:
        return "The disc in the writer cannot be read.";
    case kCdErrWrongProject:
        return "This project does not take this kind of file.";
    case kCdErrDiscsFolder:
        return "The folder for recorded discs cannot be written.";
    case kCdErrStart:
        return "The burning thread cannot be started.";
    case kCdErrEject:
        return "The tray cannot be opened.";
    case kCdErrToolTimedOut:
        return "cdrdao did not finish in time and was stopped; the drive may be hung.";
    case kCdErrFinalizing:
        return "The disc is being finalized and cannot be stopped now: a half-finalized disc "
               "cannot be used. The burn ends by itself.";
    case kCdErrUnmount:
        return "The disc in the writer is mounted and cannot be unmounted.";
    case kCdErrBadOptions:
        return "The write options are not valid.";
    // Codes 21, 22 and 23 come from cd_engine.h, where the burner tests them by value.
    case kCdNoBlankDiscA:
        return "The disc in the writer is not empty.";
    case kCdNoBlankDiscB:
        return "The disc in the writer is not a writable CD.";
    case kCdNoDisc:
        return "There is no disc in the writer.";
    // Code 24 follows the three shared codes.
    case kCdErrDeviceOpen:
        return "The writer cannot be opened. You need access to it: the user logged in at the "
               "desktop normally has it, otherwise ask to be added to the group cdrom.";
    default:
        // For example, code 99 reads "Unknown error (code 99)."; negative codes are handled the
        // same way.
        return "Unknown error (code " + std::to_string(code) + ").";
    }
}

} // namespace engines
