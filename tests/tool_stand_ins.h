// Stand-ins for the helper programs the burner's jobs run, for tests that hide some of them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testtools {

inline constexpr const char* kHelperPrograms[] = {"cdrdao",           "mplex",     "dvdauthor",
                                                  "dvd+rw-mediainfo", "growisofs", "dvd+rw-format",
                                                  "genisoimage"};

// Makes `folder` anew with a script that fails for every helper program but the hidden ones.
inline void MakeStandIns(const std::string& folder, const std::vector<std::string>& hidden) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* name : kHelperPrograms) {
        if (std::find(hidden.begin(), hidden.end(), name) != hidden.end()) continue;
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\nexit 1\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
}

} // namespace testtools
