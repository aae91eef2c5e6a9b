/*
 * Drives a CD burning engine for a dialog, turning engine failures into message boxes and
 * forwarding engine events to a CdWriterHost. The engine calls plain C functions that get the host
 * back from a void* user pointer. FillCdWriterList must run first: it creates the burn-image
 * project and registers those callbacks with the host as user data. The other methods then select
 * a device, read the medium, and erase or burn. Erase and burn read the engine's options, adjust
 * them, and push them back together with the stored write options. They report only whether the
 * job started; its end arrives later through the callbacks.
 */
#include "burner/writers/cd_writer.h"

#include "support/fixed_field.h"
#include "support/translate.h"

#include <cstdio>
#include <cstring>

using namespace engines;

const char kCdNoBlankDiscMessage[] =
    PELLAM_TR_NOOP("Pellam", "Please insert a blank writable disc into the driver.");
const char kCdNoBlankDiscLog[] = "No blank CD Disc in writer.";
const char kWriterBoxCaption[] = "Vandrel";

namespace {

// Every callback registered in FillCdWriterList gets &host_ as its user data, so this cast
// recovers the host.
CdWriterHost* HostOf(void* user) {
    return static_cast<CdWriterHost*>(user);
}

// Only the percentage is forwarded; the six integer arguments are dropped.
void OnProcessEvent(float percent, int, int, int, int, int, int, void* user) {
    HostOf(user)->OnCdProcess(percent);
}
void OnFinalizeEvent(void* user) {
    HostOf(user)->OnCdFinalize();
}
void OnBurnDoneEvent(const char* errorText, void* user) {
    HostOf(user)->OnCdBurnDone(errorText);
}
void OnEraseDoneEvent(int result, void* user) {
    // Any nonzero engine result reaches the host as failed = true.
    HostOf(user)->OnCdEraseDone(result != 0);
}
void OnLogEvent(const char* line, void* user) {
    // A null line is dropped before it would be turned into a std::string.
    if (line) HostOf(user)->OnEngineLog(line);
}

} // namespace

CdWriter::CdWriter(CdEngine& engine, platform::MessageBoxes& messages, CdWriterHost& host)
    : engine_(engine), messages_(messages), host_(host) {}

// Code 0 is success and shows nothing. Otherwise the engine writes its text for the code into a
// 2048-byte buffer, and the text fills the translated "error: %1" pattern.
void CdWriter::ShowEngineError(std::int32_t code) {
    if (code == 0) return;
    char text[2048] = {};
    std::int32_t size = sizeof text;
    engine_.GetText(code, text, size);
    // The last byte is forced to a terminator in case the engine filled the buffer to the end.
    text[sizeof text - 1] = '\0';
    messages_.Show(support::TrFill(PELLAM_TR_NOOP("Pellam", "error: %1"), {text}),
                   kWriterBoxCaption, platform::MB_OK);
}

void CdWriter::FillCdWriterList(WriterCombo& list) {
    // A failure to create the project is shown but does not stop the callbacks or the device scan.
    ShowEngineError(engine_.CreateProject(kCdProjectBurnImage));

    void* user = &host_;
    engine_.SetFinalizeEventCallback(OnFinalizeEvent, user);
    engine_.SetBurnDoneEventCallback(OnBurnDoneEvent, user);
    engine_.SetProcessEventCallback(OnProcessEvent, user);
    engine_.SetEraseDoneEventCallback(OnEraseDoneEvent, user);
    engine_.SetLogEventCallback(OnLogEvent, user);

    CdDeviceList devices;
    // Zeroing first leaves every slot the engine does not fill as an empty string.
    std::memset(devices, 0, sizeof devices);
    std::int32_t count = 0;
    ShowEngineError(engine_.GetDevices(devices, count, 0));
    // Clamped to 0..kCdDeviceSlots so the loop never reads past the device array, whatever count
    // the engine returns.
    if (count < 0) count = 0;
    if (count > kCdDeviceSlots) count = kCdDeviceSlots;

    // A writer that records into a file always holds a blank disc; it must not take the
    // selection from a real writer whose disc is missing or not ready yet, or the user's disc
    // would silently go into a file instead.
    int lastRealWriter = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        // Each entry is forced to end inside its slot; its first character is handed to SetDevice
        // as the drive letter.
        devices[i][kCdDeviceTextSize - 1] = '\0';
        const char* text = devices[i];
        ShowEngineError(engine_.SetDevice(text[0]));
        std::uint32_t mask = 0;
        ShowEngineError(engine_.GetDeviceCapabilities(mask));
        // Devices with none of the writer capability bits are never listed.
        if ((mask & kCdWriterCapabilities) == 0) continue;

        int row = list.AddString(text);
        const bool recorder = (mask & kCdCapRecordsToFile) != 0;
        // Recorded before the disc is checked, so a real writer with no disc still counts as the
        // fallback choice.
        if (!recorder) lastRealWriter = row;
        CdMediumInfo info = PresetCdMediumInfo();
        std::int32_t r = engine_.GetMediumInformation(info);
        // A missing disc is normal and not reported. Any other failure is shown, and the device
        // stays listed but is not selected.
        if (r == kCdNoDisc) continue;
        if (r != 0) {
            ShowEngineError(r);
            continue;
        }
        info.typeName[sizeof info.typeName - 1] = '\0';
        // A real writer whose medium type name contains "CD-R" (which also matches "CD-RW") takes
        // the selection. Later matches override earlier ones, so the last such writer wins.
        if (!recorder && std::strstr(info.typeName, "CD-R")) list.SetCurSel(row);
    }
    // With no CD-R found, the last real writer is chosen, else the last row. On an empty list this
    // passes GetCount() - 1, which is -1.
    if (list.GetCurSel() < 0)
        list.SetCurSel(lastRealWriter >= 0 ? lastRealWriter : list.GetCount() - 1);
}

