#include "engines/dvd/fake_dvd_engine.h"

#include "support/fixed_field.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace engines {

// Appends under lock_ and notifies only after the guard's scope ends, so a woken
// TrackAtOnceFromTree can take the lock at once. notify_all also wakes a kAwaitAbort wait, which
// rechecks its own flag and sleeps again.
void FakeDvdEngine::PushWriteStep(const FakeDvdWriteStep& step) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        steps_.push_back(step);
    }
    changed_.notify_all();
}

void FakeDvdEngine::PushProgress(int event, std::uint64_t total, std::uint64_t done) {
    // Only the kind is set by the braces; event, total, done and result keep their defaults until
    // set below.
    FakeDvdWriteStep s{FakeDvdWriteStep::kProgress};
    s.event = event;
    s.total = total;
    s.done = done;
    PushWriteStep(s);
}

// With exception 0 the result keeps the default status and empty text, and TrackAtOnceFromTree
// copies status and text only for a nonzero code, so a successful end leaves the caller's context
// untouched.
void FakeDvdEngine::PushWriteEnd(std::uint32_t exception) {
    FakeDvdWriteStep s{FakeDvdWriteStep::kReturn};
    s.result.exception = exception;
    // A scripted failure reports status 0 and an empty text, which TrackAtOnceFromTree writes over
    // whatever the caller had in the context.
    if (exception != 0) s.result.status = 0;
    PushWriteStep(s);
}

void FakeDvdEngine::PushAwaitAbort() {
    // TrackAtOnceFromTree blocks on this step until Abort is called, then returns
    // kDvdAbortException.
    PushWriteStep({FakeDvdWriteStep::kAwaitAbort});
}

// Returns a copy taken under the lock, so a test thread can read the log while a write runs on
// another thread.
std::vector<std::string> FakeDvdEngine::Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

std::vector<std::string> FakeDvdEngine::FileNodes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fileNodes_;
}

int FakeDvdEngine::Running() const {
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

int FakeDvdEngine::OpenDevices() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(devicesOpen_.size());
}

int FakeDvdEngine::LiveNodes() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Counts UDF trees as well as tree nodes: after BuildUdf and two AddFileNode calls this is 3,
    // and it falls to 0 only when both kinds are released.
    return static_cast<int>(nodes_.size() + trees_.size());
}

void FakeDvdEngine::Log(const std::string& call) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(call);
}

// `shown` replaces the role only in the log; the failure is always looked up by the bare role, so
// "Erase(2)" is logged while the entry keyed "Erase" decides the outcome. A null ctx, as in
// UpStart, FindDevice and Abort, only drops the context fields, and the code is still returned.
std::uint32_t FakeDvdEngine::Role(const std::string& role, DvdCallContext* ctx,
                                  const std::string& shown) {
    Log(shown.empty() ? role : shown);
    auto it = failures.find(role);
    if (it == failures.end()) return 0;
    if (ctx) {
        ctx->status = it->second.status;
        // The scripted text is cut to the context's fixed field.
        support::CopyCutToField(ctx->text, sizeof ctx->text, it->second.text);
        ctx->exception.code = it->second.exception;
    }
    return it->second.exception;
}

// Returns null for an unknown handle or for a handle without a device index. The pointer refers to
// an element of `devices` and is used after the lock is released.
const FakeDvdMedium* FakeDvdEngine::MediumOf(DvdDevice* device) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = devicesOpen_.find(device);
    if (it == devicesOpen_.end() || it->second->device < 0) return nullptr;
    return &devices[static_cast<std::size_t>(it->second->device)].medium;
}

// running_ counts only successful starts, while ShutDown always decrements. A test that calls
// ShutDown after a scripted UpStart failure therefore sees Running() at -1.
std::uint32_t FakeDvdEngine::UpStart() {
    std::uint32_t r = Role("UpStart", nullptr);
    if (r == 0) {
        std::lock_guard<std::mutex> guard(lock_);
        ++running_;
    }
    return r;
}

