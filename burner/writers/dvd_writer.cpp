/*
 * Runs a DVD burning engine for the burner: it lists writers, checks the inserted disc, reads
 * write speeds, and erases a disc or writes a VIDEO_TS folder as a UDF disc. Each use brackets its
 * engine work between UpStart and ShutDown and releases the device it created. Erase and burn copy
 * their parameters into op_ and run Blank or DVDVideoBurn on worker_. Progress reaches the
 * operation's window as posted WM_DVD_ERASE_EVENT and WM_DVD_BURN_EVENT messages. abortLock_
 * guards the state shared between the UI thread and the worker: the write options, the log sink,
 * the abort request, the device open for abort, and the recorded path.
 */
#include "burner/writers/dvd_writer.h"

#include "burner/writers/cd_writer.h"
#include "support/string_format.h"
#include "support/translate.h"
#include "support/utf8.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace engines;

namespace {

// Each part is narrowed to 8 bits, and higher bits are dropped; for example, 260 becomes 4.
DvdDeviceAddress AddressOf(std::uint32_t port, std::uint32_t bus, std::uint32_t targetId,
                           std::uint32_t lun) {
    DvdDeviceAddress a;
    a.port = static_cast<std::uint8_t>(port);
    a.bus = static_cast<std::uint8_t>(bus);
    a.targetId = static_cast<std::uint8_t>(targetId);
    a.lun = static_cast<std::uint8_t>(lun);
    return a;
}

// Widens engine codes for the %ld conversions in the messages below.
long L(std::uint32_t v) {
    return static_cast<long>(v);
}

const char kNoDiscText[] = PELLAM_TR_NOOP(
    "Pellam", "No disc in the writer. Please insert a writable dvd disc into the driver.");
const char kNotWritableText[] =
    PELLAM_TR_NOOP("Pellam", "The inserted disc is not a writable dvd disc. Please insert a "
                             "writable dvd disc into the driver.");
// The drive could not be asked (no access, a tool missing, ...): its reason, not "no disc".
std::string DiscCheckText(std::uint32_t exception, const DvdCallContext& ctx,
                          const char* noDiscText) {
    // ctx.text may lack a terminator, so it is read no further than the buffer. A no-medium
    // exception or an empty reason falls back to noDiscText.
    std::string reason(ctx.text, strnlen(ctx.text, sizeof ctx.text));
    if (exception == kDvdNoMediumException || reason.empty()) return noDiscText;
    return support::TrFill(PELLAM_TR_NOOP("Pellam", "The disc in the writer cannot be checked: %1"),
                           {reason});
}

const char kNotEmptyText[] =
    PELLAM_TR_NOOP("Pellam", "The inserted disc is not a empty dvd disc. Please insert a blank "
                             "disc into the driver.");

} // namespace

DvdWriter::DvdWriter(DvdEngine& engine, platform::MessageBoxes& messages)
    : engine_(engine), messages_(messages) {
    // Registered once for the writer's lifetime. Each line goes to whatever sink SetLogSink has
    // installed when the line arrives.
    engine_.SetLogCallback(&DvdWriter::LogCallback, this);
}

void DvdWriter::SetWriteOptions(const engines::WriteOptions& options) {
    // Locked because the erase and burn starters copy writeOptions_ into op_ under the same lock.
    std::lock_guard<std::mutex> guard(abortLock_);
    writeOptions_ = options;
}

void DvdWriter::SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> guard(abortLock_);
    logSink_ = std::move(sink);
}

// The sink is copied under the lock and called outside it, so a slow sink never holds abortLock_
// while AbortDvdBurn waits. A null line or an empty sink is dropped.
void DvdWriter::LogCallback(const char* line, void* context) {
    DvdWriter* self = static_cast<DvdWriter*>(context);
    LogSink sink;
    {
        std::lock_guard<std::mutex> guard(self->abortLock_);
        sink = self->logSink_;
    }
    if (sink && line) sink(line);
}

DvdWriter::~DvdWriter() {
    // Waits for a running erase or burn, so the worker never runs on a destroyed writer.
    Join();
}

void DvdWriter::Join() {
    worker_.WaitIdle();
}

