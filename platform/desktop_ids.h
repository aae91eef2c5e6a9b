// The desktop file IDs of the two programs (without ".desktop"): the desktop matches windows,
// taskbar entries and notifications to their desktop file by them.
#pragma once

namespace platform {

inline constexpr char kLauncherDesktopId[] = "io.github.pellam.Pellam";
inline constexpr char kBurnerDesktopId[] = "io.github.pellam.Vandrel";
// Both programs show the one icon of the suite, installed under the launcher's ID.
inline constexpr char kAppIconName[] = "io.github.pellam.Pellam";

} // namespace platform
