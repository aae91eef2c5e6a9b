/*
 * Builds what the refusal dialog shows for one file: the disc mode picks the format name put into
 * both texts, while the path and the checker's reason are stored as they are given.
 */
#include "burner/app/invalid_file_view.h"

#include "burner/app/burner_startup.h"
#include "support/translate.h"

InvalidFileView MakeInvalidFileView(int discMode, const std::string& path,
                                    const std::string& reason) {
    // Any mode other than DISC_DVD or DISC_SVCD is named VCD.
    const char* kind = discMode == DISC_DVD ? "DVD" : discMode == DISC_SVCD ? "SVCD" : "VCD";
    InvalidFileView v;
    v.m_strFile = path;
    v.text1062 = support::TrFill(
        PELLAM_TR_NOOP("Pellam", "The file: %1\n is not a %2 compatible mpeg file,Can't burn it "
                                 "directly to video disc."),
        {path, kind});
    v.text1063 =
        support::TrFill(PELLAM_TR_NOOP("Pellam", "You need to convert it to %1 format use "
                                                 "the our Orvanta Video Converter or other "
                                                 "video conerting tools."),
                        {kind});
    v.reason = reason;
    return v;
}