void DvdWriter::Show(const std::string& text) {
    messages_.Show(text, kWriterBoxCaption, platform::MB_OK);
}

void DvdWriter::Post(unsigned message, unsigned wParam, platform::LPARAM lParam) {
    // Goes to the window of the most recently started operation.
    platform::PostMessage(op_.window, message, wParam, lParam);
}

// --- discovery -----------------------------------------------------------------------------

void DvdWriter::ListDvdWriters(WriterCombo& combo) {
    // Restarting from zero discards writers from an earlier listing. If UpStart fails, nothing is
    // found and only the selection is set.
    count_ = 0;
    if (engine_.UpStart() == 0) {
        engine_.FindDevice(5, 0, FindDeviceCallback, this);
        engine_.ShutDown();
    }
    for (int i = 0; i < count_; ++i) {
        const DvdWriterEntry& w = writers_[i];
        // Only writable entries are shown. A vendor starting with a space lists just the product;
        // otherwise drive, vendor and product are joined with spaces.
        if (w.dvdWritable != 1) continue;
        if (!w.vendor.empty() && w.vendor[0] == ' ')
            combo.AddString(w.product);
        else
            combo.AddString(support::StringPrintf("%s %s %s", w.driveName.c_str(), w.vendor.c_str(),
                                                  w.product.c_str()));
    }
    // Row 0 is selected even when nothing was added.
    combo.SetCurSel(0);
}

void DvdWriter::FindDeviceCallback(int event, const DvdDeviceAddress& address, void* context) {
    // Events other than a found device are ignored.
    if (event != kDvdDeviceFoundEvent) return;
    static_cast<DvdWriter*>(context)->OnDeviceFound(address);
}

void DvdWriter::OnDeviceFound(const DvdDeviceAddress& address) {
    // The entry goes into the next free slot, so a device that is not counted has its slot
    // overwritten by the next one. Once all kDvdWriterSlots are counted, further devices are read
    // into overflow_ and never listed.
    DvdWriterEntry& entry = count_ < kDvdWriterSlots ? writers_[count_] : overflow_;
    entry = DvdWriterEntry();
    entry.port = address.port;
    entry.bus = address.bus;
    entry.targetId = address.targetId;
    entry.lun = address.lun;

    DvdCallContext ctx;
    DvdDevice* device = nullptr;
    // On failure the entry stays uncounted and no device needs releasing.
    std::uint32_t e = engine_.Create(&device, ctx, nullptr, nullptr, address, kDvdCreateForListing);
    if (e != 0) {
        Show(support::StringPrintf(
            "Start DVD Burner Engine failed! \n\nFindDeviceCallback:Create() failed, "
            "exception %ld, status %ld, text '%s'\n",
            L(e), static_cast<long>(ctx.status), ctx.text));
        return;
    }
    DvdIdentity identity;
    engine_.GetDeviceInformation(device, ctx, identity);
    // The identity strings are forced to end inside their arrays before they are copied into
    // std::string.
    identity.vendor[sizeof identity.vendor - 1] = '\0';
    identity.product[sizeof identity.product - 1] = '\0';
    entry.vendor = identity.vendor;
    entry.product = identity.product;
    std::int32_t flags10[10] = {};
    engine_.GetCapabilities(device, ctx, flags10);
    std::int32_t flags6[6] = {};
    engine_.GetExCapabilities(device, ctx, flags6);

    char name[1024] = {};
    e = engine_.GetDeviceNameByDeviceAddress(address, name, sizeof name);
    if (e != 0) {
        Show(support::StringPrintf("Create DVD Burner Engine failed! \n\nFindDeviceback:"
                                   "GetDeviceNameByDeviceAddress() failed, exception %d ( 0x%x )\n",
                                   static_cast<int>(e), static_cast<unsigned>(e)));
    } else {
        name[sizeof name - 1] = '\0';
        // The third extended capability flag decides whether the device is a DVD writer.
        entry.dvdWritable = flags6[2];
        // The name reads "\\.\E:"; what follows the device prefix is the drive.
        entry.driveName = std::strlen(name) > 4 ? std::string(name + 4) : std::string();
        // Counted only when writable and a slot is still free.
        if (entry.dvdWritable == 1 && count_ < kDvdWriterSlots) ++count_;
    }
    // Runs after every successful Create, whether or not the name could be read.
    engine_.ReleaseDevice(&device);
}

