// Moving a file or folder to the user's trash, laid out as the freedesktop.org trash
// specification says, so that a file manager can still restore it.
#pragma once

#include <string>

namespace platform {

// The home trash: $XDG_DATA_HOME/Trash, or $HOME/.local/share/Trash when XDG_DATA_HOME is unset
// or not absolute; empty when no absolute home is known.
std::string HomeTrashFolder();

// Moves `path` (a trailing '/' does not matter) into the trash of its file system: the home
// trash when it lies on the home trash's file system, otherwise $topdir/.Trash/$uid or
// $topdir/.Trash-$uid of its own. A missing trash is made (mode 0700). False when no trash can
// take it, with the reason in `why` when given; nothing is moved then.
bool MoveToTrash(const std::string& path, std::string* why = nullptr);

} // namespace platform
