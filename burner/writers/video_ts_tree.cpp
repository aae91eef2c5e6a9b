/*
 * Builds the engine's file tree for a DVD-Video folder: a root with VIDEO_TS and AUDIO_TS
 * directories, then the VIDEO_TS files added under VIDEO_TS in DVD order. FolderListing reads the
 * folder once and maps lower-case names to the names on disk, so every lookup ignores case.
 * TreeBuilder adds one file at a time, fills fileNodes from slot 1 with ids counting up from 4,
 * and sums sizes in 2048-byte sectors. Each add can fail on a missing file, a full slot table or
 * the size limit, leaving its message in errorText, and BuildVideoTsTree returns that result at
 * once.
 */
#include "burner/writers/video_ts_tree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

using namespace engines;
namespace fs = std::filesystem;

const char kDvdTooLargeText[] =
    "DVD source is too large to fit on one disc.\r\nPlease hit output settings button set target "
    "size as '4.7G-100M safe' and try again.";

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The regular files of the folder by their lower-case names; an exact name wins over others.
class FolderListing {
  public:
    explicit FolderListing(const std::string& folder) {
        std::error_code ec;
        // The walk stops at the first iterator error without reporting it, so an unreadable folder
        // gives an empty listing and the first required file is then reported missing.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fileEc;
            // Directories and entries whose status cannot be read are skipped; a symbolic link to
            // a regular file counts as a file.
            if (!it->is_regular_file(fileEc)) continue;
            std::string name = it->path().filename().string();
            std::string key = Lower(name);
            auto found = names_.find(key);
            // When names differ only in case, as with "VIDEO_TS.IFO" and "video_ts.ifo", the
            // all-lower-case name replaces the other; among other duplicates the first one the
            // iterator gives is kept.
            if (found == names_.end() || name == key) names_[key] = name;
        }
    }
    // The name on disk for a lower-case name, or empty when there is none.
    std::string Find(const std::string& name) const {
        auto it = names_.find(name);
        return it == names_.end() ? std::string() : it->second;
    }

  private:
    std::map<std::string, std::string> names_;
};

class TreeBuilder {
  public:
    TreeBuilder(DvdEngine& engine, const std::string& folder, DvdTreeNode* videoTs,
                DvdTreeNode* (&fileNodes)[kDvdFileNodeSlots], std::string& errorText)
        : engine_(engine), folder_(folder), listing_(folder), videoTs_(videoTs),
          fileNodes_(fileNodes), errorText_(errorText) {}

    bool Exists(const std::string& name) const { return !listing_.Find(name).empty(); }

    // Adds the file; a missing file fails only when it is required.
    VideoTsTreeResult Add(const std::string& name) {
        std::string onDisk = listing_.Find(name);
        // For a missing file the path is built with the lower-case name, which only the error text
        // uses.
        std::string path = folder_ + (onDisk.empty() ? name : onDisk);
        if (onDisk.empty()) return Missing(path);
        // next_ starts at 1, so slot 0 is never filled here and at most kDvdFileNodeSlots - 1
        // files fit.
        if (next_ >= kDvdFileNodeSlots) {
            errorText_ = "DVD source has too many files for one disc.";
            return VideoTsTreeResult::kTooManyFiles;
        }
        DvdTreeNode* node = nullptr;
        // A failure in the engine is reported as a missing file, with the same text.
        if (engine_.AddFileNode(path.c_str(), id_, videoTs_, &node) != 0 || !node)
            return Missing(path);
        fileNodes_[next_++] = node;
        ++id_;
        std::error_code ec;
        // A file whose size cannot be read adds no sectors. Integer division drops a partial last
        // sector: a 5000-byte file counts as 2.
        std::uintmax_t size = fs::file_size(path, ec);
        if (!ec) sectors_ += size / 2048;
        // The limit is checked after the node is already in the tree and in fileNodes.
        if (sectors_ > kDvdMaxSectors) {
            errorText_ = kDvdTooLargeText;
            return VideoTsTreeResult::kTooLarge;
        }
        return VideoTsTreeResult::kOk;
    }

  private:
    VideoTsTreeResult Missing(const std::string& path) {
        errorText_ = "Could not find file " + path;
        return VideoTsTreeResult::kMissingFile;
    }

    DvdEngine& engine_;
    std::string folder_;
    FolderListing listing_;
    DvdTreeNode* videoTs_;
    DvdTreeNode* (&fileNodes_)[kDvdFileNodeSlots];
    std::string& errorText_;
    int next_ = 1;
    // Ids 1 to 3 belong to the root, VIDEO_TS and AUDIO_TS nodes made in BuildVideoTsTree.
    int id_ = 4; // after the three directories
    std::uint64_t sectors_ = 0;
};

// Lower-case, to match the listing's keys: set 3, part 1, "vob" gives "vts_03_1.vob".
std::string TitleSetName(int set, int part, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "vts_%02d_%d.%s", set, part, extension);
    return name;
}

} // namespace

VideoTsTreeResult BuildVideoTsTree(DvdEngine& engine, const std::string& folder,
                                   DvdTreeNode* (&directoryNodes)[kDvdDirectoryNodeSlots],
                                   DvdTreeNode* (&fileNodes)[kDvdFileNodeSlots],
                                   std::string& errorText) {
    // The root has id 1 and no parent; VIDEO_TS (id 2) and AUDIO_TS (id 3) hang under it, and only
    // VIDEO_TS gets files.
    engine.AddDirectoryNode("", 1, nullptr, &directoryNodes[0]);
    engine.AddDirectoryNode("VIDEO_TS", 2, directoryNodes[0], &directoryNodes[1]);
    engine.AddDirectoryNode("AUDIO_TS", 3, directoryNodes[0], &directoryNodes[2]);

    TreeBuilder tree(engine, folder, directoryNodes[1], fileNodes, errorText);
    VideoTsTreeResult r;
    // video_ts.ifo and video_ts.bup are required; video_ts.vob is added only when present.
    if ((r = tree.Add("video_ts.ifo")) != VideoTsTreeResult::kOk) return r;
    if (tree.Exists("video_ts.vob") && (r = tree.Add("video_ts.vob")) != VideoTsTreeResult::kOk)
        return r;
    if ((r = tree.Add("video_ts.bup")) != VideoTsTreeResult::kOk) return r;

    // Sets are taken in order, and the first missing vts_NN_0.ifo ends the walk with success, so
    // with set 2 missing a set 3 is left out.
    for (int set = 1; set <= 99; ++set) {
        std::string ifo = TitleSetName(set, 0, "ifo");
        if (!tree.Exists(ifo)) return VideoTsTreeResult::kOk;
        if ((r = tree.Add(ifo)) != VideoTsTreeResult::kOk) return r;
        std::string menu = TitleSetName(set, 0, "vob");
        if (tree.Exists(menu) && (r = tree.Add(menu)) != VideoTsTreeResult::kOk) return r;
        // Part 1 is always added, so a missing vts_NN_1.vob fails as missing; later parts stop at
        // the first gap.
        for (int part = 1;; ++part) {
            std::string vob = TitleSetName(set, part, "vob");
            if (part > 1 && !tree.Exists(vob)) break;
            if ((r = tree.Add(vob)) != VideoTsTreeResult::kOk) return r;
        }
        std::string bup = TitleSetName(set, 0, "bup");
        // A missing backup ends the walk with success and skips all later sets.
        if (!tree.Exists(bup)) return VideoTsTreeResult::kOk;
        if ((r = tree.Add(bup)) != VideoTsTreeResult::kOk) return r;
    }
    return VideoTsTreeResult::kOk;
}