// --- disc check ----------------------------------------------------------------------------

void DvdWriter::GetInsertedDiscInfo(DvdDiscInfo& result, std::uint32_t port, std::uint32_t bus,
                                    std::uint32_t targetId, std::uint32_t lun) {
    // The result is reset first, so every early exit reports the default values rather than those
    // of an earlier disc.
    result = DvdDiscInfo();
    std::uint32_t e = engine_.UpStart();
    if (e != 0) {
        Show(support::StringPrintf(
            "Initialize DVD Burner Engine failed! \n\nGetInsertedDiscInfo: UpStart() "
            "failed, exception %ld\n",
            L(e)));
        return;
    }
    DvdCallContext ctx;
    DvdDevice* device = nullptr;
    e = engine_.Create(&device, ctx, nullptr, nullptr, AddressOf(port, bus, targetId, lun),
                       kDvdCreateForDiscCheck);
    // Every exit after a successful UpStart ends here, so the device is released and the engine
    // shut down exactly once.
    auto finish = [&] {
        if (device) engine_.ReleaseDevice(&device);
        engine_.ShutDown();
    };
    // A refused disc is ejected so the user can swap it, and isWritableDvd is cleared before
    // cleanup.
    auto refuse = [&](const std::string& text) {
        Show(text);
        result.isWritableDvd = 0;
        engine_.Eject(device, ctx);
        finish();
    };
    if (e != 0) {
        Show(support::StringPrintf(
            "Start DVD Burner Engine failed! \n\nGetInsertedDiscInfo: Create() failed, "
            "exception %ld, status %ld, text '%s'\n",
            L(e), static_cast<long>(ctx.status), ctx.text));
        // Cleared so that finish does not release a device that Create did not hand out.
        device = nullptr;
        finish();
        return;
    }
    if ((e = engine_.TestUnitReady(device, ctx)) != 0) {
        // Only a missing medium ejects. Any other failure shows the drive's own reason.
        if (e == kDvdNoMediumException) return refuse(kNoDiscText);
        Show(DiscCheckText(e, ctx, kNoDiscText));
        return finish(); // a drive that cannot be used has nothing to eject
    }
    DvdTrackInformation track;
    std::memset(&track, 0, sizeof track);
    // A failure to read the last track is treated as no blank disc.
    if (engine_.GetTrackInformation(device, ctx, kDvdLastTrack, track) != 0)
        return refuse("Please insert a blank writable DVD disc into the driver.");
    DvdDiscInformation disc;
    std::memset(&disc, 0, sizeof disc);
    e = engine_.GetDiscInformation(device, ctx, disc);
    if (e != 0)
        return refuse(support::StringPrintf(
            "Get disc info failed. Please insert a writable dvd disc into the "
            "driver.\n\nGetInsertedDiscInfo:GetDiscInformation() failed, "
            "exception %ld, status %ld, text '%s'\n",
            L(e), static_cast<long>(ctx.status), ctx.text));

    result.isWritableDvd = IsWritableDvdType(engine_.GetDiscType(device)) ? 1 : 0;
    result.isErasable = disc.erasable;
    // The disc counts as blank when the last track's value16 is 0.
    result.isBlank = track.value16 == 0 ? 1 : 0;
    if (result.isWritableDvd == 0) return refuse(kNotWritableText);
    // A disc that is neither erasable nor blank is refused. A non-blank erasable disc passes; for
    // example, erasable 1 with value16 5 gives isBlank 0 and no refusal.
    if (result.isErasable == 0 && result.isBlank == 0) return refuse(kNotEmptyText);
    finish();
}

