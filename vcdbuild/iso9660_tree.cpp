/*
 * Builds an ISO 9660 directory tree in memory from slash-separated paths and writes it out as
 * directory sectors and path tables. MakeDir and MakeFile insert each node under its parent in
 * name order. ComputeSizes sizes each directory from its children's record lengths, and
 * SetRootExtent then gives the directories consecutive sectors in pre-order. DumpDirectory writes
 * the records into a buffer laid out by those extents, and DumpPathTables numbers the directories
 * breadth-first. DumpPathTables reads the directory extents, so SetRootExtent or DumpDirectory
 * must run before it.
 */
#include "iso9660_tree.h"

#include "iso9660_structs.h"
#include "iso_path_rules.h"
#include "string_helpers.h"
#include "support/cd_geometry.h"

#include <vector>

namespace {

// A linear search on the bare name. A file is matched by its name without the version, so a file
// and a directory with the same name count as duplicates.
CVcdDirNode* FindChild(const CVcdDirNode& dir, const std::string& name) {
    const auto* children = dir.Children();
    if (!children) return nullptr;
    return children->Find([&](const CVcdDirNode& n) { return n.name == name; });
}

// The order InsertChild keeps among siblings, and so the order of records and of path table
// entries.
int CompareNodes(const CVcdDirNode& a, const CVcdDirNode& b) {
    return CompareIsoNames(a.name, b.name);
}

bool HasEmptyPart(const std::vector<std::string>& parts) {
    for (const auto& p : parts)
        if (p.empty()) return true;
    return false;
}

// Pre-order: a directory before its children, siblings in name order.
template <class Visit> void PreOrder(CVcdDirNode& root, Visit visit) {
    // The children are pushed last to first so that the first child is popped next. Each subtree
    // is therefore finished before its next sibling starts.
    std::vector<CVcdDirNode*> stack{&root};
    while (!stack.empty()) {
        CVcdDirNode* node = stack.back();
        stack.pop_back();
        visit(*node);
        if (const auto* children = node->Children())
            for (std::size_t i = children->Size(); i-- > 0;)
                stack.push_back(children->At(i));
    }
}

// Starts with the "." and ".." records, each with a one-byte name. A record that would cross a
// sector boundary moves to the start of the next sector, which is the same rule DirAddEntry
// follows. For example, with 2040 bytes used and a 48-byte record, 2040 + 48 > 2048, so the size
// jumps to 2048 and then becomes 2096.
std::uint32_t DirectorySize(const CVcdDirNode& dir) {
    std::size_t bytes = 2 * RecordSize(1, kXaSystemUseSize);
    if (const auto* children = dir.Children()) {
        for (const auto& child : *children) {
            const std::size_t length = RecordSize(child->RecordName().size(), kXaSystemUseSize);
            if (bytes % support::kForm1DataSize + length > support::kForm1DataSize)
                bytes = (bytes / support::kForm1DataSize + 1) * support::kForm1DataSize;
            bytes += length;
        }
    }
    // Rounds up to whole sectors, so a directory that holds only "." and ".." still takes one
    // sector.
    return static_cast<std::uint32_t>((bytes + support::kForm1DataSize - 1) /
                                      support::kForm1DataSize * support::kForm1DataSize);
}

} // namespace

// Directories are recorded under their bare name, and files through VersionedName with their
// version.
std::string CVcdDirNode::RecordName() const {
    return isDirectory ? name : VersionedName(name, version);
}

