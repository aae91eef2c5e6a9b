// Feeds an arbitrary disc image to the read-back of a written DVD-Video: the input stands from
// the primary volume descriptor on (the system area before it is blank), and the folder it is
// compared with holds one small file. Whatever the image holds, the reader ends and says why.
#include "engines/dvd/dvd_image_verify.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::size_t kSystemAreaBytes = 16 * 2048;

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/pellam-fuzz-dvd-XXXXXX";
        std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
        mkdir((dir + "/VIDEO_TS").c_str(), 0700);
        std::ofstream(dir + "/VIDEO_TS/VIDEO_TS.IFO") << "DVDVIDEO-VMG";
        return dir;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> image(kSystemAreaBytes, 0);
    image.insert(image.end(), data, data + size);
    const std::string path = fuzz::InputFile(image.data(), image.size());
    if (path.empty()) return 0;
    std::string result;
    const bool same = engines::VerifyDvdVideoImage(path, Folder(), result);
    fuzz::Check(!result.empty() || !same);
    return 0;
}