// Any failure yields an empty list and shows nothing. Past UpStart, the device is released and the
// engine shut down on every path.
std::vector<int> DvdWriter::WriteSpeeds(const DvdWriterEntry& w) {
    if (engine_.UpStart() != 0) return {};
    DvdCallContext ctx;
    DvdDevice* device = nullptr;
    std::vector<int> speeds;
    if (engine_.Create(&device, ctx, nullptr, nullptr, AddressOf(w.port, w.bus, w.targetId, w.lun),
                       kDvdCreateForDiscCheck) == 0 &&
        device)
        speeds = engine_.WriteSpeeds(device, ctx);
    if (device) engine_.ReleaseDevice(&device);
    engine_.ShutDown();
    return speeds;
}

// --- threads -------------------------------------------------------------------------------

void DvdWriter::Start(Operation op, std::int32_t (DvdWriter::*body)(), unsigned failMessage,
                      unsigned failEvent) {
    // Join waits for the previous operation, so op_ is never replaced while a worker still reads
    // it.
    Join();
    op_ = std::move(op);
    // If the worker does not take the task, the failure message is posted so the window still
    // learns the operation ended.
    if (worker_.Post([this, body] { (this->*body)(); }) != platform::WorkerResult::kPosted)
        Post(failMessage, failEvent);
}

void DvdWriter::StartDvdErase(platform::HWND window, std::uint32_t port, std::uint32_t bus,
                              std::uint32_t targetId, std::uint32_t lun) {
    Operation op;
    op.window = window;
    op.address = AddressOf(port, bus, targetId, lun);
    {
        std::lock_guard<std::mutex> guard(abortLock_);
        // Copied under the lock, so a later SetWriteOptions does not change a job already started.
        op.options = writeOptions_;
    }
    Start(std::move(op), &DvdWriter::Blank, WM_DVD_ERASE_EVENT, kDvdEraseFailed);
}

void DvdWriter::StartDvdBurn(platform::HWND window, const std::string& folder,
                             const std::string& label, std::uint32_t port, std::uint32_t bus,
                             std::uint32_t targetId, std::uint32_t lun) {
    Operation op;
    op.window = window;
    op.address = AddressOf(port, bus, targetId, lun);
    op.folder = folder;
    // The label is cut to 255 by CutUtf8 before it reaches BuildUdf.
    op.label = support::CutUtf8(label, 255);
    {
        std::lock_guard<std::mutex> guard(abortLock_);
        // Cleared before the worker starts, so a Stop from an earlier burn cannot cancel this one.
        abortAsked_ = false;
        op.options = writeOptions_;
    }
    Start(std::move(op), &DvdWriter::DVDVideoBurn, WM_DVD_BURN_EVENT, kDvdBurnFailed);
}

std::string DvdWriter::RecordedPath() const {
    std::lock_guard<std::mutex> guard(abortLock_);
    return recordedPath_;
}

void DvdWriter::AbortDvdBurn() {
    std::lock_guard<std::mutex> guard(abortLock_);
    // Stop can be pressed before the write has a device to abort; the write then never begins.
    abortAsked_ = true;
    // The engine abort runs under the lock, and the worker clears abortSlot_ under the same lock
    // before releasing the device. A released device is therefore never aborted.
    if (abortSlot_) engine_.Abort(abortSlot_);
}

namespace {
// Erase progress is not reported; only the started, done and failed events are posted.
void IgnoreProgress(int, void*, std::uint64_t, std::uint64_t) {}
} // namespace

