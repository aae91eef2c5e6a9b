/*
 * Implements the DVD engine by running command-line programs: dvd+rw-mediainfo reads the disc,
 * dvd+rw-format blanks it, and growisofs writes it while genisoimage makes the image into a named
 * pipe. A fixed recorder address instead makes an image file in a folder. Handles given to callers
 * are addresses of Device, Node and UdfTree records owned by maps under lock_, and each call looks
 * its handle up first. Callers add directory and file nodes, BuildUdf checks them and fixes the
 * folder and labels, and TrackAtOnceFromTree copies that tree and burns or records it. Every tool
 * runs through Run on the device's ToolRunner, so Abort can stop it, and Outcome turns the run
 * into an exception code.
 */
#include "engines/dvd/system_dvd_engine.h"

#include "engines/dvd/dvd_disc_types.h"
#include "engines/dvd/dvd_image_recorder.h"
#include "engines/dvd/dvd_image_verify.h"
#include "engines/dvd/dvd_mediainfo.h"
#include "engines/dvd/dvd_tool_output.h"
#include "engines/dvd/iso_volume_descriptor.h"
#include "engines/tools/disc_mount.h"
#include "engines/tools/tool_process.h"
#include "platform/staged_file.h"
#include "platform/temp_folder.h"
#include "platform/worker.h"
#include "support/fixed_field.h"
#include "support/iso_volume_id.h"
#include "support/utf8.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace engines {

namespace fs = std::filesystem;

namespace {

// What ISO 9660 allows in the volume identifier; genisoimage refuses longer labels.
constexpr std::size_t kMaxVolumeIdBytes = 32;
// Example: "42.50% done" is reported as 4250 done out of 10000.
constexpr int kUnitsPerPercentDone = 10000;  // genisoimage's "NN.NN% done", in hundredths
// Example: "42.5%" is reported as 425 done out of 1000.
constexpr int kUnitsPerFormatPercent = 1000; // dvd+rw-format's "NN.N%", in tenths
// Caps the error lines kept for one run's message; further error lines reach only the log.
constexpr std::size_t kErrorLinesKept = 8;

constexpr std::uint64_t kDvdBlockBytes = 2048;
constexpr std::chrono::seconds kEjectTimeLimit{30};
// How often the image's side looks whether growisofs has opened the pipe yet.
constexpr std::chrono::milliseconds kPipeOpenPoll{10};
// genisoimage -print-size reads the folder's directories, not its data.
constexpr std::chrono::seconds kPrintSizeTimeLimit{120};

// Whole seconds at the 1x rate, rounded down plus one, then the margin added. Zero bytes still
// allow 1 s plus the margin, and bytes equal to ten times the rate allow 11 s plus the margin.
std::chrono::milliseconds WriteTimeLimit(std::uint64_t bytes, std::chrono::milliseconds margin) {
    return std::chrono::seconds(bytes / kDvdOneXBytesPerSecond + 1) + margin;
}

// The Debian package that holds each program this engine runs, for the message when one is
// missing.
std::string PackageOf(const std::string& tool) {
    // Any other program name is returned as it stands.
    if (tool == "dvd+rw-mediainfo") return "dvd+rw-tools";
    if (tool == "growisofs" || tool == "dvd+rw-format") return "growisofs";
    return tool; // genisoimage, eject
}

// Fills status, code and text together and returns the code, so callers can write `return
// Fail(...)`.
std::uint32_t Fail(DvdCallContext& ctx, std::uint32_t code, std::int32_t status,
                   const std::string& text) {
    ctx.status = status;
    ctx.exception.code = code;
    support::CopyCutToField(ctx.text, sizeof ctx.text, text);
    return code;
}

// One per successful Create, owned by devices_ and destroyed by ReleaseDevice.
struct Device {
    DvdDriveInfo drive;
    bool recorder = false;
    WriteOptions options; // the engine's at Create
    DvdProgressFn progress = nullptr;
    void* progressContext = nullptr;
    std::optional<DvdMediaInfo> media; // read once per device object, again after erase/write
    int mediaStatus = 0;               // dvd+rw-mediainfo's exit status
    std::uint32_t readSpeed = kDvdMaxSpeed, writeSpeed = kDvdMaxSpeed;

    ToolRunner tools; // Abort reaches its programs from another thread
    // Declared after `tools`, so the runner exists when this initializer asks it for a ticket.
    // Every Run of the device passes this ticket.
    const std::uint64_t ticket = tools.Ticket();

    // Does nothing when Create was given no callback.
    void Report(int event, std::uint64_t total, std::uint64_t done) const {
        if (progress) progress(event, progressContext, total, done);
    }
};

struct Node {
    bool directory = false;
    std::string name; // directory name, or the file's real path
    int id = 0;
    Node* parent = nullptr;
    // Taken from nodeCount_, which only grows, so sorting by it restores the order of the Add
    // calls.
    std::uint64_t order = 0; // nodes are kept in the order they were added
};

struct UdfTree {
    std::string label;       // the UDF volume name: as typed, cut to what it may hold
    std::string isoVolumeId; // the ISO 9660 one, in d-characters
    std::string folder;      // the DVD folder holding VIDEO_TS
    std::vector<std::string> files;
};

// Output of one tool run: the error lines, and the last lines for when there are none.
struct ToolRun {
    // Stays -1 until Run copies the runner's result.
    int status = -1;
    bool aborted = false;
    bool timedOut = false;
    std::chrono::milliseconds limit{};
    std::vector<std::string> errors;
    std::vector<std::string> tail;
    std::string startError;

    // Empty lines are dropped. Error lines are kept up to kErrorLinesKept, while `tail` holds the
    // last two lines of any kind.
    void Note(const std::string& line, bool error) {
        if (line.empty()) return;
        if (error && errors.size() < kErrorLinesKept) errors.push_back(line);
        tail.push_back(line);
        if (tail.size() > 2) tail.erase(tail.begin());
    }
    // The error lines, else the last two lines, are joined by newlines. A start error replaces
    // either, and with nothing at all the exit status is named. Example: no errors and tail {"a",
    // "b"} give "a\nb".
    std::string Text(const std::string& tool) const {
        std::string text;
        for (const std::string& e : errors.empty() ? tail : errors)
            text += (text.empty() ? "" : "\n") + e;
        if (!startError.empty()) text = startError;
        if (text.empty()) text = tool + " ended with status " + std::to_string(status);
        return text;
    }
};

// The end of a tool run as an exception code: 0, kDvdAbortException, or the failure in ctx.
std::uint32_t Outcome(DvdCallContext& ctx, const ToolRun& run, const std::string& tool) {
    // Abort is checked first, so a stopped program's exit status is not reported as a failure. The
    // context is left untouched in that case, and Media copies the abort code in itself.
    if (run.aborted) return kDvdAbortException;
    if (!run.startError.empty())
        return Fail(ctx, kSystemDvdToolMissing, -1,
                    tool + " cannot be run (is the Debian package " + PackageOf(tool) +
                        " installed?): " + run.startError);
    if (run.timedOut)
        return Fail(ctx, kSystemDvdTimedOut, -1,
                    tool + " did not end within its time limit (" +
                        std::to_string(std::chrono::ceil<std::chrono::seconds>(run.limit).count()) +
                        " s) and was stopped");
    // Exit status 0 is not enough: any kept error line also fails the call, which Erase relies on.
    if (run.status != 0 || !run.errors.empty())
        return Fail(ctx, kSystemDvdToolFailed, run.status, run.Text(tool));
    return 0;
}

class SystemDvdEngine : public DvdEngine {
  public:
    // Options are copied once and never change. Start and shut down have nothing to do, because
    // each call runs its programs itself.
    explicit SystemDvdEngine(const SystemDvdEngineOptions& options) : options_(options) {}
    std::uint32_t UpStart() override { return 0; }
    void ShutDown() override {}
    std::uint32_t FindDevice(int, int, DvdFindDeviceFn fn, void* context) override;
    void ReleaseDevice(DvdDevice** device) override;
    std::uint32_t GetDeviceNameByDeviceAddress(const DvdDeviceAddress& address, char* name,
                                               std::size_t size) override;
    std::uint32_t Create(DvdDevice** device, DvdCallContext& ctx, DvdProgressFn fn, void* fnContext,
                         const DvdDeviceAddress& address, int) override;
    std::uint32_t GetDeviceInformation(DvdDevice* device, DvdCallContext& ctx,
                                       DvdIdentity& identity) override;

