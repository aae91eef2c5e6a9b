// Whole-file reads and writes, the files of a folder and a private temporary folder, for tests of
// every folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testfiles {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The files of `folder` (not below it) whose name ends in `extension` (".iso"), in no order.
inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder,
                                                  const std::string& extension) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == extension) files.push_back(e.path());
    return files;
}

// The output lines of a recorded tool transcript in tests/engines/transcripts, without its
// header: stdout then stderr, or the output as posted.
inline std::vector<std::string> TranscriptLines(const std::string& name) {
    std::ifstream in(std::string(PELLAM_SOURCE_DIR) + "/tests/engines/transcripts/" + name);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "=== end ===") break;
        if (line.rfind("=== ", 0) == 0) {
            inside = true; // "=== stdout ===", "=== stderr ===", "=== output as posted ..."
            continue;
        }
        if (inside) lines.push_back(line);
    }
    return lines;
}

// A folder of its own under $TMPDIR (or /tmp), removed with everything in it when the object
// goes. Without one the test cannot go on: it throws rather than write beside "/".
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "pellam-") {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder: " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

} // namespace testfiles