// A byte-wise comparison in which a prefix sorts first. For example, "AB" comes before "ABC", and
// "B" (0x42) comes before "a" (0x61).
int CompareIsoNames(const std::string& a, const std::string& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The root has no name and counts as its own parent in DumpDirectory and DumpPathTables.
CVcdDirectory::CVcdDirectory(CVcdLog& log) : log_(log) {
    root_.isRoot = true;
    root_.isDirectory = true;
    root_.xaAttributes = kXaAttrDirectory;
    root_.fileNumber = 0;
}

// Every parent must already exist. Asking again for an existing directory returns 0, but a file of
// that name is an error.
int CVcdDirectory::MakeDir(const std::string& path) {
    const auto parts = StrSplit(path, '/');
    if (HasEmptyPart(parts)) {
        // An empty component would make a nameless record that reads as ".".
        log_.Error("mkdir: invalid path '%s'", path.c_str());
        return -1;
    }
    CVcdDirNode* dir = &root_;
    // Walks every component except the last, which is the directory to create.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        CVcdDirNode* next = FindChild(*dir, parts[i]);
        if (!next || !next->isDirectory) {
            log_.Error("mkdir: parent dir '%s' (level=%d) for '%s' missing!", parts[i].c_str(),
                       static_cast<int>(i), path.c_str());
            return -1;
        }
        dir = next;
    }
    // Repeating the same mkdir succeeds without changes.
    if (const CVcdDirNode* existing = FindChild(*dir, parts.back())) {
        if (existing->isDirectory) return 0;
        log_.Error("mkdir: '%s' already exists", path.c_str());
        return -1;
    }
    auto node = std::make_unique<CVcdDirNode>();
    node->name = parts.back();
    node->isDirectory = true;
    node->xaAttributes = kXaAttrDirectory;
    node->fileNumber = 0;
    node->time = 0;
    dir->InsertChild(std::move(node), CompareNodes);
    return 0;
}

// Unlike MakeDir, this creates any missing parent directories itself.
int CVcdDirectory::MakeFile(const std::string& path, std::uint32_t extent, std::uint32_t size,
                            bool form2, std::uint8_t fileNumber, std::int64_t time) {
    const auto parts = StrSplit(path, '/');
    if (HasEmptyPart(parts)) {
        log_.Error("mkfile: invalid path '%s'", path.c_str());
        return -1;
    }
    CVcdDirNode* dir = &root_;
    for (std::size_t i = 0; i + 1 < parts.size();) {
        CVcdDirNode* next = FindChild(*dir, parts[i]);
        if (!next) {
            // Creates the path up to and including the missing component; the components before it
            // exist, so MakeDir can succeed. The walk then restarts from the root. For example,
            // "A/B/F" with no "A" creates "A", restarts, finds "A", creates "A/B", restarts and
            // reaches "A/B".
            const std::string missing = StrJoin(parts, i + 1, '/');
            log_.Info("autocreating directory '%s' for file '%s'", missing.c_str(), path.c_str());
            if (MakeDir(missing) != 0) return -1;
            dir = &root_;
            i = 0;
            continue;
        }
        if (!next->isDirectory) {
            log_.Error("mkfile: '%s' not a directory", StrJoin(parts, i + 1, '/').c_str());
            return -1;
        }
        dir = next;
        ++i;
    }
    // Any node with that name, file or directory, makes the call fail.
    if (FindChild(*dir, parts.back())) {
        log_.Error("mkfile: '%s' already exists", path.c_str());
        return -1;
    }
    auto node = std::make_unique<CVcdDirNode>();
    node->name = parts.back();
    node->isDirectory = false;
    node->version = 1;
    node->extent = extent;
    node->size = size;
    node->fileNumber = fileNumber;
    node->time = time;
    node->xaAttributes = form2 ? kXaAttrForm2File : kXaAttrForm1File;
    dir->InsertChild(std::move(node), CompareNodes);
    return 0;
}

// A directory's size depends only on its own children, so the visiting order does not matter here.
void CVcdDirectory::ComputeSizes() {
    PreOrder(root_, [](CVcdDirNode& n) {
        if (n.isDirectory) n.size = DirectorySize(n);
    });
}

// Sizes are recomputed first, so the count reflects every node added so far.
std::uint32_t CVcdDirectory::GetSize() {
    ComputeSizes();
    std::uint32_t sectors = 0;
    PreOrder(root_, [&](CVcdDirNode& n) {
        if (n.isDirectory) sectors += n.size / support::kForm1DataSize;
    });
    return sectors;
}