void FakeDvdEngine::ShutDown() {
    Log("ShutDown");
    std::lock_guard<std::mutex> guard(lock_);
    --running_;
}

// kind and flags appear only in the logged text. Nothing is enumerated when the role is scripted
// to fail.
std::uint32_t FakeDvdEngine::FindDevice(int kind, int flags, DvdFindDeviceFn fn, void* context) {
    std::uint32_t r =
        Role("FindDevice", nullptr,
             "FindDevice(" + std::to_string(kind) + "," + std::to_string(flags) + ")");
    if (r != 0) return r;
    // Each configured device is reported twice, first with an event one below
    // kDvdDeviceFoundEvent, so the caller's callback must ignore events other than "found".
    for (const FakeDvdDevice& d : devices) {
        fn(kDvdDeviceFoundEvent - 1, d.address, context); // other events are passed over
        fn(kDvdDeviceFoundEvent, d.address, context);
    }
    return 0;
}

// A null pointer or an already-null handle is logged and changes nothing. Erasing destroys the
// Handle, and OpenDevices drops by one.
void FakeDvdEngine::ReleaseDevice(DvdDevice** device) {
    Log("ReleaseDevice");
    std::lock_guard<std::mutex> guard(lock_);
    if (device && *device) {
        devicesOpen_.erase(*device);
        *device = nullptr;
    }
}

// The first device whose address matches gives its configured name, cut to `size`.
std::uint32_t FakeDvdEngine::GetDeviceNameByDeviceAddress(const DvdDeviceAddress& address,
                                                          char* name, std::size_t size) {
    std::uint32_t r = Role("GetDeviceNameByDeviceAddress", nullptr);
    if (r != 0) return r;
    for (const FakeDvdDevice& d : devices) {
        if (d.address == address) {
            support::CopyCutToField(name, size, d.name);
            return 0;
        }
    }
    // Code 2 when no configured device has this address.
    return 2;
}

// A scripted failure returns before any handle exists, so nothing needs releasing.
std::uint32_t FakeDvdEngine::Create(DvdDevice** device, DvdCallContext& ctx, DvdProgressFn fn,
                                    void* fnContext, const DvdDeviceAddress& address, int flags) {
    std::uint32_t r = Role("Create", &ctx, "Create(" + std::to_string(flags) + ")");
    if (r != 0) return r;
    auto handle = std::make_unique<Handle>();
    // The loop does not stop at a match: with duplicate addresses the last matching index wins.
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i].address == address) handle->device = static_cast<int>(i);
    // An unknown address fills status 2 and the text and returns 3. No handle is kept, and the
    // unique_ptr frees the record.
    if (handle->device < 0) {
        ctx.status = 2;
        support::CopyCutToField(ctx.text, sizeof ctx.text, "no such device");
        return 3;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The progress callback is engine-wide: the last successful Create replaces it, so a write
    // reports through the callback of the most recent Create, whatever device it writes.
    progress_ = fn;
    progressContext_ = fnContext;
    *device = reinterpret_cast<DvdDevice*>(handle.get());
    // The opaque handle given to the caller is the map key, and the map owns the record until
    // ReleaseDevice.
    devicesOpen_[handle.get()] = std::move(handle);
    return 0;
}

// The vendor and product come from the configured device. The revision is always "1.00". An
// unknown handle gives 3 after a successful Role.
std::uint32_t FakeDvdEngine::GetDeviceInformation(DvdDevice* device, DvdCallContext& ctx,
                                                  DvdIdentity& identity) {
    std::uint32_t r = Role("GetDeviceInformation", &ctx);
    if (r != 0) return r;
    std::lock_guard<std::mutex> guard(lock_);
    auto it = devicesOpen_.find(device);
    if (it == devicesOpen_.end()) return 3;
    const FakeDvdDevice& d = devices[static_cast<std::size_t>(it->second->device)];
    support::CopyCutToField(identity.vendor, sizeof identity.vendor, d.vendor);
    support::CopyCutToField(identity.product, sizeof identity.product, d.product);
    support::CopyCutToField(identity.revision, sizeof identity.revision, "1.00");
    return 0;
}

