/*
 * Turns the text lines of cdrdao runs into facts the CD engine acts on. A disk-info report becomes
 * a CdrdaoDiskInfo. A write's lines become progress percents and finalize signals. A failed run's
 * lines become a failure class, a device-open reason or one sentence for the user. Every function
 * reads only the lines it is given and keeps no state, so callers may apply them to a partial or a
 * complete output in any order.
 */
#include "engines/cd/cdrdao_output.h"

#include <cstdio>
#include <cstdlib>

namespace engines {

namespace {

// Only spaces and tabs are stripped; a line made only of them becomes "".
std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The value of a "Key     : value" field line, or nothing when the line is another field.
std::optional<std::string> Field(const std::string& line, const std::string& key) {
    if (!StartsWith(line, key.c_str())) return std::nullopt;
    std::size_t colon = line.find(':', key.size());
    if (colon == std::string::npos) return std::nullopt;
    // Between the key and the colon only blanks may stand. With key "CD-R empty", "CD-R empty   :
    // yes" gives "yes" but "CD-R empty x: yes" gives nothing, so a key that is the prefix of a
    // longer field name does not match that field.
    if (!Trim(line.substr(key.size(), colon - key.size())).empty()) return std::nullopt;
    return Trim(line.substr(colon + 1));
}

} // namespace

CdrdaoDiskInfo ParseCdrdaoDiskInfo(const std::vector<std::string>& lines) {
    CdrdaoDiskInfo info;
    for (const std::string& line : lines) {
        // The first matching branch wins for each line, and only the "CD-RW" field sets
        // haveReport.
        if (auto v = Field(line, "CD-RW")) {
            info.haveReport = true;
            info.rewritable = *v == "yes";
        } else if (auto c = Field(line, "Total Capacity")) {
            // A capacity of "n/a" or an empty one leaves recordable as it was.
            if (*c != "n/a" && !c->empty()) info.recordable = true;
        } else if (auto e = Field(line, "CD-R empty")) {
            info.empty = *e == "yes";
        } else if (line == "Inserted disk is empty.") {
            info.empty = true;
        }
    }
    // A pressed disc reports "CD-R empty : no" with no capacity: only emptiness or a capacity
    // make it a recordable medium.
    if (info.empty) info.recordable = true;
    if (info.rewritable) info.recordable = true;
    // Rewritable outranks recordable. A disc reporting "CD-R empty : no", "CD-RW : no" and a
    // capacity of "n/a" ends as "CD-ROM".
    info.typeName = info.rewritable ? "CD-RW" : info.recordable ? "CD-R" : "CD-ROM";
    return info;
}

CdrdaoFailure ClassifyCdrdaoFailure(const std::vector<std::string>& lines) {
    bool noDevice = false;
    for (const std::string& line : lines) {
        // A no-disc line is returned at once, even after a device error. So NoDisc outranks
        // NoDevice, which outranks the plain "ERROR:" lines looked for only in the second pass.
        if (line.find("Unit not ready, giving up") != std::string::npos)
            return CdrdaoFailure::NoDisc;
        if (StartsWith(line, "ERROR: Unable to open SCSI device") ||
            StartsWith(line, "ERROR: Cannot setup device"))
            noDevice = true;
    }
    if (noDevice) return CdrdaoFailure::NoDevice;
    for (const std::string& line : lines)
        if (StartsWith(line, "ERROR:")) return CdrdaoFailure::Other;
    return CdrdaoFailure::None;
}

std::optional<float> ParseCdrdaoWriteProgress(const std::string& line) {
    long done = 0, total = 0;
    char unit[3] = {};
    // "%2s" takes at most two characters, so "MB." reads as "MB". "Wrote 350 of 700 MB (Buffers
    // 100%)." gives 350 of 700, which is 50 percent.
    if (std::sscanf(line.c_str(), "Wrote %ld of %ld %2s", &done, &total, unit) != 3) return {};
    // A zero or negative total is rejected before it can be a divisor.
    if (std::string(unit) != "MB" || total <= 0 || done < 0) return {};
    // The clamp keeps the result at 100 at most.
    if (done > total) done = total;
    return static_cast<float>(100.0 * static_cast<double>(done) / static_cast<double>(total));
}

bool IsCdrdaoFinalizeLine(const std::string& line) {
    return StartsWith(line, "Writing lead-out") || StartsWith(line, "Flushing cache");
}

bool IsCdrdaoMessageLine(const std::string& line) {
    if (StartsWith(line, "WARNING:")) return true;
    return StartsWith(line, "ERROR:") &&
           line.find("Please use option '--device") == std::string::npos;
}

bool CdrdaoFailedAtLeadIn(const std::vector<std::string>& lines) {
    bool inLeadIn = false;
    for (const std::string& line : lines) {
        // Order matters. A "Writing track" line ends the search as false even if an error follows.
        // An error before the lead-in line does not count.
        if (StartsWith(line, "Writing lead-in")) inLeadIn = true;
        if (StartsWith(line, "Writing track")) return false;
        if (inLeadIn && StartsWith(line, "ERROR:")) return true;
    }
    return false;
}

std::string CdrdaoDeviceOpenReason(const std::vector<std::string>& lines) {
    static const char kPrefix[] = "ERROR: Unable to open SCSI device ";
    for (const std::string& line : lines) {
        if (!StartsWith(line, kPrefix)) continue;
        // The last ": " is taken, and it must lie past the prefix so that the one in "ERROR: " is
        // not taken. "ERROR: Unable to open SCSI device /dev/sr0: Permission denied." gives
        // "Permission denied". Only the first matching line is looked at.
        std::size_t colon = line.rfind(": ");
        if (colon < sizeof kPrefix - 1 || colon == std::string::npos) return {};
        std::string reason = Trim(line.substr(colon + 2));
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        return reason;
    }
    return {};
}

std::string CdrdaoErrorText(const std::vector<std::string>& lines, int exitStatus) {
    std::string errors;
    for (const std::string& line : lines) {
        if (!StartsWith(line, "ERROR:")) continue;
        // The six characters of "ERROR:" are dropped; the messages are joined with single spaces.
        std::string message = Trim(line.substr(6));
        if (message.empty()) continue;
        // The device hint names every address form; it says nothing about this failure.
        if (StartsWith(message, "Please use option '--device")) continue;
        if (!errors.empty()) errors += ' ';
        errors += message;
    }
    if (!errors.empty()) return errors;
    // Walks from the last line back, skipping blank lines, the version banner and progress lines,
    // so that a progress count is never given as the reason.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string line = Trim(*it);
        if (line.empty() || StartsWith(line, "Cdrdao version") || ParseCdrdaoWriteProgress(line))
            continue;
        return line;
    }
    char text[64];
    // The last resort, when the output holds no usable line at all.
    std::snprintf(text, sizeof text, "cdrdao ended with exit status %d.", exitStatus);
    return text;
}

} // namespace engines
