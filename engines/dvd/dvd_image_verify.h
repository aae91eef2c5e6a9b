// Reading a written DVD-Video back: the ISO 9660 directory of the image (a file, or the disc's
// device) leads to each file of VIDEO_TS, whose bytes must equal the folder's.
#pragma once

#include <string>

namespace engines {

// image: the image file or the device holding the disc; folder: the DVD folder with VIDEO_TS.
// True when every file of folder/VIDEO_TS is in the image with the same bytes. result is the
// line for the log either way.
bool VerifyDvdVideoImage(const std::string& image, const std::string& folder, std::string& result);

} // namespace engines
