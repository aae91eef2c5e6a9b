#include "job_folders.h"

#include "burner/app/burn_settings.h"
#include "burner/app/dvd_stages.h"
#include "engines/cd/cd_engine.h"
#include "platform/drives.h"
#include "platform/folders.h"
#include "platform/message_boxes.h"
#include "platform/staged_file.h"
#include "platform/trash.h"
#include "support/regular_file.h"
#include "support/string_format.h"
#include "support/translate.h"
#include "vcdbuild/vcd_build.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Where the drive letter stood ("%c:"), the texts print the drive's root. %1 the drive, %2 the
// space needed, %3 the free space.
constexpr char kOutputSpaceMessage[] = PELLAM_TR_NOOP(
    "Pellam", "There is not enough free space for Output Folder.\n\nRequired space on dirive %1 is "
              "%2 MB.\nFree space on drive %1 is %3 MB.\n\nPlease change Output Folder.");
constexpr char kSameDriveSpaceMessage[] =
    PELLAM_TR_NOOP("Pellam", "There is not enough free space on driver %1.\n\nRequired space on "
                             "dirive %1 is %2 MB.\nFree space on drive %1 is %3 MB.\n\nPlease "
                             "change Output Folder or Temp Folder.");
constexpr char kTempSpaceMessage[] = PELLAM_TR_NOOP(
    "Pellam", "There is not enough free space for Temp Folder.\n\nRequired space on dirive %1 is "
              "%2 MB.\nFree space on drive %1 is %3 MB.\n\nPlease change Temp Folder.");

// The records the job's paths go into, in bytes with the terminating zero. The image paths go
// into the builder's options and (the cue file) into the CD engine's burn record.
constexpr std::size_t kImagePathSize =
    std::min(kVcdPathSize, sizeof(engines::CdFileRecord::sourcePath));
constexpr std::size_t kDvdFolderSize = sizeof(engines::AuthorDvdParam::outputFolder);
constexpr std::size_t kDemuxInputSize = sizeof(engines::_mpgtx_demuxer_param_::input);
constexpr std::size_t kSegmentPatternSize = sizeof(engines::MplexParam::pattern);
static_assert(kSegmentPatternSize < sizeof(engines::_mpgtx_demuxer_param_::outputBase),
              "a work prefix whose segment pattern fits also fits the demultiplexer's base");

constexpr char kLabelTooLongMessage[] = PELLAM_TR_NOOP(
    "Pellam", "The Disc Label is too long for a folder name: it has %1 bytes, and at "
              "most %2 fit.\n\nPlease edit it again.");
constexpr char kPathTooLongMessage[] =
    PELLAM_TR_NOOP("Pellam", "The path \"%1\" is too long: it has %2 bytes, and at most %3 fit.");
constexpr char kLineBreakMessage[] = PELLAM_TR_NOOP(
    "Pellam", "The folder \"%1\" holds a line break, which the settings file cannot keep.\n\n%2");
constexpr char kShorterLabelAdvice[] = PELLAM_TR_NOOP(
    "Pellam", "Please shorten the Disc Label or choose an output folder with a shorter path.");
constexpr char kTempFolderAdvice[] = PELLAM_TR_NOOP("Pellam", "Please choose another Temp Folder.");
constexpr char kMoveFileAdvice[] =
    PELLAM_TR_NOOP("Pellam", "Please move the file into a folder with a shorter path.");
constexpr char kWorkFolderFailedMessage[] = PELLAM_TR_NOOP(
    "Pellam", "The work folder cannot be made in \"%1\": %2\n\nPlease choose another Temp Folder.");
// mkdtemp's pattern: every job gets a name of its own.
constexpr char kWorkFolderPattern[] = "job-XXXXXX";
// A place another job removed between the making of its levels and of the work folder is made
// again; more tries than that only meet a place that keeps going away.
constexpr int kWorkFolderTries = 3;
constexpr char kTrashFailedMessage[] =
    PELLAM_TR_NOOP("Pellam", "The earlier DVD output folder \"%1\" cannot be moved to the trash, "
                             "so it is left as it is.\n\n%2\n\nPlease remove it yourself, or "
                             "change the Disc Label or the output directory.");

