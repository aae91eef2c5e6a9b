// vcdscan: scans MPEG program streams as the image builder does and prints what it found.
#include "mpeg_source.h"
#include "mpeg_types.h"
#include "vcd_log.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Prints one block per file from the scan result; stream slots whose seen flag is clear are left
// out, so a file with only audio prints no video line.
void PrintFacts(const char* path, const MpegStreamInfo& info) {
    std::printf("%s\n", path);
    // A file that scanned without error but holds no packs stops here, so no version, rate, stream
    // or time line is printed for it.
    if (info.packets == 0) {
        std::printf("  empty: no packs\n");
        return;
    }
    std::printf("  MPEG-%d program stream, %u packs, mux rate %u bit/s\n",
                static_cast<int>(info.version), info.packets, info.muxRate);
    for (int i = 0; i < kMpegVideoStreams; ++i) {
        const MpegVideoInfo& v = info.video[i];
        if (!v.seen) continue;
        std::printf("  video[%d]: %ux%u, %.3f fps, %u bit/s, aspect code ratio %.4f, %s, "
                    "%zu access points\n",
                    i, v.hsize, v.vsize, v.frameRate, v.bitRate, v.aspectRatio,
                    GetNormName(v).c_str(), v.apsList.size());
    }
    for (int i = 0; i < kMpegAudioStreams; ++i) {
        const MpegAudioInfo& a = info.audio[i];
        if (!a.seen) continue;
        std::printf("  audio[%d]: MPEG-1 layer %u, %.1f kHz, %u kbit/s, %s\n", i, a.layer,
                    a.samplingRate / 1000.0, a.bitRate / 1024, GetAudioModeName(a.mode));
    }
    // Collects the numbers of the subtitle channels present, each with a leading space, e.g.
    // channels 0 and 2 give " 0 2"; the line is printed only when at least one channel is present.
    std::string ogt;
    for (int i = 0; i < kMpegOgtChannels; ++i)
        if (info.ogt[i]) ogt += " " + std::to_string(i);
    if (!ogt.empty()) std::printf("  subtitle channels:%s\n", ogt.c_str());
    std::printf("  playing time %.3f s (PTS %.3f to %.3f)\n", info.playingTime, info.minPts,
                info.maxPts);
    std::printf("  SVCD scan information: %u records\n", info.scanData);
}

} // namespace

// Arguments may come in any order, and anything that is not a known switch counts as a file; -h or
// --help exits with 0 at once, even when files were already listed.
int main(int argc, char** argv) {
    bool quiet = false;
    int threshold = VCD_LOG_WARN;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quiet")) {
            quiet = true;
        } else if (!std::strcmp(argv[i], "-v")) {
            threshold = VCD_LOG_INFO;
        } else if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::printf("usage: vcdscan [--quiet] [-v] FILE...\n"
                        "Scans MPEG program streams as the VideoCD image builder does and "
                        "prints their facts.\n");
            return 0;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: vcdscan [--quiet] [-v] FILE...\n");
        return 2;
    }
    // --quiet sends the log's console output to /dev/null; if that cannot be opened, devnull stays
    // null and the log keeps its own streams.
    std::FILE* devnull = quiet ? std::fopen("/dev/null", "w") : nullptr;
    CVcdLog log(nullptr, 0, threshold, false);
    if (devnull) log.SetConsoleStreams(devnull, devnull);
    int failures = 0;
    for (const char* path : files) {
        CVcdMpegSource source(log, path);
        // A nonzero Scan result counts as a failure but does not stop the remaining files from
        // being scanned.
        if (source.Scan(false, false, path) != 0) {
            if (!quiet) std::printf("%s\n  not a usable MPEG program stream\n", path);
            ++failures;
            continue;
        }
        if (!quiet) PrintFacts(path, source.GetInfo());
    }
    if (devnull) std::fclose(devnull);
    // Exit status is 0 when every file scanned, 1 when any failed, and 2 (above) when no file was
    // named.
    return failures ? 1 : 0;
}
