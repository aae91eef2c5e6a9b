// Keeps the machine from suspending, hibernating or idling to sleep for as long as the object
// holds its lock: logind's Inhibit on the system bus (the lock is the file descriptor it returns),
// else the desktop portal's Inhibit on the session bus (the lock is the request, and the
// connection that made it). Without either the work goes on, and the process says so once.
#pragma once

#include <memory>
#include <string>

namespace platform {

// What logind shows as the holder of the lock.
inline constexpr char kInhibitWho[] = "Pellam";
inline constexpr char kBurningInhibitWhy[] = "Burning a disc";

class SleepInhibitor {
  public:
    explicit SleepInhibitor(const std::string& why);
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    // Gives the lock back now; the destructor then does nothing.
    void Release();
    enum class Holder { None, Logind, Portal };
    Holder HeldBy() const { return holder_; }

  private:
    bool AskLogind(const std::string& why, std::string& error);
    bool AskPortal(const std::string& why, std::string& error);

    struct Portal;
    Holder holder_ = Holder::None;
    int fd_ = -1;
    bool reachedBus_ = false; // a bus answered the connection, whether or not it took the lock
    std::unique_ptr<Portal> portal_;
};

} // namespace platform