std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool LabelTest(const JobFolderValues& values, CJobFolderHost& host) {
    const std::string& label = values.label;
    if (IsValidLabel(label)) {
        if (label.size() <= NAME_MAX) return true;
        host.ShowMessage(support::TrFill(kLabelTooLongMessage,
                                         {std::to_string(label.size()), std::to_string(NAME_MAX)}));
    } else if (label.empty()) {
        host.ShowMessage(kEmptyLabelMessage);
    } else if (label == "." || label == "..") {
        host.ShowMessage(kDotLabelMessage);
    } else {
        host.ShowMessage(kInvalidLabelMessage);
    }
    return false;
}

// Whether `path` fits a record of `fieldSize` bytes; shows why not.
bool Fits(const std::string& path, std::size_t fieldSize, const char* advice,
          CJobFolderHost& host) {
    if (path.size() < fieldSize) return true;
    host.ShowMessage(PathTooLongMessage(path, fieldSize, advice));
    return false;
}

// Every path the DVD stages build from the output folder, the place of the work folder (which
// the settings keep) and the list.
bool DvdPathsFit(const JobFolderValues& values, const std::string& dvdFolder,
                 const std::string& place, CJobFolderHost& host) {
    if (!Fits(dvdFolder, kDvdFolderSize, kShorterLabelAdvice, host)) return false;
    if (const std::string refusal = FolderRefusal(place, kTempFolderAdvice); !refusal.empty()) {
        host.ShowMessage(refusal);
        return false;
    }
    // The segment pattern of the last file is the longest name made in the work folder, whose
    // own name is as long as its pattern.
    const int last = std::max(0, static_cast<int>(values.listPaths.size()) - 1);
    const std::size_t suffix =
        std::strlen(kWorkFolderPattern) + 1 + SegmentPattern("", last).size();
    if (!Fits(place, kSegmentPatternSize - suffix, kTempFolderAdvice, host)) return false;
    for (const auto& path : values.listPaths)
        if (!Fits(path, kDemuxInputSize, kMoveFileAdvice, host)) return false;
    return true;
}

enum class OutputFolderState { Missing, Empty, PreviousDvdOutput, Other };

// A previous DVD-Video output is a real folder (not a link) holding nothing but the folders
// VIDEO_TS and AUDIO_TS, at least one of them.
OutputFolderState ClassifyDvdFolder(const std::string& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return OutputFolderState::Missing;
    if (status.type() != fs::file_type::directory) return OutputFolderState::Other;
    bool any = false;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != "VIDEO_TS" && name != "AUDIO_TS") return OutputFolderState::Other;
        if (it->symlink_status(ec).type() != fs::file_type::directory)
            return OutputFolderState::Other;
        any = true;
    }
    if (ec) return OutputFolderState::Other;
    return any ? OutputFolderState::PreviousDvdOutput : OutputFolderState::Empty;
}

// Clears the way for the DVD output folder without losing anything of the user's.
bool ClearDvdFolder(const std::string& folder, CJobFolderHost& host) {
    const std::string path = WithoutSlash(folder);
    switch (ClassifyDvdFolder(path)) {
    case OutputFolderState::Missing:
        return true;
    case OutputFolderState::Empty:
        if (::rmdir(path.c_str()) == 0) return true;
        break;
    case OutputFolderState::PreviousDvdOutput: {
        std::string why;
        if (host.MoveToTrash(path, why)) return true;
        host.ShowMessage(support::TrFill(kTrashFailedMessage, {path, why}));
        break;
    }
    case OutputFolderState::Other:
        host.ShowMessage(
            support::StringPrintf("The DVD output folder \"%s\" holds other files than an earlier "
                                  "DVD-Video (VIDEO_TS and AUDIO_TS), so it is left as it "
                                  "is.\n\nPlease change the Disc Label or the output directory.",
                                  path.c_str()));
        break;
    }
    host.Log("Failed.");
    return false;
}

