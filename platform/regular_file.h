// Opening a file the user named for reading. A named pipe, a device or a socket given where a
// file is expected would block the reader, or feed it without end, so only regular files are
// opened, and never in a way that can wait for a writer.
#pragma once

#include <string>

namespace platform {

// Why `path` is not a regular file (after following links), one sentence for the user; empty
// for a regular file and for a path that cannot be examined (its opening says why).
std::string SpecialFileReason(const std::string& path);

// Opens a regular file read-only and returns the descriptor (close-on-exec, blocking reads);
// -1 otherwise, with `why` set when given. The open itself never blocks, and the file is checked
// again once open, so a name swapped for a pipe meanwhile is refused as well.
int OpenRegularFile(const std::string& path, std::string* why = nullptr);

} // namespace platform