    // Ten flags: writes CD-R, writes CD-RW, reads DVD, writes DVD-R, writes DVD-RAM, reads
    // multisession, opens the tray, closes it, locks it, changes speed.
    std::uint32_t GetCapabilities(DvdDevice* device, DvdCallContext& ctx,
                                  std::int32_t (&flags)[10]) override;

    // Six flags: reads DVD, writes DVD-RAM, writes DVD (DVD-R), writes CD-R, writes CD-RW,
    // reads multisession.
    std::uint32_t GetExCapabilities(DvdDevice* device, DvdCallContext& ctx,
                                    std::int32_t (&flags)[6]) override;
    std::uint32_t TestUnitReady(DvdDevice* device, DvdCallContext& ctx) override;
    std::uint32_t GetBUP(DvdDevice* device, DvdCallContext& ctx, std::int32_t& enabled,
                         std::int32_t& supported) override;
    std::uint32_t SetBUP(DvdDevice* device, DvdCallContext& ctx, std::int32_t) override;

    // The first four write speeds the disc allows, in KB/s (0 where none is known).
    std::uint32_t GetSpeeds(DvdDevice* device, DvdCallContext& ctx,
                            std::int32_t (&speeds)[4]) override;

    // growisofs picks the fastest speed the disc allows, which is what 0xFFFF asks for.
    std::uint32_t SetSpeeds(DvdDevice* device, DvdCallContext& ctx, std::uint32_t read,
                            std::uint32_t write) override;
    std::uint32_t PrepareWrite(DvdDevice* device, DvdCallContext& ctx) override;
    std::uint32_t TrackAtOnceFromTree(DvdDevice* device, DvdCallContext& ctx, DvdUdfTree* tree, int,
                                      int, int, int, int) override;
    std::uint32_t FinishWrite(DvdDevice* device, DvdCallContext& ctx) override;

    // Best effort: without an eject program, or for the recorder, there is nothing to do.
    std::uint32_t Eject(DvdDevice* device, DvdCallContext& ctx) override;
    std::uint32_t Erase(DvdDevice* device, DvdCallContext& ctx, int) override;
    std::uint32_t GetTrackInformation(DvdDevice* device, DvdCallContext& ctx, int,
                                      DvdTrackInformation& info) override;
    std::uint32_t GetDiscInformation(DvdDevice* device, DvdCallContext& ctx,
                                     DvdDiscInformation& info) override;
    std::uint32_t ProbeSupportedWriteModes(DvdDevice* device, DvdCallContext& ctx,
                                           std::int32_t (&modes)[4]) override;
    std::int32_t GetDiscType(DvdDevice* device) override;
    std::uint32_t Abort(DvdDevice* device) override;
    std::uint32_t BuildUdf(DvdTreeNode* root, DvdTreeNode* videoTs, DvdTreeNode* audioTs,
                           const char* label, DvdUdfTree** tree, DvdCallContext& ctx) override;
    void ReleaseUdf(DvdUdfTree* tree) override;
    std::uint32_t AddFileNode(const char* path, int id, DvdTreeNode* parent,
                              DvdTreeNode** node) override;
    std::uint32_t AddDirectoryNode(const char* name, int id, DvdTreeNode* parent,
                                   DvdTreeNode** node) override;
    void ReleaseNodes(DvdTreeNode** nodes, int count) override;

    void SetWriteOptions(const WriteOptions& options) override;
    std::vector<int> WriteSpeeds(DvdDevice* device, DvdCallContext& ctx) override;
    void SetLogCallback(DvdLogFn fn, void* context) override;

  private:
    using LineHandler = std::function<void(ToolRun&, const std::string&)>;
    // The folder from the options, or the default one when it is empty.
    std::string DiscsFolder() const;
    // Names one disc in one drive, for erased_.
    static std::string ErasedKey(const DvdDriveInfo& drive, const DvdMediaInfo& media);
    // Fills the drive and whether the address is the recorder; false when no drive has this
    // address even after a fresh discovery.
    bool Lookup(const DvdDeviceAddress& address, DvdDriveInfo& drive, bool& recorder);
    // Takes lock_ for the lookup. On a miss it fills the context and returns null.
    Device* Find(DvdDevice* device, DvdCallContext& ctx);
    // The caller must hold lock_.
    Node* NodeOf(DvdTreeNode* node);
    // Creates a node under lock_; an unknown parent gives kSystemDvdBadTree.
    std::uint32_t AddNode(bool directory, const std::string& name, int id, DvdTreeNode* parent,
                          DvdTreeNode** node);

    // Runs the tool so that Abort can stop it; a run aborted before it started never starts.
    // Its warning and error lines go to the log as they come; past `limit` it is stopped.
    ToolRun Run(Device& d, const std::vector<std::string>& argv, const LineHandler& onLine,
                std::chrono::milliseconds limit, int stdoutFd = -1);
    // Runs growisofs on the named pipe `fifo` while genisoimage makes the image into it, with
    // the ISO 9660 volume name set on the way. The run that failed comes back, growisofs's
    // first, with its program in `tool`; else growisofs's.
    ToolRun WriteThroughPipe(Device& d, const std::vector<std::string>& growisofs,
                             const std::vector<std::string>& genisoimage, const std::string& fifo,
                             const std::string& volumeId, const LineHandler& onLine,
                             std::chrono::milliseconds limit, std::string& tool);
    // Sends one line to the log callback, if one is set.
    void Log(const std::string& line);
    // The blocks of 2048 bytes genisoimage makes of the folder with these options.
    std::uint32_t ImageBlocks(Device& d, DvdCallContext& ctx,
                              const std::vector<std::string>& isoOptions, std::uint64_t& blocks);

    // Reads the disc once per device object; false with the context filled when it cannot.
    bool Media(Device& d, DvdCallContext& ctx);

    // The int32 at byte 16 of the track information: 0 on a blank disc, else the recorded size.
    std::int32_t RecordedValue(const Device& d);
    // Writes the tree to the drive's disc through growisofs.
    std::uint32_t BurnDisc(Device& d, DvdCallContext& ctx, const UdfTree& tree);
    // Makes an image file for the recorder address.
    std::uint32_t RecordImage(Device& d, DvdCallContext& ctx, const UdfTree& tree);