// The flags are all set to 1 before Role, so they are filled even when the role is scripted to
// fail. The device is not looked up.
std::uint32_t FakeDvdEngine::GetCapabilities(DvdDevice*, DvdCallContext& ctx,
                                             std::int32_t (&flags)[10]) {
    for (std::int32_t& f : flags)
        f = 1;
    return Role("GetCapabilities", &ctx);
}

// All six flags are 1 except index 2, which follows the device's writesDvd. An unknown handle
// gives 3.
std::uint32_t FakeDvdEngine::GetExCapabilities(DvdDevice* device, DvdCallContext& ctx,
                                               std::int32_t (&flags)[6]) {
    std::uint32_t r = Role("GetExCapabilities", &ctx);
    if (r != 0) return r;
    std::lock_guard<std::mutex> guard(lock_);
    auto it = devicesOpen_.find(device);
    if (it == devicesOpen_.end()) return 3;
    for (std::int32_t& f : flags)
        f = 1;
    flags[2] = devices[static_cast<std::size_t>(it->second->device)].writesDvd ? 1 : 0;
    return 0;
}

// An unknown handle and an absent medium look the same to the caller: status 2, "Medium not
// present" and code 5.
std::uint32_t FakeDvdEngine::TestUnitReady(DvdDevice* device, DvdCallContext& ctx) {
    std::uint32_t r = Role("TestUnitReady", &ctx);
    if (r != 0) return r;
    const FakeDvdMedium* m = MediumOf(device);
    if (!m || !m->present) {
        ctx.status = 2;
        support::CopyCutToField(ctx.text, sizeof ctx.text, "Medium not present");
        return 5;
    }
    return 0;
}

// The outputs are written before Role, so a scripted failure still leaves enabled at 0 and
// supported as configured.
std::uint32_t FakeDvdEngine::GetBUP(DvdDevice*, DvdCallContext& ctx, std::int32_t& enabled,
                                    std::int32_t& supported) {
    enabled = 0;
    supported = bupSupported;
    return Role("GetBUP", &ctx);
}

std::uint32_t FakeDvdEngine::SetBUP(DvdDevice*, DvdCallContext& ctx, std::int32_t on) {
    // The BUP value appears only in the log; nothing is stored.
    return Role("SetBUP", &ctx, "SetBUP(" + std::to_string(on) + ")");
}

// Every slot gets the same fixed value, before Role, whatever the device.
std::uint32_t FakeDvdEngine::GetSpeeds(DvdDevice*, DvdCallContext& ctx, std::int32_t (&speeds)[4]) {
    for (std::int32_t& s : speeds)
        s = 1385;
    return Role("GetSpeeds", &ctx);
}

std::uint32_t FakeDvdEngine::SetSpeeds(DvdDevice*, DvdCallContext& ctx, std::uint32_t read,
                                       std::uint32_t write) {
    // Both speeds are only logged.
    return Role("SetSpeeds", &ctx,
                "SetSpeeds(" + std::to_string(read) + "," + std::to_string(write) + ")");
}

std::uint32_t FakeDvdEngine::PrepareWrite(DvdDevice*, DvdCallContext& ctx) {
    return Role("PrepareWrite", &ctx);
}

