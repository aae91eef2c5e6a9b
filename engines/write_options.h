// What the user chose for a write beyond the disc and its label, the same for the CD and the DVD
// engine, from the Start Burning window and from pellam-burn.
#pragma once

#include <string_view>

namespace engines {

// The cdrdao driver of a CD write. The raw driver writes the image's sectors as they are; some
// drives refuse it at lead-in, and the cooked one is the way out for them.
enum class CdDriver { GenericMmcRaw, GenericMmc };

constexpr std::string_view CdDriverName(CdDriver driver) {
    return driver == CdDriver::GenericMmc ? "generic-mmc" : "generic-mmc-raw";
}

// False, with driver unchanged, for a name that is neither driver.
constexpr bool ParseCdDriver(std::string_view name, CdDriver& driver) {
    if (name == "generic-mmc-raw") {
        driver = CdDriver::GenericMmcRaw;
        return true;
    }
    if (name == "generic-mmc") {
        driver = CdDriver::GenericMmc;
        return true;
    }
    return false;
}

// Speed 0 lets the drive choose its own.
inline constexpr int kDriveOwnSpeed = 0;

struct WriteOptions {
    // x-factor of the disc kind; engines ignore it where it means nothing.
    int speed = kDriveOwnSpeed;
    bool simulate = false; // a dummy write where the medium allows one: nothing is recorded
    bool eject = true;     // eject the disc once the burn has ended
    bool verify = false;   // read the disc back and compare it with what was written
    CdDriver cdDriver = CdDriver::GenericMmcRaw;
    bool operator==(const WriteOptions&) const = default;
};

} // namespace engines