void CVcdDirectory::SetRootExtent(std::uint32_t extent) {
    ComputeSizes();
    // A pre-order walk that hands out sectors in turn gives every subtree a contiguous run
    // with the parent first and siblings in name order.
    std::uint32_t next = extent;
    PreOrder(root_, [&](CVcdDirNode& n) {
        if (!n.isDirectory) return;
        n.extent = next;
        // A directory takes size / sector-size sectors, which is exact because DirectorySize
        // rounds up to whole sectors.
        next += n.size / support::kForm1DataSize;
    });
}

// Each directory's sectors sit in the buffer at (extent - rootExtent) sectors from its start. The
// pre-order walk runs DirInitNew on a parent's area, which writes "." and "..", before any child
// record is appended to that area. As a result, the children follow in name order after the two
// special records.
int CVcdDirectory::DumpDirectory(std::uint8_t* buffer, std::size_t bufferSize,
                                 std::uint32_t rootExtent) {
    const std::size_t needed = std::size_t{GetSize()} * support::kForm1DataSize;
    if (!buffer || bufferSize < needed) {
        log_.Error("directory buffer of %zu bytes is smaller than the %zu bytes needed", bufferSize,
                   needed);
        return -1;
    }
    SetRootExtent(rootExtent);
    int result = 0;
    std::uint8_t su[kXaSystemUseSize];
    auto area = [&](const CVcdDirNode& dir) {
        return buffer + std::size_t{dir.extent - rootExtent} * support::kForm1DataSize;
    };
    PreOrder(root_, [&](CVcdDirNode& n) {
        // After the first failure the remaining nodes are skipped, and the buffer is left partly
        // written.
        if (result != 0) return;
        // The same system use goes into the node's record in its parent and, for a directory, into
        // DirInitNew for its own area.
        SetXaSystemUse(su, n.xaAttributes, n.fileNumber);
        if (!n.isRoot) {
            const CVcdDirNode& parent = *n.parent;
            const std::string name = n.RecordName();
            if (DirAddEntry(log_, area(parent), parent.size, name.c_str(), n.extent, n.size,
                            n.isDirectory ? kIsoFlagDirectory : kIsoFlagFile, su, kXaSystemUseSize,
                            n.time) != 0)
                result = -1;
        }
        if (n.isDirectory && result == 0) {
            // The root's ".." repeats the root's own extent and size.
            const CVcdDirNode& parent = n.isRoot ? n : *n.parent;
            if (DirInitNew(log_, area(n), n.size, n.extent, n.size, su, kXaSystemUseSize,
                           parent.extent, parent.size) != 0)
                result = -1;
        }
    });
    return result;
}

// A breadth-first queue dequeues every parent before its children, so the parent's directoryNumber
// is already set when a child is added. The root takes number 1 and names itself as parent.
// Entries come out by level, grouped by parent and in name order within a parent. The L and M
// tables must hand out the same number for each directory, or the call fails.
int CVcdDirectory::DumpPathTables(std::uint8_t* lTable, std::uint8_t* mTable) {
    PathTableInit(lTable);
    PathTableInit(mTable);
    std::vector<CVcdDirNode*> queue{&root_};
    for (std::size_t head = 0; head < queue.size(); ++head) {
        CVcdDirNode& dir = *queue[head];
        const std::uint16_t parent = dir.isRoot ? 1 : dir.parent->directoryNumber;
        const int number = PathTableAddL(log_, lTable, dir.name.c_str(), dir.extent, parent);
        if (number < 0 ||
            PathTableAddM(log_, mTable, dir.name.c_str(), dir.extent, parent) != number)
            return -1;
        dir.directoryNumber = static_cast<std::uint16_t>(number);
        if (const auto* children = dir.Children())
            for (const auto& child : *children)
                if (child->isDirectory) queue.push_back(child.get());
    }
    return 0;
}

// Components match bare names, so the result can be a file node, and an empty path yields the
// root.
const CVcdDirNode* CVcdDirectory::Lookup(const std::string& path) const {
    if (path.empty()) return &root_;
    const CVcdDirNode* node = &root_;
    for (const auto& part : StrSplit(path, '/')) {
        node = FindChild(*node, part);
        if (!node) return nullptr;
    }
    return node;
}