// Whether the folder `outer` holds `path` (on a folder boundary); both without trailing '/'.
bool Holds(const std::string& outer, const std::string& path) {
    if (outer == "/") return !path.empty() && path.front() == '/';
    return path.compare(0, outer.size(), outer) == 0 &&
           (path.size() == outer.size() || path[outer.size()] == '/');
}

// The mount point of the file system holding `path`, from the system's mount table.
std::string MountPointOf(const std::string& path) {
    std::ifstream in("/proc/self/mounts");
    std::stringstream text;
    text << in.rdbuf();
    std::string best = "/";
    for (const auto& m : platform::ParseMounts(text.str()))
        if (m.mountPoint.size() >= best.size() && Holds(m.mountPoint, path)) best = m.mountPoint;
    return best;
}

// Removes the work folders in `place` that a job of this user made (they bear its mark) and that
// no job holds any more: their job was killed before it could remove them itself.
void RemoveAbandonedWorkFolders(const std::string& place) {
    std::error_code ec;
    for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
        // Named as mkdtemp names them from the pattern.
        const std::string name = it->path().filename().string();
        const std::size_t fixed = std::string_view(kWorkFolderPattern).find('X');
        if (name.size() != std::strlen(kWorkFolderPattern) ||
            name.compare(0, fixed, kWorkFolderPattern, fixed) != 0)
            continue;
        const std::string path = it->path().string();
        struct stat st {};
        struct stat mark {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::lstat((path + "/" + kWorkFolderMark).c_str(), &mark) != 0 || !S_ISREG(mark.st_mode))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // The mark is made after the lock is taken: a marked folder that can be locked has no job.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) platform::DeleteFolder(path);
        ::close(fd);
    }
}

} // namespace

void CJobFolderHost::ShowMessage(const std::string& text) {
    platform::GetMessageBoxes().Show(text, "Start Burning", platform::MB_OK);
}

bool CJobFolderHost::MoveToTrash(const std::string& path, std::string& why) {
    return platform::MoveToTrash(path, &why);
}

int CJobFolderHost::FreeMegabytes(const std::string& root) {
    return ::FreeMegabytes(root);
}

std::string CJobFolderHost::DriveRootOf(const std::string& path) {
    std::error_code ec;
    fs::path at = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec || at.empty()) at = path;
    // A folder still to be made lies on the drive of its nearest existing parent.
    struct stat st {};
    while (::stat(at.c_str(), &st) != 0 && at.has_relative_path())
        at = at.parent_path();
    const std::string real = WithoutSlash(at.string());
    const bool known = ::stat(real.c_str(), &st) == 0;
    // Of the drives on the same file system, the one whose root holds the path (the deepest, so
    // that a root in $HOME wins), else the first one.
    std::string holding, first;
    for (const auto& drive : platform::ListDrives()) {
        struct stat rootSt {};
        if (!known || ::stat(drive.root.c_str(), &rootSt) != 0 || rootSt.st_dev != st.st_dev)
            continue;
        if (first.empty()) first = drive.root;
        if (Holds(WithoutSlash(drive.root), real) && drive.root.size() > holding.size())
            holding = drive.root;
    }
    if (!holding.empty()) return holding;
    if (!first.empty()) return first;
    // Not a drive of the list (tmpfs, a network share): its file system still has a mount point.
    return WithSlash(MountPointOf(real));
}

std::int64_t CJobFolderHost::FileSize(const std::string& path) {
    return static_cast<std::int64_t>(support::RegularFileSize(path).value_or(0));
}

bool IsValidLabel(const std::string& label) {
    return label.find_first_of("\"*/:<>?\\|") == std::string::npos && !label.empty() &&
           label != "." && label != "..";
}

std::string PathTooLongMessage(const std::string& path, std::size_t fieldSize, const char* advice) {
    std::string text = support::TrFill(
        kPathTooLongMessage, {path, std::to_string(path.size()), std::to_string(fieldSize - 1)});
    if (advice && *advice) text = support::TrFill(support::kTrParagraphs, {text, advice});
    return text;
}

