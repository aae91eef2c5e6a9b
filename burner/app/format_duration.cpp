/*
 * Turns a count of seconds into hh:mm:ss.t text, and gives a regular file's size in bytes, with 0
 * for any path that yields no size.
 */
#include "burner/app/format_duration.h"

#include "support/regular_file.h"

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

std::string FormatDuration(double seconds) {
    // Past about 59 000 hours the tenths would overflow an int; clamp rather than wrap.
    double tenths = seconds * 10;
    // Negative, zero, NaN and infinite input all print as 00:00:00.0; the cast truncates, so 0.99
    // s prints as 00:00:00.9.
    long long n = std::isfinite(tenths) && tenths > 0 ? static_cast<long long>(tenths) : 0;
    if (n > 2000000000LL) n = 2000000000LL;
    char text[32];
    // For example, 3725.4 s is 37254 tenths: 37254 / 36000 = 1 hour, 1254 / 600 = 2 minutes, 54 /
    // 10 = 5 seconds and 4 tenths, printed as 01:02:05.4.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%01lld", n / 36000, (n % 36000) / 600,
                  (n % 600) / 10, n % 10);
    return text;
}

std::int64_t GetFileSize64(const std::string& path) {
    return static_cast<std::int64_t>(support::RegularFileSize(path).value_or(0));
}