std::uint32_t FakeDvdEngine::TrackAtOnceFromTree(DvdDevice*, DvdCallContext& ctx, DvdUdfTree*,
                                                 int a, int b, int c, int d, int e) {
    char shown[64];
    // The five integers are only logged; the tree handle is not checked.
    std::snprintf(shown, sizeof shown, "TrackAtOnceFromTree(%d,%d,%d,%d,%d)", a, b, c, d, e);
    // A scripted failure returns before any step is taken, so steps already pushed remain for the
    // next write.
    if (std::uint32_t r = Role("TrackAtOnceFromTree", &ctx, shown)) return r;
    // Progress steps are handled in the order pushed until a kReturn or kAwaitAbort step ends the
    // call. With no step pushed the call waits indefinitely.
    for (;;) {
        FakeDvdWriteStep step{FakeDvdWriteStep::kReturn};
        {
            std::unique_lock<std::mutex> guard(lock_);
            // The predicate covers steps pushed before the wait began and spurious wakeups.
            changed_.wait(guard, [&] { return !steps_.empty(); });
            step = steps_.front();
            steps_.pop_front();
        }
        switch (step.kind) {
        case FakeDvdWriteStep::kProgress:
            // The callback runs without lock_ held, so it may call Abort, Calls or push further
            // steps without deadlock.
            if (progress_) progress_(step.event, progressContext_, step.total, step.done);
            break;
        // The flag is engine-wide, so an Abort made earlier, even during the progress steps,
        // satisfies this wait at once.
        case FakeDvdWriteStep::kAwaitAbort: {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [&] { return abortRequested_; });
            // Clearing the flag makes the next kAwaitAbort wait for a new Abort.
            abortRequested_ = false;
            return kDvdAbortException; // the status stays as the caller preset it
        }
        case FakeDvdWriteStep::kReturn:
            // A successful end leaves the caller's status and text as they were.
            if (step.result.exception != 0) {
                ctx.status = step.result.status;
                support::CopyCutToField(ctx.text, sizeof ctx.text, step.result.text);
            }
            return step.result.exception;
        }
    }
}

std::uint32_t FakeDvdEngine::FinishWrite(DvdDevice*, DvdCallContext& ctx) {
    return Role("FinishWrite", &ctx);
}

std::uint32_t FakeDvdEngine::Eject(DvdDevice*, DvdCallContext& ctx) {
    return Role("Eject", &ctx);
}

std::uint32_t FakeDvdEngine::Erase(DvdDevice*, DvdCallContext& ctx, int mode) {
    return Role("Erase", &ctx, "Erase(" + std::to_string(mode) + ")");
}

// The track number is only logged. An unknown handle or absent medium gives 5 without touching the
// context or info.
std::uint32_t FakeDvdEngine::GetTrackInformation(DvdDevice* device, DvdCallContext& ctx, int track,
                                                 DvdTrackInformation& info) {
    std::uint32_t r =
        Role("GetTrackInformation", &ctx, "GetTrackInformation(" + std::to_string(track) + ")");
    if (r != 0) return r;
    const FakeDvdMedium* m = MediumOf(device);
    if (!m || !m->present) return 5;
    // The structure is zeroed first, so only value16 carries data: 0 for a blank medium, as in the
    // BlankDvdR preset, 4096 for the "with data" presets.
    std::memset(&info, 0, sizeof info);
    info.value16 = m->trackValue16;
    return 0;
}

std::uint32_t FakeDvdEngine::GetDiscInformation(DvdDevice* device, DvdCallContext& ctx,
                                                DvdDiscInformation& info) {
    std::uint32_t r = Role("GetDiscInformation", &ctx);
    if (r != 0) return r;
    const FakeDvdMedium* m = MediumOf(device);
    if (!m || !m->present) return 5;
    // Only `erasable` is filled, from the medium; the rest of the structure stays zero.
    std::memset(&info, 0, sizeof info);
    info.erasable = m->erasable;
    return 0;
}

// Only mode 0 (track at once) is configurable; the other three are always 0, set before Role.
std::uint32_t FakeDvdEngine::ProbeSupportedWriteModes(DvdDevice*, DvdCallContext& ctx,
                                                      std::int32_t (&modes)[4]) {
    for (std::int32_t& m : modes)
        m = 0;
    modes[0] = taoSupported;
    return Role("ProbeSupportedWriteModes", &ctx);
}

// This call is neither logged nor scriptable to fail. It returns the configured list for any open
// handle and an empty list otherwise.
std::vector<int> FakeDvdEngine::WriteSpeeds(DvdDevice* device, DvdCallContext&) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = devicesOpen_.find(device);
    if (it == devicesOpen_.end() || it->second->device < 0) return {};
    return writeSpeeds;
}

