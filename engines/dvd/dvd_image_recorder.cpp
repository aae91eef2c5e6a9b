/*
 * Finds the folder for recorded disc images and reserves a fresh image name in it. DvdDiscsFolder
 * falls back from HOME to the password database and then to /tmp. ReserveDvdImageFile makes the
 * folder and lets platform::RemoveStaleStagingFiles tidy it. It then tries LABEL.iso, LABEL
 * (2).iso and so on, claiming the first free name by creating its staging file exclusively.
 */
#include "engines/dvd/dvd_image_recorder.h"

#include "platform/staged_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace engines {

const char kDvdRecorderVendor[] = "Pellam";
const char kDvdRecorderProduct[] = "Image Recorder";

namespace {

// Bounds the search to LABEL.iso and LABEL (2).iso through LABEL (9999).iso, after which the
// reservation fails.
constexpr int kMaxCopies = 9999;

// A file name from the label: path separators and control characters become '_', and names
// that are empty or only dots are replaced.
std::string FileNameOf(const std::string& label) {
    std::string name;
    for (char c : label) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes are tested unsigned, so UTF-8 bytes of 0x80 and above pass through unchanged; only
        // '/', C0 controls and DEL become '_'.
        name += (c == '/' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    // find_first_not_of returns npos for an empty name as well as for "." or "..", so all of these
    // become DVD.
    if (name.find_first_not_of('.') == std::string::npos) name = "DVD";
    return name;
}

} // namespace

std::string DvdDiscsFolder() {
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : "";
    if (base.empty()) {
        // A null pw_dir leaves base empty, which falls through to /tmp.
        if (const passwd* pw = getpwuid(getuid())) base = pw->pw_dir ? pw->pw_dir : "";
    }
    if (base.empty()) base = "/tmp";
    // Guarantees exactly one slash before the appended subpath.
    if (base.back() != '/') base += '/';
    return base + "Pellam/discs/";
}

bool ReserveDvdImageFile(const std::string& folder, const std::string& label, std::string& path,
                         std::string& staging, std::string& errorText) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        errorText = "Cannot make the folder " + folder + ": " + ec.message();
        return false;
    }
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/') dir += '/';
    platform::RemoveStaleStagingFiles(dir);
    std::string name = FileNameOf(label);
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        std::string candidate =
            dir + name + (copy == 1 ? std::string() : " (" + std::to_string(copy) + ")") + ".iso";
        if (platform::NameInUse(candidate)) continue;
        const std::string temp = platform::StagingPathFor(candidate);
        // O_EXCL makes creating the staging file the claim itself: of two recorders racing for one
        // name only one succeeds, and the other gets EEXIST and moves on to the next copy number.
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            path = candidate;
            staging = temp;
            return true;
        }
        // Any other error, such as missing permission, would repeat for every candidate, so the
        // search stops here.
        if (errno != EEXIST) {
            errorText = "Cannot create " + temp + ": " + std::strerror(errno);
            return false;
        }
    }
    errorText = "Too many images named " + name + " in " + dir;
    return false;
}

} // namespace engines