std::string FolderRefusal(const std::string& folder, const char* advice) {
    if (folder.size() > BurnSettings::kFolderChars)
        return PathTooLongMessage(folder, BurnSettings::kFolderChars + 1, advice);
    if (folder.find_first_of("\r\n") != std::string::npos)
        return support::TrFill(kLineBreakMessage, {folder, advice});
    return {};
}

std::string SpaceMessage(const char* marked, const std::string& drive, double needMb, int freeMb) {
    return support::TrFill(marked,
                           {drive, support::StringPrintf("%.1f", needMb), std::to_string(freeMb)});
}

int FreeMegabytes(const std::string& root) {
    const std::int64_t mb = platform::FreeSpaceMB(root);
    if (mb < 0) return -1;
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
}

bool CheckFreeSpace(const JobFolderValues& values, CJobFolderHost& host) {
    double total = 0, largest = 0;
    for (const auto& path : values.listPaths) {
        const double size = static_cast<double>(host.FileSize(path));
        total += size;
        if (size > largest) largest = size;
    }
    const double needOutput = total / 1048576;
    const double needTemp = (total + largest) / 1048576;

    const std::string outputDrive = host.DriveRootOf(values.outputFolder);
    const int freeOutput = host.FreeMegabytes(outputDrive);
    std::string message;
    if (!values.dvd) {
        if (freeOutput < needOutput)
            message = SpaceMessage(kOutputSpaceMessage, outputDrive, needOutput, freeOutput);
    } else {
        const std::string tempDrive = host.DriveRootOf(values.tempDriveRoot);
        const int freeTemp = host.FreeMegabytes(tempDrive);
        if (tempDrive == outputDrive) {
            if (freeTemp < needTemp)
                message = SpaceMessage(kSameDriveSpaceMessage, tempDrive, needTemp, freeTemp);
        } else if (freeTemp < needTemp) {
            message = SpaceMessage(kTempSpaceMessage, tempDrive, needTemp, freeTemp);
        } else if (freeOutput < needOutput) {
            message = SpaceMessage(kOutputSpaceMessage, outputDrive, needOutput, freeOutput);
        }
    }
    if (message.empty()) return true;
    host.ShowMessage(message);
    return false;
}

// True when `path` is a symbolic link that leads out of `folder` (or nowhere).
static bool LinksOutOf(const std::string& path, const std::string& folder) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    const std::string target = platform::FollowLinks(path);
    const std::size_t slash = target.rfind('/');
    if (target.empty() || slash == std::string::npos) return true;
    char* where = ::realpath(target.substr(0, slash + 1).c_str(), nullptr);
    char* own = ::realpath(folder.c_str(), nullptr);
    const bool outside = !where || !own || std::string(where) != own;
    std::free(where);
    std::free(own);
    return outside;
}

bool PrepareCdJob(JobFolderValues& values, CJobFolderHost& host) {
    if (!LabelTest(values, host)) return false;
    const std::string jobFolder = values.outputFolder + values.label + "/";
    const std::string cuePath = jobFolder + "VideoCD.cue";
    const std::string binPath = jobFolder + "VideoCD.bin";
    if (!Fits(cuePath, kImagePathSize, kShorterLabelAdvice, host) ||
        !Fits(binPath, kImagePathSize, kShorterLabelAdvice, host))
        return false;
    for (const std::string& path : {cuePath, binPath}) {
        if (LinksOutOf(path, jobFolder)) {
            host.ShowMessage(support::TrFill(kImageLinkMessage, {path}));
            host.Log("Failed");
            return false;
        }
    }
    values.cuePath = cuePath;
    values.binPath = binPath;
    if (!CheckFreeSpace(values, host)) {
        host.Log("Disk space is not enough!");
        host.Log("Failed");
        return false;
    }
    // A folder that cannot be made shows up when the image is written.
    if (!platform::FolderExists(jobFolder)) platform::MakeFolders(jobFolder);
    return true;
}

