// The image files of one build. They are written under temporary names beside their targets and
// moved into place together once the build has succeeded, so that a failed, stopped or killed
// build leaves the files that were there before and no partial image.
#pragma once

#include "vcd_log.h"

#include <string>
#include <vector>

class CVcdOutputFiles {
  public:
    explicit CVcdOutputFiles(CVcdLog& log) : log_(log) {}
    // Whatever was not moved into place is removed.
    ~CVcdOutputFiles();
    CVcdOutputFiles(const CVcdOutputFiles&) = delete;
    CVcdOutputFiles& operator=(const CVcdOutputFiles&) = delete;

    // The file to open for writing `target`: its temporary name, or the target itself when it
    // leads to something that cannot be replaced by a file (a device or a pipe); empty (logged)
    // for a read-only file.
    std::string Stage(const std::string& target);
    // Moves every staged file into place, the first staged last. False (logged) when one could
    // not be moved; the rest are then removed.
    bool Commit();
    // Removes every staged file.
    void Discard();
    // Removes what killed builds left beside `target`.
    static void RemoveLeftovers(const std::string& target);

  private:
    struct Staged {
        std::string temp, target;
    };
    CVcdLog& log_;
    std::vector<Staged> staged_;
};