    const SystemDvdEngineOptions options_;
    // Guards the maps, drives_, erased_, writeOptions_, nodeCount_ and the log callback. It is not
    // held while programs run, except around Abort's call into the runner.
    std::mutex lock_;
    // Replaced by FindDevice and by Lookup when an address is not found.
    std::vector<DvdDriveInfo> drives_;
    std::map<Device*, std::unique_ptr<Device>> devices_;
    std::map<Node*, std::unique_ptr<Node>> nodes_;
    std::map<UdfTree*, std::unique_ptr<UdfTree>> trees_;
    std::uint64_t nodeCount_ = 0;
    // Keys from ErasedKey. BurnDisc drops every key of its drive after a real write.
    std::set<std::string> erased_; // overwritable discs the user let us write over
    // Each Device copies this at Create, so a later SetWriteOptions affects only devices created
    // after it.
    WriteOptions writeOptions_;
    DvdLogFn logFn_ = nullptr;
    void* logContext_ = nullptr;
};

// Takes effect for devices created afterwards.
void SystemDvdEngine::SetWriteOptions(const WriteOptions& options) {
    std::lock_guard<std::mutex> guard(lock_);
    writeOptions_ = options;
}

// Replaces the callback; a null fn stops logging.
void SystemDvdEngine::SetLogCallback(DvdLogFn fn, void* context) {
    std::lock_guard<std::mutex> guard(lock_);
    logFn_ = fn;
    logContext_ = context;
}

// The callback and context are copied under the lock and the call is made without it, so the
// callback may call engine methods that take lock_.
void SystemDvdEngine::Log(const std::string& line) {
    DvdLogFn fn = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        fn = logFn_;
        context = logContext_;
    }
    if (fn) fn(line.c_str(), context);
}

// Empty for the recorder or a disc that cannot be read. Each speed in KB/s becomes its rounded
// x-factor: half the 1x rate is added before the integer division, so the result is rounded to the
// nearest whole factor rather than truncated.
std::vector<int> SystemDvdEngine::WriteSpeeds(DvdDevice* device, DvdCallContext& ctx) {
    Device* d = Find(device, ctx);
    if (!d || d->recorder || !Media(*d, ctx)) return {};
    std::set<int> factors;
    for (std::int32_t kbs : d->media->writeSpeeds) {
        // "8.0x1385=11080KB/s": the x-factor is the rate over 1x, rounded.
        int x = static_cast<int>((static_cast<std::int64_t>(kbs) * 1000 +
                                  static_cast<std::int64_t>(kDvdOneXBytesPerSecond) / 2) /
                                 static_cast<std::int64_t>(kDvdOneXBytesPerSecond));
        // The set drops zero factors and duplicates and returns the rest in ascending order.
        if (x > 0) factors.insert(x);
    }
    return {factors.begin(), factors.end()};
}

// kind and flags are ignored. Drives are rediscovered on every call, and the recorder address is
// always reported last, so there is at least one device even with no drive.
std::uint32_t SystemDvdEngine::FindDevice(int, int, DvdFindDeviceFn fn, void* context) {
    std::vector<DvdDeviceAddress> found;
    {
        std::lock_guard<std::mutex> guard(lock_);
        drives_ = DiscoverDvdDrives(options_.paths);
        for (const DvdDriveInfo& d : drives_)
            found.push_back(d.address);
    }
    found.push_back(kDvdRecorderAddress);
    // The callback runs without lock_, after the list is complete.
    if (fn)
        for (const DvdDeviceAddress& a : found)
            fn(kDvdDeviceFoundEvent, a, context);
    return 0;
}

// The Device and its ToolRunner are destroyed under lock_, so Abort, which uses the runner under
// the same lock, cannot meet a half-destroyed device.
void SystemDvdEngine::ReleaseDevice(DvdDevice** device) {
    if (!device || !*device) return;
    std::lock_guard<std::mutex> guard(lock_);
    devices_.erase(reinterpret_cast<Device*>(*device));
    *device = nullptr;
}

std::uint32_t SystemDvdEngine::GetDeviceNameByDeviceAddress(const DvdDeviceAddress& address,
                                                            char* name, std::size_t size) {
    DvdDriveInfo drive;
    bool recorder = false;
    // Lookup may rediscover the drives to find an address that has appeared since FindDevice.
    if (!Lookup(address, drive, recorder)) return kSystemDvdNoSuchDevice;
    // Names read "\\.\" and the drive; the burner shows what follows the prefix.
    support::CopyCutToField(name, size, "\\\\.\\" + (recorder ? DiscsFolder() : drive.devicePath));
    return 0;
}

// The flags argument is ignored. Lookup runs before lock_ is taken here, because it takes lock_
// itself.
std::uint32_t SystemDvdEngine::Create(DvdDevice** device, DvdCallContext& ctx, DvdProgressFn fn,
                                      void* fnContext, const DvdDeviceAddress& address, int) {
    auto d = std::make_unique<Device>();
    if (!Lookup(address, d->drive, d->recorder)) {
        char text[80];
        std::snprintf(text, sizeof text, "no drive at address %u:%u:%u:%u", address.port,
                      address.bus, address.targetId, address.lun);
        // Status 2 and a message naming the address, with nothing kept.
        return Fail(ctx, kSystemDvdNoSuchDevice, 2, text);
    }
    d->progress = fn;
    d->progressContext = fnContext;
    std::lock_guard<std::mutex> guard(lock_);
    // The write options are copied into the device under lock_, so a SetWriteOptions afterwards
    // does not change this device.
    d->options = writeOptions_;
    *device = reinterpret_cast<DvdDevice*>(d.get());
    Device* key = d.get();
    devices_[key] = std::move(d);
    return 0;
}

std::uint32_t SystemDvdEngine::GetDeviceInformation(DvdDevice* device, DvdCallContext& ctx,
                                                    DvdIdentity& identity) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    // Cleared first so that fields the copies do not fill stay zero.
    identity = DvdIdentity();
    support::CopyCutToField(identity.vendor, sizeof identity.vendor,
                            d->recorder ? kDvdRecorderVendor : d->drive.vendor);
    support::CopyCutToField(identity.product, sizeof identity.product,
                            d->recorder ? kDvdRecorderProduct : d->drive.model);
    support::CopyCutToField(identity.revision, sizeof identity.revision,
                            d->recorder ? "1.0" : d->drive.revision);
    return 0;
}

std::uint32_t SystemDvdEngine::GetCapabilities(DvdDevice* device, DvdCallContext& ctx,
                                               std::int32_t (&flags)[10]) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    const DvdDriveInfo& i = d->drive;
    const bool r = d->recorder;
    // The recorder claims DVD reading, DVD-R writing and multisession reading and nothing else; a
    // drive reports what discovery found.
    const bool values[10] = {!r && i.canWriteCdR,    !r && i.canWriteCdRw,
                             r || i.canReadDvd,      r || i.canWriteDvdR,
                             !r && i.canWriteDvdRam, r || i.canReadMultisession,
                             !r && i.canOpenTray,    !r && i.canCloseTray,
                             !r && i.canLockTray,    !r && i.canChangeSpeed};
    for (int k = 0; k < 10; ++k)
        flags[k] = values[k] ? 1 : 0;
    return 0;
}

std::uint32_t SystemDvdEngine::GetExCapabilities(DvdDevice* device, DvdCallContext& ctx,
                                                 std::int32_t (&flags)[6]) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    const DvdDriveInfo& i = d->drive;
    const bool r = d->recorder;
    // The same facts as GetCapabilities, in this interface's order of six.
    const bool values[6] = {r || i.canReadDvd,    !r && i.canWriteDvdRam,
                            r || i.canWriteDvdR,  !r && i.canWriteCdR,
                            !r && i.canWriteCdRw, r || i.canReadMultisession};
    for (int k = 0; k < 6; ++k)
        flags[k] = values[k] ? 1 : 0;
    return 0;
}

