// Whole reads and writes on a file descriptor, through short counts and interrupted calls.
#pragma once

#include <cstddef>

namespace support {

// Writes all `size` bytes; false on an error (errno tells) or a write that takes nothing.
bool WriteAllBytes(int fd, const void* data, std::size_t size);

} // namespace support
