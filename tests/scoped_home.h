// Environment variables of a test for as long as the object lives: any variable, and HOME
// pointed at a folder of the test's own (the Image Recorders record under $HOME/Pellam/discs).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testenv {

// Sets (or with nullptr unsets) a variable until the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_, old_;
    bool had_ = false;
};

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

// A user of the test's own, as the programs see one: a fresh folder `root` whose "home" is HOME,
// with the settings under home/.config; the folder goes with the object.
class ScopedUser {
  public:
    explicit ScopedUser(const std::string& root) : root_(root) {
        std::filesystem::remove_all(root_);
        home_.emplace(root_ + "/home");
        config_.emplace("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str());
    }
    ~ScopedUser() {
        config_.reset();
        home_.reset();
        std::filesystem::remove_all(root_);
    }
    ScopedUser(const ScopedUser&) = delete;
    ScopedUser& operator=(const ScopedUser&) = delete;

  private:
    std::string root_;
    std::optional<ScopedHome> home_;
    std::optional<ScopedEnv> config_;
};

} // namespace testenv