// The recorder is always ready. For a drive the cached reading is dropped and the disc read again,
// so a disc inserted or removed since the last call is seen.
std::uint32_t SystemDvdEngine::TestUnitReady(DvdDevice* device, DvdCallContext& ctx) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    if (d->recorder) return 0;
    d->media.reset(); // a new look at the drive: the disc may have changed
    // Media has already put the failure into the context, and its code is returned.
    return Media(*d, ctx) ? 0 : ctx.exception.code;
}

std::uint32_t SystemDvdEngine::GetBUP(DvdDevice* device, DvdCallContext& ctx, std::int32_t& enabled,
                                      std::int32_t& supported) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    // Drives keep their own underrun protection on; a file has no buffer to run dry.
    enabled = d->recorder ? 0 : 1;
    supported = d->recorder ? 0 : 1;
    return 0;
}

// The value is ignored; only the handle is checked.
std::uint32_t SystemDvdEngine::SetBUP(DvdDevice* device, DvdCallContext& ctx, std::int32_t) {
    return Find(device, ctx) ? 0 : kSystemDvdNoSuchDevice;
}

std::uint32_t SystemDvdEngine::GetSpeeds(DvdDevice* device, DvdCallContext& ctx,
                                         std::int32_t (&speeds)[4]) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    // The disc is not read here: until another call has filled the cache, all four stay 0, as they
    // do for the recorder and for fewer than four known speeds.
    for (std::int32_t& s : speeds)
        s = 0;
    if (d->recorder || !d->media) return 0;
    for (std::size_t k = 0; k < 4 && k < d->media->writeSpeeds.size(); ++k)
        speeds[k] = d->media->writeSpeeds[k];
    return 0;
}

// Both values are only stored on the device.
std::uint32_t SystemDvdEngine::SetSpeeds(DvdDevice* device, DvdCallContext& ctx, std::uint32_t read,
                                         std::uint32_t write) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    d->readSpeed = read;
    d->writeSpeed = write;
    return 0;
}

// Nothing is prepared; only the handle is checked.
std::uint32_t SystemDvdEngine::PrepareWrite(DvdDevice* device, DvdCallContext& ctx) {
    return Find(device, ctx) ? 0 : kSystemDvdNoSuchDevice;
}

std::uint32_t SystemDvdEngine::TrackAtOnceFromTree(DvdDevice* device, DvdCallContext& ctx,
                                                   DvdUdfTree* tree, int, int, int, int, int) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    // The tree is copied under lock_, so the write runs without the lock and a ReleaseUdf during
    // it does not touch what is being written.
    UdfTree copy;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = trees_.find(reinterpret_cast<UdfTree*>(tree));
        if (it == trees_.end())
            return Fail(ctx, kSystemDvdBadTree, 2, "no UDF file system to write");
        copy = *it->second;
    }
    // The five integers are ignored; the recorder makes an image file, and a drive burns its disc.
    return d->recorder ? RecordImage(*d, ctx, copy) : BurnDisc(*d, ctx, copy);
}

// Nothing is left to finish after TrackAtOnceFromTree; only the handle is checked.
std::uint32_t SystemDvdEngine::FinishWrite(DvdDevice* device, DvdCallContext& ctx) {
    return Find(device, ctx) ? 0 : kSystemDvdNoSuchDevice;
}

std::uint32_t SystemDvdEngine::Eject(DvdDevice* device, DvdCallContext& ctx) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    // When no eject program is found, success is returned without doing anything.
    if (d->recorder || FindTool("eject").empty()) return 0;
    ToolRun run = Run(
        *d, {"eject", d->drive.devicePath},
        [](ToolRun& r, const std::string& l) { r.Note(l, true); }, kEjectTimeLimit);
    // The cached reading is dropped whatever happened, since the tray may have opened.
    d->media.reset();
    // Every line eject prints is noted as an error, so a clean exit is accepted here before
    // Outcome, which would fail on any printed line.
    if (run.status == 0 && !run.timedOut && !run.aborted) return 0;
    return Outcome(ctx, run, "eject");
}

// The mode argument is ignored. A disc that cannot be read returns the code Media put into the
// context.
std::uint32_t SystemDvdEngine::Erase(DvdDevice* device, DvdCallContext& ctx, int) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    if (d->recorder) return 0; // always blank
    if (!Media(*d, ctx)) return ctx.exception.code;
    const DvdMediaInfo media = *d->media;
    // A non-DVD disc is refused here with status 2.
    if (media.state != DvdMediaInfo::State::kMedium)
        return Fail(ctx, kSystemDvdToolFailed, 2, "the disc is not a rewritable DVD");
    DvdProfileFacts facts = FactsOfProfile(media.profile);
    // Returns before the overwritable branch as well, so a simulation leaves erased_ unchanged.
    if (d->options.simulate) {
        // A simulation records nothing, and erasing would destroy what the disc holds.
        Log("Simulation: the disc was not erased.");
        return 0;
    }
    if (facts.overwritable) {
        // DVD+RW and DVD-RAM have no blank state (dvd+rw-format refuses -blank on them) and
        // growisofs writes over them from the start; the user has agreed, so the disc counts
        // as blank until it is written or taken out.
        std::lock_guard<std::mutex> guard(lock_);
        // The key names both the drive and the disc, so another disc in the same drive is not
        // covered. RecordedValue and BurnDisc read this entry.
        erased_.insert(ErasedKey(d->drive, media));
        return 0;
    }
    // With -gui the progress comes as one "* blanking N.N%" line per step; without it the
    // percentage is rewritten in place with backspaces and would arrive only at the end.
    ToolRun run = Run(
        *d, {"dvd+rw-format", "-gui", "-blank", d->drive.devicePath},
        [d](ToolRun& r, const std::string& line) {
            std::uint32_t tenths = 0;
            if (ParseFormatProgress(line, tenths))
                d->Report(kDvdWrittenEvent, kUnitsPerFormatPercent, tenths);
            r.Note(line, IsErrorLine(line) || line.find("illegal") != std::string::npos);
        },
        options_.eraseTimeLimit);
    // The disc is read again on the next call, after a successful or failed blanking.
    d->media.reset();
    // dvd+rw-format exits 0 whatever happened: its error lines tell a failure.
    return Outcome(ctx, run, "dvd+rw-format");
}

// The track number is ignored. The structure is zeroed first, so the recorder reports value16 as
// 0, which reads as blank.
std::uint32_t SystemDvdEngine::GetTrackInformation(DvdDevice* device, DvdCallContext& ctx, int,
                                                   DvdTrackInformation& info) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    std::memset(&info, 0, sizeof info);
    if (d->recorder) return 0;
    if (!Media(*d, ctx)) return ctx.exception.code;
    info.value16 = RecordedValue(*d);
    return 0;
}

std::uint32_t SystemDvdEngine::GetDiscInformation(DvdDevice* device, DvdCallContext& ctx,
                                                  DvdDiscInformation& info) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    std::memset(&info, 0, sizeof info);
    if (d->recorder) return 0;
    if (!Media(*d, ctx)) return ctx.exception.code;
    // Set only for a DVD whose profile is erasable; a non-DVD disc and the recorder report 0.
    info.erasable = d->media->state == DvdMediaInfo::State::kMedium &&
                            FactsOfProfile(d->media->profile).erasable
                        ? 1
                        : 0;
    return 0;
}