std::int32_t CdWriter::SelectCdWriter(char driveLetter) {
    return engine_.SetDevice(driveLetter);
}

std::vector<int> CdWriter::WriteSpeeds(char driveLetter) {
    // A device that cannot be selected yields an empty list rather than the speeds of the
    // previously selected device.
    if (engine_.SetDevice(driveLetter) != 0) return {};
    return engine_.WriteSpeeds();
}

std::int32_t CdWriter::GetCdMedium(CdMediumInfo& info) {
    // Reset to the preset before each query, so fields the engine leaves alone hold preset values
    // instead of those from an earlier disc.
    info = PresetCdMediumInfo();
    return engine_.GetMediumInformation(info);
}

CdWriterResult CdWriter::EraseCd() {
    CdBurnOptions options = PresetCdBurnOptions();
    // Each step stops at the first nonzero engine code, shows it and returns kCdWriterFailed, so
    // later steps never run on a half-configured engine.
    if (std::int32_t r = engine_.GetOptions(options)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    // An erase clears value405, whereas BurnCdImage sets it to 1.
    options.value405 = 0;
    if (std::int32_t r = engine_.SetOptions(options)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    if (std::int32_t r = engine_.SetWriteOptions(writeOptions_)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    if (std::int32_t r = engine_.Erase(1)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    // Set only after the engine accepted the erase, so a refused erase leaves the job state
    // unchanged.
    host_.SetStateValue(JobState::Erasing);
    return kCdWriterOk;
}

CdWriterResult CdWriter::BurnCdImage(const std::string& cuePath, const std::string& label) {
    CdFileRecord record = MakeCdBurnRecord(cuePath);

    CdBurnOptions options = PresetCdBurnOptions();
    if (std::int32_t r = engine_.GetOptions(options)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    // The label is copied into the fixed field and cut to its size.
    support::CopyCutToField(options.label, sizeof options.label, label);
    options.value405 = 1;
    options.value400 = 8388608;
    if (std::int32_t r = engine_.SetOptions(options)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    if (std::int32_t r = engine_.SetWriteOptions(writeOptions_)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }

    // The project is emptied first, so only the record built from cuePath is burned.
    if (std::int32_t r = engine_.ClearAll()) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    if (std::int32_t r = engine_.AddFile(record)) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    if (std::int32_t r = engine_.Prepare()) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }

    std::int32_t r = engine_.Burn();
    // These three codes all mean there is no blank disc. They get a plain message, a log line and
    // an eject instead of the engine's error text.
    if (r == kCdNoBlankDiscA || r == kCdNoBlankDiscB || r == kCdNoDisc) {
        messages_.Show(kCdNoBlankDiscMessage, kWriterBoxCaption, platform::MB_OK);
        host_.LogLine(kCdNoBlankDiscLog);
        engine_.EjectDevice();
        return kCdWriterFailed;
    }
    if (r != 0) {
        ShowEngineError(r);
        return kCdWriterFailed;
    }
    // Reached only once Burn accepted the job; its completion comes later through the burn-done
    // callback.
    host_.MarkBurned();
    return kCdWriterOk;
}

std::int32_t CdWriter::AbortCd() {
    return engine_.Abort();
}

void CdWriter::EjectCd() {
    engine_.EjectDevice();
}
