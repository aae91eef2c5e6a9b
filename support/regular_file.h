// Regular files. A named pipe, a device or a socket given where a file is expected would block
// the reader, or feed it without end, so only regular files are opened, and never in a way that
// can wait for a writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace support {

// True when `path` names a regular file (after following links) that the process may access as
// `accessMode` asks (R_OK, W_OK, X_OK or'ed; 0 asks nothing more).
bool IsRegularFile(const std::string& path, int accessMode = 0);

// The size of the regular file `path` (after following links); nullopt when it is none.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);

// Why `path` is not a regular file (after following links), one sentence for the user; empty
// for a regular file and for a path that cannot be examined (its opening says why).
std::string SpecialFileReason(const std::string& path);

// Opens a regular file read-only and returns the descriptor (close-on-exec, blocking reads);
// -1 otherwise, with `why` set when given. The open itself never blocks, and the file is checked
// again once open, so a name swapped for a pipe meanwhile is refused as well.
int OpenRegularFile(const std::string& path, std::string* why = nullptr);

} // namespace support
