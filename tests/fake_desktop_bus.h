// A private session bus with the fake desktop services of tests/desktop_bus/ on it, for as long
// as the object lives; it stands for the system bus too. What the services were asked is read
// from their record.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testbus {

class FakeDesktopBus {
  public:
    // folder: made anew for the record; logind false: the system's logind is missing; held: the
    // services answer nothing until LetAnswer.
    FakeDesktopBus(const std::string& folder, bool logind = true, bool held = false)
        : folder_(folder) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const std::string ready = folder_ + "/ready", record = folder_ + "/record",
                          hold = folder_ + "/answer";
        child_ = ::fork();
        if (child_ == 0) {
            ::setpgid(0, 0); // the bus goes with the fake when the group is ended
            std::vector<const char*> argv = {
                "dbus-run-session", "--",           PELLAM_FAKE_DESKTOP_BUS,
                "--record",         record.c_str(), "--ready",
                ready.c_str()};
            if (!logind) argv.push_back("--no-logind");
            if (held) argv.insert(argv.end(), {"--hold", hold.c_str()});
            argv.push_back(nullptr);
            ::execvp(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        if (child_ > 0) ::setpgid(child_, child_);
        if (WaitUntil([&] { return std::filesystem::exists(ready) || Ended(); }))
            address_ = Read(ready);
    }
    ~FakeDesktopBus() {
        if (child_ <= 0) return;
        ::kill(-child_, SIGTERM);
        ::waitpid(child_, nullptr, 0);
    }
    FakeDesktopBus(const FakeDesktopBus&) = delete;
    FakeDesktopBus& operator=(const FakeDesktopBus&) = delete;

    // "" when the bus did not come up.
    const std::string& Address() const { return address_; }
    std::string Record() const { return Read(folder_ + "/record"); }
    // A held desktop answers what it was asked, and from now on at once.
    void LetAnswer() const { std::ofstream(folder_ + "/answer").close(); }
    // Whether the record holds `text` within a while; messages take their time across the bus.
    bool Recorded(const std::string& text) const {
        return WaitUntil([&] { return Record().find(text) != std::string::npos; });
    }

  private:
    template <typename Done> static bool WaitUntil(const Done& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    bool Ended() {
        int status = 0;
        if (child_ <= 0 || ::waitpid(child_, &status, WNOHANG) != child_) return child_ <= 0;
        child_ = -1;
        return true;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder_, address_;
    pid_t child_ = -1;
};

} // namespace testbus