std::uint32_t SystemDvdEngine::ProbeSupportedWriteModes(DvdDevice* device, DvdCallContext& ctx,
                                                        std::int32_t (&modes)[4]) {
    Device* d = Find(device, ctx);
    if (!d) return kSystemDvdNoSuchDevice;
    modes[0] = 1; // track at once: growisofs' incremental write, or the image file
    // Only a drive reports disc at once, which BurnDisc uses through -dvd-compat.
    modes[1] = d->recorder ? 0 : 1; // disc at once (-dvd-compat)
    modes[2] = modes[3] = 0;
    return 0;
}

// Any failure, including an unknown handle or an unreadable disc, becomes kDiscTypeNone because
// the local context is discarded. The recorder always reports DVD+R, and a disc that is not a DVD
// reports CD-ROM.
std::int32_t SystemDvdEngine::GetDiscType(DvdDevice* device) {
    DvdCallContext ctx;
    Device* d = Find(device, ctx);
    if (!d) return kDiscTypeNone;
    if (d->recorder) return kDiscTypeDvdPlusR;
    if (!Media(*d, ctx)) return kDiscTypeNone;
    if (d->media->state == DvdMediaInfo::State::kNotDvd) return kDiscTypeCdRom;
    return FactsOfProfile(d->media->profile).typeCode;
}

// Returns 0 whether or not a program was running on the device.
std::uint32_t SystemDvdEngine::Abort(DvdDevice* device) {
    Device* d = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = devices_.find(reinterpret_cast<Device*>(device));
        if (it == devices_.end()) return kSystemDvdNoSuchDevice;
        d = it->second.get();
        // The device stays alive while lock_ is held: ReleaseDevice needs it too.
        d->tools.Abort();
    }
    return 0;
}

// The whole call holds lock_, which NodeOf requires. Only videoTs must be a directory; root and
// audioTs need only exist.
std::uint32_t SystemDvdEngine::BuildUdf(DvdTreeNode* root, DvdTreeNode* videoTs,
                                        DvdTreeNode* audioTs, const char* label, DvdUdfTree** tree,
                                        DvdCallContext& ctx) {
    std::lock_guard<std::mutex> guard(lock_);
    Node* video = NodeOf(videoTs);
    if (!NodeOf(root) || !video || !NodeOf(audioTs) || !video->directory)
        return Fail(ctx, kSystemDvdBadTree, 2, "the directory nodes are not this engine's");
    auto t = std::make_unique<UdfTree>();
    // The label is cut by CutUtf8 to kMaxVolumeIdBytes, so genisoimage does not refuse it; a null
    // label becomes empty.
    t->label = support::CutUtf8(label ? label : "", kMaxVolumeIdBytes);
    t->isoVolumeId = support::IsoVolumeId(label ? label : "");
    std::vector<const Node*> files;
    // Only files whose parent is videoTs itself count; deeper nodes and files elsewhere are
    // ignored. They are sorted back into the order they were added.
    for (const auto& entry : nodes_)
        if (!entry.second->directory && entry.second->parent == video)
            files.push_back(entry.second.get());
    std::sort(files.begin(), files.end(),
              [](const Node* a, const Node* b) { return a->order < b->order; });
    fs::path folder;
    // Example: files /m/DISC/VIDEO_TS/VIDEO_TS.IFO and /m/DISC/VIDEO_TS/VTS_01_1.VOB give folder
    // /m/DISC/VIDEO_TS. A file from /m/OTHER would fail here.
    for (const Node* node : files) {
        fs::path dir = fs::path(node->name).parent_path();
        if (folder.empty()) folder = dir;
        if (dir != folder)
            return Fail(ctx, kSystemDvdBadTree, 2,
                        "the files of VIDEO_TS lie in more than one folder: " + folder.string() +
                            ", " + dir.string());
        t->files.push_back(node->name);
    }
    if (t->files.empty()) return Fail(ctx, kSystemDvdBadTree, 2, "VIDEO_TS holds no file");
    // The writers take the DVD folder and find VIDEO_TS in it by that name.
    if (folder.filename() != "VIDEO_TS")
        return Fail(ctx, kSystemDvdBadTree, 2,
                    "the DVD-Video files must lie in a folder named VIDEO_TS: " + folder.string());
    // The writers get the folder above VIDEO_TS, /m/DISC in that example.
    t->folder = folder.parent_path().string();
    *tree = reinterpret_cast<DvdUdfTree*>(t.get());
    UdfTree* key = t.get();
    trees_[key] = std::move(t);
    return 0;
}

// Unknown handles are ignored. A write already running keeps its own copy of the tree.
void SystemDvdEngine::ReleaseUdf(DvdUdfTree* tree) {
    std::lock_guard<std::mutex> guard(lock_);
    trees_.erase(reinterpret_cast<UdfTree*>(tree));
}

// The file is opened and closed at once only to prove that it can be read; the node stores the
// path as given.
std::uint32_t SystemDvdEngine::AddFileNode(const char* path, int id, DvdTreeNode* parent,
                                           DvdTreeNode** node) {
    if (!path || !node) return kSystemDvdBadTree;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kSystemDvdBadTree;
    close(fd);
    return AddNode(false, path, id, parent, node);
}

std::uint32_t SystemDvdEngine::AddDirectoryNode(const char* name, int id, DvdTreeNode* parent,
                                                DvdTreeNode** node) {
    // A null name is stored as an empty one.
    if (!node) return kSystemDvdBadTree;
    return AddNode(true, name ? name : "", id, parent, node);
}

// Null entries are skipped and unknown ones ignored; every slot in the caller's array is set to
// null.
void SystemDvdEngine::ReleaseNodes(DvdTreeNode** nodes, int count) {
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < count; ++i) {
        if (nodes[i]) nodes_.erase(reinterpret_cast<Node*>(nodes[i]));
        nodes[i] = nullptr;
    }
}

std::string SystemDvdEngine::DiscsFolder() const {
    return options_.discsFolder.empty() ? DvdDiscsFolder() : options_.discsFolder;
}

std::string SystemDvdEngine::ErasedKey(const DvdDriveInfo& drive, const DvdMediaInfo& media) {
    // The newline separates the device path from the disc's id, so BurnDisc can drop every key of
    // one drive by the prefix "path\n".
    return drive.devicePath + "\n" + media.mediaId;
}

bool SystemDvdEngine::Lookup(const DvdDeviceAddress& address, DvdDriveInfo& drive, bool& recorder) {
    // The recorder address needs no discovery; its drive information stays empty.
    if (address == kDvdRecorderAddress) {
        recorder = true;
        drive = DvdDriveInfo();
        return true;
    }
    recorder = false;
    std::lock_guard<std::mutex> guard(lock_);
    // The first pass uses the drives already known. A miss triggers one rediscovery, under lock_,
    // before the second and last pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (const DvdDriveInfo& d : drives_) {
            if (d.address == address) {
                drive = d;
                return true;
            }
        }
        if (pass == 0) drives_ = DiscoverDvdDrives(options_.paths); // a drive plugged in
    }
    return false;
}

// The pointer is used after lock_ is released; it stays valid until ReleaseDevice for this handle.
Device* SystemDvdEngine::Find(DvdDevice* device, DvdCallContext& ctx) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = devices_.find(reinterpret_cast<Device*>(device));
    if (it != devices_.end()) return it->second.get();
    Fail(ctx, kSystemDvdNoSuchDevice, 2, "no such device object");
    return nullptr;
}

