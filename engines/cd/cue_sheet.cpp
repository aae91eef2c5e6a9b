/*
 * Reads the cue sheet lines the CD engine needs and rewrites the sheet's file names. ParseCueSheet
 * scans the sheet line by line. It records each FILE name with its byte span in the kept text,
 * each TRACK under the latest FILE, and each INDEX 01 as that track's start sector. RenameCueFiles
 * later splices new names into the unchanged text at those spans. LoadCueImage reads a sheet from
 * disk, parses it, and resolves its files against the sheet's folder.
 */
#include "engines/cd/cue_sheet.h"

#include "support/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engines {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr std::uint32_t kFramesPerSecond = 75;
// A cue sheet is a few lines; anything large is not one.
constexpr off_t kMaxCueSheetBytes = 1 << 20;

// The keyword of a line whose first word is `word`, with i past it; false for another line.
bool Keyword(const std::string& text, std::size_t& i, std::size_t end, const char* word) {
    std::size_t n = std::char_traits<char>::length(word);
    // The word must be followed by at least one blank within the line. "TRACK 01 AUDIO" matches,
    // while "TRACKS" or a bare "TRACK" ending the line does not.
    if (end - i <= n || text.compare(i, n, word) != 0 || !IsBlank(text[i + n])) return false;
    i += n;
    return true;
}

} // namespace

bool ParseCueSheet(const std::string& text, CueSheet& sheet) {
    // The sheet is reset first, so a failed parse never leaves parts of an earlier sheet behind.
    sheet = CueSheet{};
    sheet.text = text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::size_t i = pos;
        while (i < end && IsBlank(text[i]))
            ++i;
        int track = 0;
        unsigned m = 0, sec = 0, f = 0, index = 0;
        if (Keyword(text, i, end, "TRACK")) {
            // A TRACK line before any FILE line is dropped. A kept track starts at sector 0 until
            // its INDEX 01 line is read.
            if (std::sscanf(text.substr(i, end - i).c_str(), "%d", &track) == 1 &&
                !sheet.files.empty())
                sheet.tracks.push_back({track, sheet.files.size() - 1, 0});
        } else if (Keyword(text, i, end, "INDEX")) {
            // Only INDEX 01 sets the sector. "INDEX 01 02:30:15" gives (2*60+30)*75+15 = 11265.
            if (std::sscanf(text.substr(i, end - i).c_str(), "%u %u:%u:%u", &index, &m, &sec, &f) ==
                    4 &&
                index == 1 && !sheet.tracks.empty())
                sheet.tracks.back().sector = (m * 60 + sec) * kFramesPerSecond + f;
        } else if (Keyword(text, i, end, "FILE")) {
            while (i < end && IsBlank(text[i]))
                ++i;
            std::size_t start = i, stop = i;
            // A quoted name may hold blanks. A closing quote missing from the line fails the whole
            // parse.
            if (i < end && text[i] == '"') {
                start = i + 1;
                stop = text.find('"', start);
                if (stop == std::string::npos || stop > end) return false;
            } else {
                // An unquoted name runs up to the next blank: "FILE disc.bin BINARY" gives
                // "disc.bin".
                while (stop < end && !IsBlank(text[stop]))
                    ++stop;
            }
            if (stop == start) return false;
            sheet.files.push_back(text.substr(start, stop - start));
            // The span excludes the quotes; RenameCueFiles relies on that to find them again.
            sheet.nameSpans.emplace_back(start, stop - start);
        }
        pos = end;
        // Runs of \r and \n are skipped together, so CRLF endings and blank lines need no special
        // case.
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
    }
    return !sheet.files.empty();
}

std::string RenameCueFiles(const CueSheet& sheet, const std::vector<std::string>& names) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < sheet.nameSpans.size() && i < names.size(); ++i) {
        auto [start, length] = sheet.nameSpans[i];
        // A quote just before the span means the name was quoted. In that case the quotes are
        // replaced too, so the new name never ends up double-quoted.
        bool quoted = start > 0 && sheet.text[start - 1] == '"';
        std::size_t from = quoted ? start - 1 : start;
        std::size_t to = quoted ? start + length + 1 : start + length;
        // The text between names is copied as is. With the names {"x-1.bin"}, `FILE "a b.bin"
        // BINARY` becomes `FILE "x-1.bin" BINARY`. Spans without a new name keep their old text.
        out.append(sheet.text, pos, from - pos);
        out += '"' + names[i] + '"';
        pos = to;
    }
    out.append(sheet.text, pos, std::string::npos);
    return out;
}

bool LoadCueImage(const std::string& cuePath, CueImage& image) {
    image = CueImage{};
    int fd = open(cuePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::string text;
    // The size is checked before reading. A non-regular file, or one over 1 MiB, fails without a
    // read.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxCueSheetBytes;
    char buffer[4096];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error, or success, ends the loop with ok set
        // by it.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (!ok || !ParseCueSheet(text, image.sheet)) return false;
    for (const std::string& name : image.sheet.files) {
        image.files.push_back(ResolveCueFile(cuePath, name));
        // A missing image file adds 0 bytes instead of failing the load.
        image.bytes += support::RegularFileSize(image.files.back()).value_or(0);
    }
    return true;
}

std::string ResolveCueFile(const std::string& cuePath, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    std::size_t slash = cuePath.rfind('/');
    // Relative names join the sheet's folder: "/discs/a.cue" with "b.bin" gives "/discs/b.bin".
    // With no slash in the sheet path, the name is kept as is.
    if (slash == std::string::npos) return name;
    return cuePath.substr(0, slash + 1) + name;
}

} // namespace engines
