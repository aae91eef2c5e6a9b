/*
 * Turns a sector count into minutes, seconds and frames, each kept as one BCD byte, and prints the
 * three bytes as text.
 */
#include "support/bcd_msf.h"

#include "support/cd_geometry.h"
#include "support/string_format.h"

namespace support {

void LbaToMsf(std::uint32_t value, std::uint8_t out[3]) {
    out[0] = ToBcd(value / kSectorsPerMinute);
    // At 75 sectors a second, 4650 gives minute 1, second 62 % 60 = 2 and frame 0, stored as 0x01
    // 0x02 0x00.
    out[1] = ToBcd((value / kSectorsPerSecond) % 60);
    out[2] = ToBcd(value % kSectorsPerSecond);
}

std::string FormatMsf(std::uint32_t value) {
    std::uint8_t msf[3];
    LbaToMsf(value, msf);
    // Printing BCD bytes as hexadecimal shows their decimal digits: 0x12 prints as "12".
    return StringPrintf("%.2x:%.2x.%.2x", msf[0], msf[1], msf[2]);
}

} // namespace support
