/*
 * Helpers the DVD back-end tests use to drive real media tools through the shell and read what
 * they report. Every tool runs through Shell, which returns stdout and stderr together and can
 * hand back the exit status, and every path goes in through Quote. MakeElementaryStreams cuts raw
 * video and audio out of a fixture with ffmpeg. Probe and ReadDvd parse ffprobe's CSV and lsdvd's
 * text into plain structs whose ok flag is false on failure. ReadTranscript takes the stderr text
 * and the exit status out of a recorded run, found between fixed markers.
 */
#include "dvd_media_support.h"

#include "command_output.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dvdmedia {

// Closes the quoted run at each single quote, adds an escaped quote and reopens, so it's becomes
// 'it'\''s'; empty text gives the two quotes alone.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string Shell(const std::string& command, int* status) {
    // Stderr is captured into the same output, so callers that search it see error text as well.
    testcmd::CommandOutput run = testcmd::RunCommand(command, testcmd::Stderr::Captured);
    if (status) *status = run.status;
    return run.output;
}

bool MakeElementaryStreams(const std::string& fixture, const std::string& base, int loops) {
    std::string probe =
        Shell("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name "
              "-of csv=p=0 " +
              Quote(fixture));
    // The probe prints the first audio stream's codec name; anything without "ac3" in it is
    // written as a raw MP2 stream.
    std::string audioFormat = probe.find("ac3") != std::string::npos ? "ac3" : "mp2";
    int status = 0;
    // -stream_loop counts extra plays, so loops 1 passes 0 (play once) and loops 3 passes 2; both
    // streams are copied without re-encoding in one run, and only the exit status decides the
    // result.
    Shell("ffmpeg -v error -y -stream_loop " + std::to_string(loops - 1) + " -i " + Quote(fixture) +
              " -map 0:v -c copy -f mpeg2video " + Quote(base + ".m2v") + " -map 0:a -c copy -f " +
              audioFormat + " " + Quote(base + ".mpa"),
          &status);
    return status == 0;
}

ProbedStreams Probe(const std::string& path) {
    ProbedStreams p;
    int status = 0;
    std::string out = Shell("ffprobe -v error -count_frames -show_entries "
                            "stream=codec_type,codec_name,nb_read_frames -of csv=p=0 " +
                                Quote(path),
                            &status);
    // A failed ffprobe leaves ok false and every count at zero.
    if (status != 0) return p;
    p.ok = true;
    std::istringstream lines(out);
    std::string line;
    // Fields are read as codec name, type and frame count; lines with fewer than three are
    // skipped, atol turns a non-numeric count into 0, counts add up over streams and the codec
    // kept is the last stream's.
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            f.push_back(field);
        if (f.size() < 3) continue;
        long frames = std::atol(f[2].c_str());
        if (f[1] == "video") {
            ++p.videoStreams;
            p.videoFrames += frames;
            p.videoCodec = f[0];
        } else if (f[1] == "audio") {
            ++p.audioStreams;
            p.audioFrames += frames;
            p.audioCodec = f[0];
        }
    }
    return p;
}

DvdInfo ReadDvd(const std::string& folder) {
    DvdInfo info;
    int status = 0;
    std::string out = Shell("lsdvd -v " + Quote(folder), &status);
    // Compiled once. A Title line must be followed by a line with Format, Aspect ratio and DF;
    // Length 00:01:02.500 gives 0*3600 + 1*60 + 2 + 500/1000 = 62.5 seconds.
    static const std::regex title(
        R"(Title: (\d+), Length: (\d+):(\d+):(\d+)\.(\d+) Chapters: (\d+))"
        R"([^\n]*\n[^\n]*Format: ([^,]+), Aspect ratio: ([^,]+),[^\n]*DF: ([^\n]*))");
    for (std::sregex_iterator it(out.begin(), out.end(), title), end; it != end; ++it) {
        const std::smatch& m = *it;
        DvdTitle t;
        t.seconds = std::stoi(m[2]) * 3600.0 + std::stoi(m[3]) * 60.0 + std::stoi(m[4]) +
                    std::stoi(m[5]) / 1000.0;
        t.chapters = std::stoi(m[6]);
        t.format = m[7];
        t.aspect = m[8];
        t.displayFormat = m[9];
        info.titles.push_back(t);
    }
    // A zero exit alone is not enough: at least one title must have matched.
    info.ok = status == 0 && !info.titles.empty();
    return info;
}

std::string TranscriptPath(const std::string& name) {
    return std::string(PELLAM_SOURCE_DIR) + "/tests/engines/transcripts/" + name;
}

Transcript ReadTranscript(const std::string& name) {
    Transcript t;
    std::ifstream in(TranscriptPath(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    const std::string statusKey = "# exit status: ", begin = "=== stderr ===\n",
                      end = "=== end ===";
    std::size_t status = text.find(statusKey), from = text.find(begin);
    // rfind takes the last end marker; when the begin marker is missing, npos carries through to
    // the check below.
    std::size_t to = from == std::string::npos ? from : text.rfind(end);
    if (status == std::string::npos || from == std::string::npos || to == std::string::npos ||
        to < from)
        return t;
    t.exitStatus = std::atoi(text.c_str() + status + statusKey.size());
    // Drops both markers: with the begin marker at 10 and the end marker at 40, the text runs from
    // 25 for 15 characters.
    t.stderrText = text.substr(from + begin.size(), to - from - begin.size());
    t.ok = true;
    return t;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

long long FileSize(const std::string& path) {
    struct stat st {};
    // -1 for a failed stat, so a missing file is told apart from an empty one, which gives 0.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

} // namespace dvdmedia
