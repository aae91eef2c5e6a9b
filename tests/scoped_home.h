// HOME pointed at a folder of the test's own for as long as the object lives: the Image
// Recorders record under $HOME/Pellam/discs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testenv {

class ScopedHome {
  public:
    explicit ScopedHome(const std::string& home) {
        if (const char* h = std::getenv("HOME")) old_ = h;
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() { setenv("HOME", old_.c_str(), 1); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

  private:
    std::string old_;
};

} // namespace testenv