// Posts started, then done on success or failed on any error. Returns ctx.status: 0 on success,
// kDvdStatusPreset when UpStart fails, otherwise whatever the engine left there.
std::int32_t DvdWriter::Blank() {
    Post(WM_DVD_ERASE_EVENT, kDvdEraseStarted);
    std::uint32_t e = engine_.UpStart();
    if (e != 0) {
        Post(WM_DVD_ERASE_EVENT, kDvdEraseFailed);
        Show(support::StringPrintf(
            "Initialize DVD Burner Engine failed!\n\nBlank:UpStart() failed, exception "
            "%ld\n",
            L(e)));
        return kDvdStatusPreset;
    }
    DvdCallContext ctx;
    DvdDevice* device = nullptr;
    // The failure is posted before the box is shown, and a disc is ejected only when a device was
    // created.
    auto fail = [&](const std::string& text) {
        Post(WM_DVD_ERASE_EVENT, kDvdEraseFailed);
        Show(text);
        if (device) engine_.Eject(device, ctx);
    };
    auto status = [&] { return static_cast<long>(ctx.status); };

    engine_.SetWriteOptions(op_.options);
    e = engine_.Create(&device, ctx, IgnoreProgress, this, op_.address, kDvdCreateForWriting);
    if (e != 0) {
        device = nullptr;
        fail(support::StringPrintf(
            "Start DVD Burner Engine failed!\n\nBlank:Create() failed, exception %ld, "
            "status %ld, text '%s'\n",
            L(e), status(), ctx.text));
    } else if ((e = engine_.TestUnitReady(device, ctx)) != 0) {
        fail(DiscCheckText(e, ctx, kNoDiscText));
    } else {
        // A failure to read the speeds back stops the erase before anything is erased.
        engine_.SetSpeeds(device, ctx, kDvdMaxSpeed, kDvdMaxSpeed);
        std::int32_t speeds[4] = {};
        if ((e = engine_.GetSpeeds(device, ctx, speeds)) != 0) {
            fail(support::StringPrintf(
                "Get DVD Burner Engine speed failed!\n\nBlank:GetSpeeds() failed, "
                "exception %ld, status %ld, text '%s'\n",
                L(e), status(), ctx.text));
        } else if ((e = engine_.Erase(device, ctx, 1)) != 0) {
            // The job's log keeps the reason after the message box is gone.
            LogCallback(("The disc was not erased: " +
                         std::string(ctx.text, strnlen(ctx.text, sizeof ctx.text)))
                            .c_str(),
                        this);
            fail(support::StringPrintf(
                "Erase DVD disc failed!\n\nBlank: Erase() failed, exception %ld, status "
                "%ld, text '%s'\n",
                L(e), status(), ctx.text));
        } else {
            // Zeroed so that the returned status reports success.
            ctx.status = 0;
            Post(WM_DVD_ERASE_EVENT, kDvdEraseDone);
        }
    }
    // Shared cleanup for every path past UpStart.
    if (device) engine_.ReleaseDevice(&device);
    engine_.ShutDown();
    return ctx.status;
}

void DvdWriter::BurnProgressCallback(int event, void* context, std::uint64_t total,
                                     std::uint64_t done) {
    DvdWriter* self = static_cast<DvdWriter*>(context);
    if (event == kDvdFinalizeEvent) {
        self->Post(WM_DVD_BURN_EVENT, kDvdBurnFinalizing);
    } else if (event == kDvdWrittenEvent && total > 0) {
        // Posts only when the whole percentage changes. For example, 3 GiB done of 4 GiB gives 75,
        // and later callbacks still at 75 post nothing. A total of 0 is skipped, so there is never
        // a division by zero.
        std::int64_t percent = static_cast<std::int64_t>(done * 100 / total);
        if (percent != self->lastPercent_) {
            self->lastPercent_ = percent;
            self->Post(WM_DVD_BURN_EVENT, kDvdBurnProgress, static_cast<platform::LPARAM>(percent));
        }
    }
}