Node* SystemDvdEngine::NodeOf(DvdTreeNode* node) {
    auto it = nodes_.find(reinterpret_cast<Node*>(node));
    return it == nodes_.end() ? nullptr : it->second.get();
}

// A null parent makes a root node. The order counter is increased before use, so the first node
// gets 1.
std::uint32_t SystemDvdEngine::AddNode(bool directory, const std::string& name, int id,
                                       DvdTreeNode* parent, DvdTreeNode** node) {
    std::lock_guard<std::mutex> guard(lock_);
    Node* p = nullptr;
    if (parent && !(p = NodeOf(parent))) return kSystemDvdBadTree;
    auto n = std::make_unique<Node>();
    n->directory = directory;
    n->name = name;
    n->id = id;
    n->parent = p;
    n->order = ++nodeCount_;
    *node = reinterpret_cast<DvdTreeNode*>(n.get());
    Node* key = n.get();
    nodes_[key] = std::move(n);
    return 0;
}

// Each output line is logged first when it is an error or warning line, prefixed with the program
// name, and then handed to onLine with this run. stdoutFd is passed to the runner;
// WriteThroughPipe uses it to send genisoimage's image into its pipe.
ToolRun SystemDvdEngine::Run(Device& d, const std::vector<std::string>& argv,
                             const LineHandler& onLine, std::chrono::milliseconds limit,
                             int stdoutFd) {
    ToolRun run;
    run.limit = limit;
    ToolRunner::Result result = d.tools.Run(
        argv,
        [&](const std::string& line) {
            if (IsErrorLine(line) || IsWarningLine(line)) Log(argv[0] + ": " + line);
            onLine(run, line);
        },
        d.ticket, {}, limit, stdoutFd);
    run.status = result.status;
    run.aborted = result.aborted;
    run.timedOut = result.timedOut;
    run.startError = result.error;
    return run;
}

// Three parts run at once. A copier thread opens the named pipe and streams the image from the
// anonymous pipe into it, setting the volume id. A burner thread runs growisofs, which reads the
// named pipe. The calling thread runs genisoimage with the anonymous pipe's write end as its
// output.
ToolRun SystemDvdEngine::WriteThroughPipe(Device& d, const std::vector<std::string>& growisofs,
                                          const std::vector<std::string>& genisoimage,
                                          const std::string& fifo, const std::string& volumeId,
                                          const LineHandler& onLine,
                                          std::chrono::milliseconds limit, std::string& tool) {
    tool = growisofs[0];
    ToolRun burn, make;
    int image[2];
    // Both ends are close-on-exec, so no other program started here keeps the pipe open.
    if (pipe2(image, O_CLOEXEC) != 0) {
        burn.startError = std::string("pipe: ") + std::strerror(errno);
        return burn;
    }
    std::atomic<bool> burnEnded{false};
    std::string streamError;
    platform::Worker burner, copier;
    // The lambdas capture locals by reference; both workers are waited for before this function
    // returns.
    const platform::WorkerResult copying = copier.Post([&] {
        // A reader that is gone must end the copy with an error, not the whole program.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        // Only this thread blocks SIGPIPE, so a write to a named pipe whose reader is gone fails
        // with EPIPE inside CopyImageSettingVolumeId.
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        // The pipe opens once growisofs opens it to read; it may fail before it does.
        int out = -1;
        // A non-blocking open for writing fails with ENXIO until growisofs opens the pipe to read,
        // so the copier polls every kPipeOpenPoll instead of blocking for good.
        while ((out = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
            if (errno != ENXIO && errno != EINTR) {
                streamError = "Cannot open " + fifo + ": " + std::strerror(errno);
                break;
            }
            // growisofs has ended without opening the pipe, so no reader will come.
            if (burnEnded) {
                streamError = "growisofs did not read the image";
                break;
            }
            std::this_thread::sleep_for(kPipeOpenPoll);
        }
        if (out >= 0) {
            // Blocking is restored so the copy waits for growisofs to read rather than failing on
            // a full pipe.
            fcntl(out, F_SETFL, fcntl(out, F_GETFL) & ~O_NONBLOCK);
            CopyImageSettingVolumeId(image[0], out, volumeId, streamError);
            close(out);
        }
        close(image[0]); // genisoimage, still writing, ends on the broken pipe
    });
    // Without a copier nobody reads the anonymous pipe, so both ends are closed and growisofs is
    // never started.
    if (copying != platform::WorkerResult::kPosted) {
        close(image[0]);
        close(image[1]);
        burn.startError = "no thread to pass the image on";
        return burn;
    }
    if (burner.Post([&] {
            burn = Run(d, growisofs, onLine, limit);
            burnEnded = true;
        }) != platform::WorkerResult::kPosted) {
        // Setting the flag makes a copier still polling give up, so WaitIdle returns.
        burnEnded = true;
        close(image[1]);
        copier.WaitIdle();
        burn.startError = "no thread to run growisofs";
        return burn;
    }
    // genisoimage runs on this thread; only its lines that start with "genisoimage:" count as
    // errors.
    make = Run(
        d, genisoimage,
        [](ToolRun& r, const std::string& line) {
            r.Note(line, line.rfind("genisoimage:", 0) == 0);
        },
        limit, image[1]);
    // Both workers must be idle before burn, make and streamError, which they write, are read.
    copier.WaitIdle();
    burner.WaitIdle();
    // growisofs's failure is reported first, since it is the one that touched the disc.
    if (burn.aborted || burn.timedOut || !burn.startError.empty() || burn.status != 0 ||
        !burn.errors.empty())
        return burn;
    // growisofs took what came; what made it must have ended well too.
    if (make.aborted || make.timedOut || !make.startError.empty() || make.status != 0 ||
        !make.errors.empty()) {
        tool = genisoimage[0];
        return make;
    }
    // A copy failure is reported only when both programs succeeded, as a growisofs failure with
    // status 2.
    if (!streamError.empty()) {
        burn.status = 2;
        burn.errors.push_back(streamError);
    }
    return burn;
}

// Runs genisoimage -print-size with the same file-system options as the write, so the count
// matches the image that is written.
std::uint32_t SystemDvdEngine::ImageBlocks(Device& d, DvdCallContext& ctx,
                                           const std::vector<std::string>& isoOptions,
                                           std::uint64_t& blocks) {
    std::vector<std::string> argv = {"genisoimage", "-print-size", "-quiet"};
    argv.insert(argv.end(), isoOptions.begin(), isoOptions.end());
    bool found = false;
    ToolRun run = Run(
        d, argv,
        [&](ToolRun& r, const std::string& line) {
            // The count alone on standard output; with -quiet nothing else but errors.
            std::uint64_t value = 0;
            // Example: the line "2295104" sets blocks and found. Any other line is noted, and
            // lines starting "genisoimage:" count as errors.
            auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
            if (ec == std::errc() && end == line.data() + line.size() && !line.empty()) {
                blocks = value;
                found = true;
            } else {
                r.Note(line, line.rfind("genisoimage:", 0) == 0);
            }
        },
        kPrintSizeTimeLimit);
    // The run's own failure is reported before a missing count.
    if (std::uint32_t e = Outcome(ctx, run, "genisoimage")) return e;
    if (!found)
        return Fail(ctx, kSystemDvdToolFailed, run.status,
                    "genisoimage -print-size gave no size: " + run.Text("genisoimage"));
    return 0;
}

// dvd+rw-mediainfo runs only when nothing is cached. A failed reading is cached too, so later
// calls repeat the same failure until something resets the cache.
bool SystemDvdEngine::Media(Device& d, DvdCallContext& ctx) {
    if (!d.media) {
        std::vector<std::string> lines;
        ToolRun run = Run(
            d, {"dvd+rw-mediainfo", d.drive.devicePath},
            [&lines](ToolRun&, const std::string& l) { lines.push_back(l); },
            options_.discInfoTimeLimit);
        // An abort, timeout or failure to start is not cached, so the next call tries again.
        if (run.aborted || run.timedOut || !run.startError.empty()) {
            run.status = 0; // its lines are a disc's information, not its errors
            // Outcome leaves the context untouched on abort, so the code is copied in here;
            // callers return ctx.exception.code.
            if (Outcome(ctx, run, "dvd+rw-mediainfo") == kDvdAbortException)
                ctx.exception.code = kDvdAbortException;
            return false;
        }
        // Nonzero exit statuses are passed to the parser rather than treated as failures.
        d.media = ParseMediaInfo(lines, run.status);
        d.mediaStatus = run.status;
    }
    // A DVD and a disc that is not a DVD both count as read; callers check the state themselves.
    switch (d.media->state) {
    case DvdMediaInfo::State::kMedium:
    case DvdMediaInfo::State::kNotDvd:
        return true;
    case DvdMediaInfo::State::kNoMedium:
        Fail(ctx, kSystemDvdNoMedium, d.mediaStatus, "no media mounted");
        return false;
    case DvdMediaInfo::State::kFailed:
        break;
    }
    // A permission failure gets a message that says what access the user needs.
    if (d.media->errorText.find("Permission denied") != std::string::npos) {
        Fail(ctx, kSystemDvdToolFailed, d.mediaStatus,
             "Cannot open the writer " + d.drive.devicePath +
                 ": permission denied. The user needs read and write access to it; on a "
                 "desktop the logged-in user has it, otherwise add the user to the cdrom "
                 "group.");
        return false;
    }
    Fail(ctx, kSystemDvdToolFailed, d.mediaStatus, d.media->errorText);
    return false;
}

// Requires a filled cache. A disc that is not a DVD reports 1, so it never reads as blank.
std::int32_t SystemDvdEngine::RecordedValue(const Device& d) {
    const DvdMediaInfo& m = *d.media;
    if (m.state != DvdMediaInfo::State::kMedium) return 1;
    if (m.Blank()) return 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // An overwritable disc the user agreed to write over reports blank until a write drops its
        // key.
        if (FactsOfProfile(m.profile).overwritable && erased_.count(ErasedKey(d.drive, m)))
            return 0;
    }
    // The read capacity is clamped to at least 1, so a recorded disc reporting 0 still reads as
    // holding data, and at most INT32_MAX.
    return static_cast<std::int32_t>(
        std::clamp<std::uint64_t>(m.readCapacity, 1, static_cast<std::uint64_t>(INT32_MAX)));
}

