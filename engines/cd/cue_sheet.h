// The FILE lines of a cue sheet: which image files it names, and the same sheet naming others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engines {

// Where a track's data starts (its INDEX 01): a sector of one of the sheet's files.
struct CueTrack {
    int number = 0;
    std::size_t file = 0;     // index into CueSheet::files
    std::uint32_t sector = 0; // from the start of that file
};

struct CueSheet {
    std::string text;               // the sheet as read, byte for byte
    std::vector<std::string> files; // FILE names as written, in order
    // Position and length of each name inside `text` (without the quotes).
    std::vector<std::pair<std::size_t, std::size_t>> nameSpans;
    std::vector<CueTrack> tracks; // the tracks with an INDEX 01, in order
};

// False when the text has no FILE line or a FILE line without a name.
bool ParseCueSheet(const std::string& text, CueSheet& sheet);

// The sheet with its FILE names replaced, one per FILE line, quoted; everything else unchanged.
std::string RenameCueFiles(const CueSheet& sheet, const std::vector<std::string>& names);

// A FILE name resolved against the folder of the cue sheet (names are relative to it).
std::string ResolveCueFile(const std::string& cuePath, const std::string& name);

// A cue sheet read from its file, with the image files it names.
struct CueImage {
    CueSheet sheet;
    std::vector<std::string> files; // resolved, in the sheet's order
    std::uint64_t bytes = 0;        // their sizes added (a missing file counts 0)
};

// False when the sheet cannot be read or parsed (or is too large to be one).
bool LoadCueImage(const std::string& cuePath, CueImage& image);

} // namespace engines