// An unknown handle gives type 0. Presence is not checked, so a medium marked absent still reports
// its discType.
std::int32_t FakeDvdEngine::GetDiscType(DvdDevice* device) {
    Log("GetDiscType");
    const FakeDvdMedium* m = MediumOf(device);
    return m ? m->discType : 0;
}

// A scripted failure leaves the flag unset, so a waiting kAwaitAbort stays blocked.
std::uint32_t FakeDvdEngine::Abort(DvdDevice* device) {
    std::uint32_t r = Role("Abort", nullptr);
    if (r != 0) return r;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Only an open handle can abort; an unknown one gives 3 and wakes nobody.
        if (devicesOpen_.find(device) == devicesOpen_.end()) return 3;
        abortRequested_ = true;
    }
    changed_.notify_all();
    return 0;
}

// All three nodes must be live; their structure and the files under them are not checked. A null
// label is stored as an empty udfLabel for the test to inspect.
std::uint32_t FakeDvdEngine::BuildUdf(DvdTreeNode* root, DvdTreeNode* videoTs, DvdTreeNode* audioTs,
                                      const char* label, DvdUdfTree** tree, DvdCallContext& ctx) {
    std::uint32_t r = Role("BuildUdf", &ctx);
    if (r != 0) return r;
    std::lock_guard<std::mutex> guard(lock_);
    // Any unknown node gives 3 before the label is stored.
    if (!nodes_.count(root) || !nodes_.count(videoTs) || !nodes_.count(audioTs)) return 3;
    udfLabel = label ? label : "";
    auto handle = std::make_unique<Handle>();
    *tree = reinterpret_cast<DvdUdfTree*>(handle.get());
    trees_[handle.get()] = std::move(handle);
    return 0;
}

// Releasing an unknown or already released tree is logged and changes nothing.
void FakeDvdEngine::ReleaseUdf(DvdUdfTree* tree) {
    Log("ReleaseUdf");
    std::lock_guard<std::mutex> guard(lock_);
    trees_.erase(tree);
}

// A file is refused with 4 when it is in refusedFiles or cannot be opened for reading, both
// checked before the lock. A null parent is accepted, as for a root, while an unknown parent gives
// 3.
std::uint32_t FakeDvdEngine::AddFileNode(const char* path, int id, DvdTreeNode* parent,
                                         DvdTreeNode** node) {
    std::string p = path ? path : "";
    Log("AddFileNode(" + std::to_string(id) + ")");
    if (refusedFiles.count(p) || !std::ifstream(p, std::ios::binary)) return 4;
    std::lock_guard<std::mutex> guard(lock_);
    if (parent && !nodes_.count(parent)) return 3;
    auto handle = std::make_unique<Handle>();
    handle->name = p;
    *node = reinterpret_cast<DvdTreeNode*>(handle.get());
    nodes_[handle.get()] = std::move(handle);
    // The path is recorded only for accepted files and stays in FileNodes after the node is
    // released, so the test sees every file added in order.
    fileNodes_.push_back(p);
    return 0;
}

// Directory nodes are not scriptable to fail; only an unknown parent gives 3. A null name is
// logged and stored as empty.
std::uint32_t FakeDvdEngine::AddDirectoryNode(const char* name, int id, DvdTreeNode* parent,
                                              DvdTreeNode** node) {
    Log("AddDirectoryNode(" + std::string(name ? name : "") + "," + std::to_string(id) + ")");
    std::lock_guard<std::mutex> guard(lock_);
    if (parent && !nodes_.count(parent)) return 3;
    auto handle = std::make_unique<Handle>();
    handle->name = name ? name : "";
    *node = reinterpret_cast<DvdTreeNode*>(handle.get());
    nodes_[handle.get()] = std::move(handle);
    return 0;
}

// Null entries are skipped, and a handle already released is ignored by erase. Every slot in the
// caller's array is set to null.
void FakeDvdEngine::ReleaseNodes(DvdTreeNode** nodes, int count) {
    Log("ReleaseNodes(" + std::to_string(count) + ")");
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < count; ++i) {
        if (nodes[i]) nodes_.erase(nodes[i]);
        nodes[i] = nullptr;
    }
}

} // namespace engines