std::uint32_t SystemDvdEngine::BurnDisc(Device& d, DvdCallContext& ctx, const UdfTree& tree) {
    // The disc's information is copied, because the cache is reset after the write.
    if (!Media(d, ctx)) return ctx.exception.code;
    const DvdMediaInfo media = *d.media;
    const WriteOptions& options = d.options;
    // Refused before anything runs when the profile allows no test write.
    if (options.simulate && !AllowsTestWrite(media.profile))
        return Fail(ctx, kSystemDvdRefused, 2,
                    "A test write is possible on DVD-R and DVD-RW discs only, not on this " +
                        (media.mediaName.empty() ? std::string("disc") : media.mediaName) +
                        ". Nothing was written.");
    bool overwrite = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Only discs erased through Erase in this engine count as agreed to be written over.
        overwrite = erased_.count(ErasedKey(d.drive, media)) > 0;
    }

    // The same file system options for the size and for the write.
    const std::vector<std::string> iso = {"-dvd-video", "-input-charset", "utf-8",
                                          "-V",         tree.label,       tree.folder};
    // Counts the image's size first so that a disc without room is refused before anything is
    // written.
    std::uint64_t blocks = 0;
    if (std::uint32_t e = ImageBlocks(d, ctx, iso, blocks)) return e;
    // The disc's room is counted as overwritable when the user agreed or the profile is
    // overwritable. A room of 0 means the disc reported no size.
    const std::uint64_t room =
        media.WritableBlocks(overwrite || FactsOfProfile(media.profile).overwritable);
    // A disc whose tracks report no size (some DVD-RAM and BD-RE drives) is left to growisofs,
    // which checks the room itself before it writes.
    if (room > 0 && blocks > room)
        return Fail(ctx, kSystemDvdRefused, 2,
                    "The DVD needs " + std::to_string(blocks) +
                        " blocks of 2048 bytes, but the disc has room for " + std::to_string(room) +
                        ". Nothing was written.");

    // growisofs refuses a mounted disc only at the very end, after the data.
    std::string reason;
    // Unmounting happens before the write, because growisofs would refuse a mounted disc only
    // after sending all the data.
    if (!UnmountDisc(d.drive.devicePath, &reason, options_.mountsFile))
        return Fail(ctx, kSystemDvdRefused, 2,
                    UnmountFailureText(d.drive.devicePath, reason, options_.mountsFile) +
                        " Nothing was written.");

    std::vector<std::string> argv = {"growisofs", "-dvd-compat"};
    // A speed is passed only above kDriveOwnSpeed; otherwise growisofs chooses.
    if (options.speed > kDriveOwnSpeed) argv.push_back("-speed=" + std::to_string(options.speed));
    if (options.simulate) argv.push_back("-use-the-force-luke=dummy");
    // Without a terminal growisofs refuses a disc that holds a file system; the user has
    // agreed to write over this one.
    if (overwrite) argv.push_back("-use-the-force-luke=tty");
    // The time limit counts the blocks actually recorded.
    std::uint64_t recordedBlocks = blocks;
    // Example: a layer break at 1000 blocks records 2000 blocks, so the time limit covers 2000 ×
    // 2048 bytes.
    if (std::uint64_t layerBreak = DoubleLayerBreak(media, blocks)) {
        argv.push_back("-use-the-force-luke=break:" + std::to_string(layerBreak));
        recordedBlocks = 2 * layerBreak;
        Log("The recording fits in the first layer of this double-layer disc: it is padded to "
            "both layers (layer break at " +
            std::to_string(layerBreak) + " blocks), so the write takes longer.");
    } else {
        // A pipe has no size to see; growisofs needs it for a Disc-At-Once recording.
        argv.push_back("-use-the-force-luke=tracksize:" + std::to_string(blocks));
    }
    // genisoimage takes one name for the ISO 9660 and the UDF volume, so growisofs does not
    // run it: the image comes through a named pipe and gets its ISO 9660 name on the way.
    platform::PrivateTempFolder pipeFolder("pellam-dvd");
    const std::string fifo = pipeFolder.Path() + "image.iso";
    // The private folder and the fifo must both exist; errno names the cause.
    if (!pipeFolder.Ok() || mkfifo(fifo.c_str(), 0600) != 0)
        return Fail(ctx, kSystemDvdToolFailed, 2,
                    std::string("Cannot make the pipe for growisofs: ") + std::strerror(errno));
    argv.push_back("-Z");
    // growisofs writes to the drive from the named pipe, given as "device=fifo".
    argv.push_back(d.drive.devicePath + "=" + fifo);
    std::vector<std::string> make = {"genisoimage"};
    make.insert(make.end(), iso.begin(), iso.end());

    ToolRun run;
    std::string tool;
    bool discAtOnce = false;
    // At most two attempts. The second runs only when the first failed, growisofs asked for disc
    // at once and no byte count had arrived.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool counted = false, finalized = false, asksForDao = false;
        run = WriteThroughPipe(
            d, argv, make, fifo, tree.isoVolumeId,
            [&](ToolRun& r, const std::string& line) {
                std::uint64_t done = 0, total = 0;
                std::uint32_t hundredths = 0;
                bool error = IsErrorLine(line);
                r.Note(line, error);
                if (AsksForDiscAtOnce(line)) asksForDao = true;
                // A byte count reports done out of total. Percent lines are used only until the
                // first byte count arrives.
                if (ParseGrowisofsProgress(line, done, total)) {
                    counted = true;
                    d.Report(kDvdWrittenEvent, total, done);
                } else if (!counted && ParsePercentDone(line, hundredths)) {
                    d.Report(kDvdWrittenEvent, kUnitsPerPercentDone, hundredths);
                } else if (!finalized && r.errors.empty() && IsClosingLine(line)) {
                    finalized = true;
                    d.Report(kDvdFinalizeEvent, 0, 0);
                }
            },
            WriteTimeLimit(recordedBlocks * kDvdBlockBytes, options_.writeTimeMargin), tool);
        if (run.status != 0 && !run.aborted && !run.timedOut && asksForDao && !discAtOnce &&
            !counted) {
            // A minimally blanked DVD-RW takes only a Disc-At-Once recording; growisofs
            // names the way: -dvd-compat twice. Nothing was written yet.
            discAtOnce = true;
            Log("growisofs: the disc needs Disc-At-Once; writing again with -dvd-compat "
                "-dvd-compat.");
            // The second -dvd-compat goes right after the program name.
            argv.insert(argv.begin() + 1, "-dvd-compat");
            continue;
        }
        // A successful write that never printed a closing line still reports finalizing.
        if (run.status == 0 && run.errors.empty() && !run.aborted && !run.timedOut && !finalized)
            d.Report(kDvdFinalizeEvent, 0, 0);
        break;
    }
    d.media.reset();
    // After any real write attempt, this drive's agreed discs are dropped, so writing over a disc
    // needs a new Erase. A simulation keeps them.
    if (!options.simulate) {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = erased_.begin(); it != erased_.end();)
            it = it->rfind(d.drive.devicePath + "\n", 0) == 0 ? erased_.erase(it) : ++it;
    }
    // Reports the failing program, which WriteThroughPipe set in `tool`.
    if (std::uint32_t e = Outcome(ctx, run, tool)) return e;
    if (options.verify && !options.simulate) {
        std::string result;
        // Reads back from the drive and compares against the source folder; the result text is
        // logged in either case.
        bool same = VerifyDvdVideoImage(d.drive.devicePath, tree.folder, result);
        Log(result);
        if (!same) return Fail(ctx, kSystemDvdVerifyFailed, 2, result);
    }
    if (options.simulate) Log("Simulation: the test write ended; nothing was written on the disc.");
    return 0;
}