// The body runs in an immediately invoked lambda, so any return inside it falls through to the
// shared cleanup of nodes, UDF tree, abort slot, device and engine. Returns ctx.status: 0 after a
// written disc, or kDvdStatusPreset when UpStart fails.
std::int32_t DvdWriter::DVDVideoBurn() {
    {
        std::lock_guard<std::mutex> guard(abortLock_);
        recordedPath_.clear();
    }
    Post(WM_DVD_BURN_EVENT, kDvdBurnStarted);
    DvdTreeNode* directoryNodes[kDvdDirectoryNodeSlots] = {};
    DvdTreeNode* fileNodes[kDvdFileNodeSlots] = {};

    std::uint32_t e = engine_.UpStart();
    if (e != 0) {
        Post(WM_DVD_BURN_EVENT, kDvdBurnFailed);
        Show(support::StringPrintf(
            "Initialize DVD Burner Engine failed! \n\nDVDVideoBurn: UpStart() failed, "
            "exception %ld\n",
            L(e)));
        return kDvdStatusPreset;
    }

    DvdCallContext ctx;
    DvdDevice* device = nullptr;
    DvdUdfTree* udf = nullptr;
    auto status = [&] { return static_cast<long>(ctx.status); };
    // Failures after the engine has started: post first, then show, then eject when asked.
    auto fail = [&](const std::string& text, bool eject) {
        Post(WM_DVD_BURN_EVENT, kDvdBurnFailed);
        Show(text);
        if (eject && device) engine_.Eject(device, ctx);
    };

    [&] {
        std::string errorText;
        VideoTsTreeResult tree =
            BuildVideoTsTree(engine_, op_.folder, directoryNodes, fileNodes, errorText);
        // A folder missing the VIDEO_TS files is retried as its VIDEO_TS/ subfolder after the
        // first attempt's nodes are released. For example, "D:/Movie/" becomes
        // "D:/Movie/VIDEO_TS/", so op_.folder is expected to end in a separator.
        if (tree == VideoTsTreeResult::kMissingFile) {
            engine_.ReleaseNodes(fileNodes, kDvdFileNodeSlots);
            engine_.ReleaseNodes(directoryNodes, kDvdDirectoryNodeSlots);
            errorText.clear();
            tree = BuildVideoTsTree(engine_, op_.folder + "VIDEO_TS/", directoryNodes, fileNodes,
                                    errorText);
        }
        // No device is open yet, so nothing is ejected. The box comes before the post here.
        if (tree != VideoTsTreeResult::kOk) {
            Show(errorText);
            Post(WM_DVD_BURN_EVENT, kDvdBurnFailed);
            return;
        }

        if ((e = engine_.BuildUdf(directoryNodes[0], directoryNodes[1], directoryNodes[2],
                                  op_.label.c_str(), &udf, ctx)) != 0) {
            // Cleared so that cleanup does not release a tree that was never built.
            udf = nullptr;
            return fail(support::StringPrintf(
                            "Create UDF system failed, exception %ld, status %ld, text '%s'", L(e),
                            status(), ctx.text),
                        false);
        }

        engine_.SetWriteOptions(op_.options);
        e = engine_.Create(&device, ctx, BurnProgressCallback, this, op_.address,
                           kDvdCreateForWriting);
        if (e != 0) {
            device = nullptr;
            return fail(support::StringPrintf(
                            "Construct DVD burner failed!\n\nDVDVideoBurn:Create() exception "
                            "%ld, status %ld, text '%s'",
                            L(e), status(), ctx.text),
                        false);
        }
        {
            std::lock_guard<std::mutex> guard(abortLock_);
            // Published for AbortDvdBurn only once the device exists.
            abortSlot_ = device;
        }

        DvdIdentity identity;
        engine_.GetDeviceInformation(device, ctx, identity);

        std::int32_t modes[4] = {};
        if ((e = engine_.ProbeSupportedWriteModes(device, ctx, modes)) != 0)
            return fail(support::StringPrintf(
                            "Probe supported write modes failed!\n\nDVDVideoBurn:"
                            "ProbeSupportedWriteModes() exception %ld, status %ld, text '%s'",
                            L(e), status(), ctx.text),
                        false);
        // The write below is Track-At-Once, so a zero first mode ends the burn.
        if (modes[0] == 0) return fail("Track-At-Once is unsupported!", false);

        // Only a missing medium ejects; other drive failures leave the disc in place.
        if ((e = engine_.TestUnitReady(device, ctx)) != 0)
            return fail(DiscCheckText(
                            e, ctx, "No disc in the writer,please check if a disc in the writer."),
                        e == kDvdNoMediumException);

        DvdTrackInformation track;
        std::memset(&track, 0, sizeof track);
        if ((e = engine_.GetTrackInformation(device, ctx, kDvdLastTrack, track)) != 0)
            return fail(
                support::StringPrintf("DVDVideoBurn: GetTrackInformation() failed, exception %ld, "
                                      "status %ld, text '%s'\n",
                                      L(e), status(), ctx.text),
                false);
        DvdDiscInformation disc;
        std::memset(&disc, 0, sizeof disc);
        if ((e = engine_.GetDiscInformation(device, ctx, disc)) != 0)
            return fail(support::StringPrintf(
                            "Get disc information failed! DVDVideoBurn:GetDiscInformation() "
                            "exception %ld, status %ld, text '%s'\n",
                            L(e), status(), ctx.text),
                        true);
        if (!IsWritableDvdType(engine_.GetDiscType(device))) return fail(kNotWritableText, true);
        // Unlike GetInsertedDiscInfo, an erasable disc that is not blank is refused here.
        if (track.value16 != 0) return fail(kNotEmptyText, true);

        std::int32_t bupEnabled = 0, bupSupported = 0;
        if ((e = engine_.GetBUP(device, ctx, bupEnabled, bupSupported)) != 0)
            return fail(
                support::StringPrintf("Getting buffer underrun protection failed!\n\nDVDVideoBurn:"
                                      "GetBUP() exception %ld, status %ld, text '%s'\n",
                                      L(e), status(), ctx.text),
                true);
        // Buffer underrun protection is turned on only when the drive supports it; lack of support
        // is not a failure.
        if (bupSupported == 1 && (e = engine_.SetBUP(device, ctx, 1)) != 0)
            return fail(
                support::StringPrintf("Setting buffer underrun protection failed!\n\nDVDVideoBurn:"
                                      "SetBUP() exception %ld, status %ld, text '%s'\n",
                                      L(e), status(), ctx.text),
                true);

        engine_.SetSpeeds(device, ctx, kDvdMaxSpeed, kDvdMaxSpeed);
        engine_.PrepareWrite(device, ctx);

        // Reset so that the first progress callback of this burn posts its percentage.
        lastPercent_ = 0;
        {
            std::lock_guard<std::mutex> guard(abortLock_);
            // A Stop pressed before this point ends the burn as failed without writing and without
            // a box.
            if (abortAsked_) {
                Post(WM_DVD_BURN_EVENT, kDvdBurnFailed);
                return;
            }
        }
        Post(WM_DVD_BURN_EVENT, kDvdBurnWriting);
        // Cleared so that after the write ctx.text holds only what the write reported; that text
        // is kept as recordedPath_.
        ctx.text[0] = '\0';
        e = engine_.TrackAtOnceFromTree(device, ctx, udf, 1, 0, 1, 1, 5);
        // An abort exception with the preset status is a requested stop. It is posted as failed
        // with no box and no eject.
        if (e == kDvdAbortException && ctx.status == kDvdStatusPreset) {
            Post(WM_DVD_BURN_EVENT, kDvdBurnFailed);
            return;
        }
        // On a write failure the disc is ejected only if the user's options ask for an eject.
        if (e != 0)
            return fail(support::StringPrintf(
                            "Writting failed!\n\n DVDVideoBurn:TrackAtOnceFromTree() exception "
                            "%ld, status %ld, text '%s'\n",
                            L(e), status(), ctx.text),
                        op_.options.eject);

        {
            std::lock_guard<std::mutex> guard(abortLock_);
            recordedPath_.assign(ctx.text, strnlen(ctx.text, sizeof ctx.text));
        }
        ctx.status = 0;
        engine_.FinishWrite(device, ctx);
        // A failed eject is shown, but the burn still posts success.
        if (op_.options.eject && (e = engine_.Eject(device, ctx)) != 0)
            Show(support::StringPrintf(
                "Ejecting the disc failed, exception %ld, status %ld, text '%s'\n", L(e), status(),
                ctx.text));
        Post(WM_DVD_BURN_EVENT, kDvdBurnSucceeded);
    }();

    engine_.ReleaseNodes(fileNodes, kDvdFileNodeSlots);
    engine_.ReleaseNodes(directoryNodes, kDvdDirectoryNodeSlots);
    if (udf) engine_.ReleaseUdf(udf);
    {
        std::lock_guard<std::mutex> guard(abortLock_);
        // Cleared under the lock before the device is released below, so AbortDvdBurn cannot reach
        // a released device.
        abortSlot_ = nullptr;
    }
    if (device) engine_.ReleaseDevice(&device);
    engine_.ShutDown();
    return ctx.status;
}