bool PrepareDvdJob(JobFolderValues& values, CJobFolderHost& host) {
    if (!LabelTest(values, host)) return false;
    const std::string dvdFolder = values.settingsOutputFolder + values.label + "/";
    const std::string place = WithSlash(values.tempDriveRoot) + kWorkFolderName + "/";
    if (!DvdPathsFit(values, dvdFolder, place, host)) return false;

    if (!platform::FolderExists(values.settingsOutputFolder) &&
        !platform::MakeFolders(values.settingsOutputFolder)) {
        host.ShowMessage(kCreateOutputFailedMessage);
        return false;
    }
    values.dvdFolder = dvdFolder;
    if (!ClearDvdFolder(values.dvdFolder, host)) return false;

    // The previous job's work files go before the space is measured. Only its own: whatever
    // else the place holds (another job's folder, the user's files) is not this job's.
    values.tempFolder.clear();
    values.workFolder.Remove();
    if (!CheckFreeSpace(values, host)) {
        host.Log("Disk space is not enough!");
        host.Log("Failed");
        return false;
    }
    // Made last, so that a refused job leaves no work folder behind.
    std::string why;
    if (!values.workFolder.Make(place, why)) {
        host.ShowMessage(support::TrFill(kWorkFolderFailedMessage, {place, why}));
        host.Log("Failed.");
        return false;
    }
    values.tempFolder = values.workFolder.Path();
    values.settingsTempFolder = place;
    return true;
}

CWorkFolder::~CWorkFolder() {
    Remove();
}

bool CWorkFolder::Make(const std::string& place, std::string& why) {
    Remove();
    const std::string at = WithSlash(place);
    int error = 0;
    for (int attempt = 0; attempt < kWorkFolderTries; ++attempt) {
        // The missing levels, made one by one from the top, so that only those count as made
        // here: one another job makes meanwhile is that job's.
        std::vector<std::string> missing;
        for (fs::path level = WithoutSlash(at); level.has_relative_path();
             level = level.parent_path()) {
            struct stat st {};
            if (::lstat(level.c_str(), &st) == 0) break;
            missing.push_back(level.string());
        }
        error = 0;
        for (auto level = missing.rbegin(); level != missing.rend() && error == 0; ++level) {
            if (::mkdir(level->c_str(), 0777) == 0)
                madeLevels_.insert(madeLevels_.begin(), *level);
            else if (errno != EEXIST)
                error = errno;
        }
        if (error == 0) RemoveAbandonedWorkFolders(at);
        std::string pattern = at + kWorkFolderPattern;
        if (error == 0 && ::mkdtemp(pattern.data())) {
            path_ = pattern + "/";
            lock_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A folder left without its lock or its mark is never taken for an abandoned one.
            if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
                const int mark = ::open((path_ + kWorkFolderMark).c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (mark >= 0) ::close(mark);
            }
            return true;
        }
        if (error == 0) error = errno;
        Remove();
        if (error != ENOENT) break;
    }
    why = std::strerror(error);
    return false;
}

void CWorkFolder::Remove() {
    if (!path_.empty()) platform::DeleteFolder(path_);
    path_.clear();
    if (lock_ >= 0) ::close(lock_); // after the folder has gone
    lock_ = -1;
    // A level that holds anything (another job's folder, a file of the user's) stays.
    for (const std::string& level : madeLevels_)
        ::rmdir(level.c_str());
    madeLevels_.clear();
}

TempDriveList MakeTempDriveList(const std::vector<platform::Drive>& drives, CJobFolderHost& host) {
    TempDriveList list;
    int most = 0;
    for (const auto& drive : drives) {
        const int free = host.FreeMegabytes(drive.root);
        if (free > most) {
            most = free;
            list.selected = static_cast<int>(list.entries.size());
        }
        list.roots.push_back(drive.root);
        list.entries.push_back(support::StringPrintf("%s%s      Free Space %d MB",
                                                     drive.root.c_str(), "tmpPellam/", free));
    }
    if (list.selected < 0 && !list.entries.empty()) list.selected = 0;
    return list;
}