// A simulation writes the whole image to /dev/null. A real run reserves the final path and a
// staging file in the discs folder, with "DVD" when the label is empty.
std::uint32_t SystemDvdEngine::RecordImage(Device& d, DvdCallContext& ctx, const UdfTree& tree) {
    const WriteOptions& options = d.options;
    std::string path, staging, reserveError;
    // A simulation makes the whole image and keeps none of it; the speed means nothing here.
    if (options.simulate) {
        staging = "/dev/null";
    } else if (!ReserveDvdImageFile(DiscsFolder(), tree.label.empty() ? "DVD" : tree.label, path,
                                    staging, reserveError)) {
        return Fail(ctx, kSystemDvdToolFailed, 2, reserveError);
    }
    // -udf is added here, unlike the burn; the same label names both volumes until
    // SetImageVolumeId replaces the ISO 9660 one below.
    const std::vector<std::string> iso = {"-dvd-video", "-udf",     "-input-charset", "utf-8",
                                          "-V",         tree.label, tree.folder};
    // The files' bytes are near enough the image's for its time limit.
    std::uint64_t bytes = 0;
    // Files whose size cannot be read are skipped; the sum serves only for the time limit.
    for (const std::string& file : tree.files) {
        std::error_code ec;
        std::uint64_t size = fs::file_size(file, ec);
        if (!ec) bytes += size;
    }
    std::vector<std::string> argv = {"genisoimage", "-o", staging};
    argv.insert(argv.end(), iso.begin(), iso.end());
    bool finalized = false;
    ToolRun run = Run(
        d, argv,
        [&](ToolRun& r, const std::string& line) {
            std::uint32_t hundredths = 0;
            r.Note(line, line.rfind("genisoimage:", 0) == 0);
            if (ParsePercentDone(line, hundredths)) {
                d.Report(kDvdWrittenEvent, kUnitsPerPercentDone, hundredths);
            } else if (!finalized && r.errors.empty() &&
                       line.find("extents written") != std::string::npos) {
                // The image is complete; what is left is closing the file.
                d.Report(kDvdWrittenEvent, kUnitsPerPercentDone, kUnitsPerPercentDone);
                finalized = true;
                d.Report(kDvdFinalizeEvent, 0, 0);
            }
        },
        WriteTimeLimit(bytes, options_.writeTimeMargin));
    std::uint32_t e = Outcome(ctx, run, "genisoimage");
    std::string error;
    // The ISO 9660 name is written into the staging file after genisoimage ends and before
    // verification.
    if (e == 0 && !options.simulate && !SetImageVolumeId(staging, tree.isoVolumeId, error))
        e = Fail(ctx, kSystemDvdToolFailed, 2, error);
    if (e == 0 && options.verify && !options.simulate) {
        std::string result;
        bool same = VerifyDvdVideoImage(staging, tree.folder, result);
        Log(result);
        if (!same) e = Fail(ctx, kSystemDvdVerifyFailed, 2, result);
    }
    // The staging file becomes the final path only after every check passed.
    if (e == 0 && !options.simulate && !platform::PlaceStagedNew(staging, path))
        e = Fail(ctx, kSystemDvdToolFailed, 2,
                 "Cannot write " + path + ": " + std::strerror(errno));
    // Any failure removes the staging file, so no partial image is left in the discs folder.
    if (e != 0) {
        std::error_code ec;
        if (!options.simulate) fs::remove(staging, ec); // a partial image is no disc
        return e;
    }
    // A run that never printed "extents written" still ends at 100% and finalizing.
    if (!finalized) {
        d.Report(kDvdWrittenEvent, kUnitsPerPercentDone, kUnitsPerPercentDone);
        d.Report(kDvdFinalizeEvent, 0, 0);
    }
    if (options.simulate) Log("Simulation: the image was made and not kept; nothing was written.");
    // On success the path of the new image goes back in the context's text.
    support::CopyCutToField(ctx.text, sizeof ctx.text, path);
    return 0;
}

} // namespace

// Builds the engine with default options.
std::unique_ptr<DvdEngine> MakeSystemDvdEngine() {
    return MakeSystemDvdEngine(SystemDvdEngineOptions());
}

// The engine keeps its own copy of the options.
std::unique_ptr<DvdEngine> MakeSystemDvdEngine(const SystemDvdEngineOptions& options) {
    return std::make_unique<SystemDvdEngine>(options);
}

} // namespace engines
