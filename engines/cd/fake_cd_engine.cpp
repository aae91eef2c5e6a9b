/*
 * Implements the CdEngine calls as a scripted double for tests. Each call first goes through Call.
 * Call appends the call's shown form to the log under the mutex, and returns the code the test set
 * for that call name in failures. Only on a zero code does a call change the fake's state, such as
 * the project, the added files, the options or the selected device. Device and medium answers come
 * from the devices table through currentDevice, which SetDevice picks by drive letter. The
 * callback setters store their function and user pointer. The Fire methods invoke the stored ones
 * directly on the caller's thread, without taking the lock.
 */
#include "engines/cd/fake_cd_engine.h"

#include "support/fixed_field.h"

#include <cstring>

namespace engines {

std::vector<std::string> FakeCdEngine::Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy made under the lock, so a test can read the log while another thread is still
    // calling.
    return calls_;
}

std::int32_t FakeCdEngine::Call(const std::string& name, const std::string& shown) {
    std::lock_guard<std::mutex> guard(lock_);
    // Failures are looked up by bare name, so a code set for "Erase" fails every Erase call,
    // whatever the mode shown in the log.
    calls_.push_back(shown.empty() ? name : shown);
    auto it = failures.find(name);
    return it == failures.end() ? 0 : it->second;
}

bool FakeCdEngine::FireProcess(float percent) {
    if (!process_) return false;
    // Only the percent is scripted; every other progress argument is passed as zero.
    process_(percent, 0, 0, 0, 0, 0, 0, processUser_);
    return true;
}

bool FakeCdEngine::FireFinalize() {
    if (!finalize_) return false;
    finalize_(finalizeUser_);
    return true;
}

bool FakeCdEngine::FireBurnDone(const char* errorText) {
    if (!burnDone_) return false;
    burnDone_(errorText, burnDoneUser_);
    return true;
}

bool FakeCdEngine::FireEraseDone(bool failed) {
    if (!eraseDone_) return false;
    // The flag reaches the callback as 1 for failed and 0 otherwise.
    eraseDone_(failed ? 1 : 0, eraseDoneUser_);
    return true;
}

bool FakeCdEngine::FireLog(const std::string& line) {
    if (!log_) return false;
    log_(line.c_str(), logUser_);
    return true;
}

std::vector<int> FakeCdEngine::WriteSpeeds() {
    // The speeds are keyed by the selected device's drive letter. The result is empty when no
    // device is selected, when its text is empty, or when no entry exists.
    if (currentDevice < 0 || devices[currentDevice].text.empty()) return {};
    auto it = writeSpeeds.find(devices[currentDevice].text[0]);
    return it == writeSpeeds.end() ? std::vector<int>{} : it->second;
}

bool FakeCdEngine::FireScanProgress(float percent) {
    if (!scanProgress_) return false;
    scanProgress_(percent, 0, scanProgressUser_);
    return true;
}

bool FakeCdEngine::FireScanDone(const std::string& path, bool invalid, int width, int height,
                                int bitRate, double frameRate) {
    if (!scanDone_) return false;
    scanDone_(path.c_str(), 0, invalid ? 1 : 0, 0, width, height, bitRate, frameRate, 0, 0,
              scanDoneUser_);
    return true;
}

std::int32_t FakeCdEngine::Initialize(const char*, int value) {
    // The text argument is ignored; only the value appears in the log.
    return Call("Initialize", "Initialize(" + std::to_string(value) + ")");
}

std::int32_t FakeCdEngine::CreateProject(std::int32_t kind) {
    std::int32_t r = Call("CreateProject", "CreateProject(" + std::to_string(kind) + ")");
    // The project kind changes only on success, and DeleteProject sets it back to 0 the same way.
    if (r == 0) project = kind;
    return r;
}

std::int32_t FakeCdEngine::DeleteProject() {
    std::int32_t r = Call("DeleteProject", "");
    if (r == 0) project = 0;
    return r;
}

std::int32_t FakeCdEngine::ClearAll() {
    std::int32_t r = Call("ClearAll", "");
    if (r == 0) addedFiles.clear();
    return r;
}

std::int32_t FakeCdEngine::AddFile(CdFileRecord record) {
    std::int32_t r = Call("AddFile", "AddFile(" + std::string(record.sourcePath) + ")");
    if (r == 0) addedFiles.push_back(record);
    return r;
}

std::int32_t FakeCdEngine::GetDevices(CdDeviceList& list, std::int32_t& count, int reserved) {
    std::int32_t r = Call("GetDevices", "GetDevices(" + std::to_string(reserved) + ")");
    if (r != 0) return r;
    // The whole list is zeroed first, so unused slots and the tail of each text are zero. Since
    // list is an array reference, sizeof covers the entire array.
    std::memset(list, 0, sizeof list);
    count = 0;
    for (const FakeCdDevice& d : devices) {
        // At most kCdDeviceSlots devices are reported; further table entries are left out.
        if (count == kCdDeviceSlots) break;
        support::CopyCutToField(list[count++], kCdDeviceTextSize, d.text);
    }
    return 0;
}

std::int32_t FakeCdEngine::SetDevice(char driveLetter) {
    // The call is logged before the search. An unknown letter therefore still shows in Calls,
    // returns 1 and leaves currentDevice as it was.
    std::int32_t r = Call("SetDevice", std::string("SetDevice(") + driveLetter + ")");
    if (r != 0) return r;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!devices[i].text.empty() && devices[i].text[0] == driveLetter) {
            currentDevice = static_cast<int>(i);
            return 0;
        }
    }
    return 1;
}

std::int32_t FakeCdEngine::GetDeviceCapabilities(std::uint32_t& mask) {
    std::int32_t r = Call("GetDeviceCapabilities", "");
    if (r != 0) return r;
    // Without a selected device this returns 1 and leaves mask untouched.
    if (currentDevice < 0) return 1;
    mask = devices[currentDevice].capabilities;
    return 0;
}

std::int32_t FakeCdEngine::GetMediumInformation(CdMediumInfo& info) {
    std::int32_t r = Call("GetMediumInformation", "");
    if (r != 0) return r;
    if (currentDevice < 0) return 1;
    const FakeCdMedium& m = devices[currentDevice].medium;
    // The medium's scripted result is returned as is, with info left unchanged. For NoDisc() that
    // result is kCdNoDisc.
    if (m.result != 0) return m.result;
    support::CopyCutToField(info.typeName, sizeof info.typeName, m.typeName);
    info.status = m.status;
    return 0;
}

std::int32_t FakeCdEngine::GetOptions(CdBurnOptions& options) {
    std::int32_t r = Call("GetOptions", "");
    if (r == 0) options = currentOptions;
    return r;
}

std::int32_t FakeCdEngine::SetOptions(CdBurnOptions options) {
    std::int32_t r = Call("SetOptions", "");
    if (r == 0) {
        // setOptions keeps every accepted set in order, while currentOptions holds only the last
        // one, which GetOptions then reports.
        setOptions.push_back(options);
        currentOptions = options;
    }
    return r;
}

std::int32_t FakeCdEngine::Prepare() {
    // Prepare, Burn, Erase, Abort and EjectDevice only log their call and return the scripted
    // code.
    return Call("Prepare", "");
}
std::int32_t FakeCdEngine::Burn() {
    return Call("Burn", "");
}

std::int32_t FakeCdEngine::Erase(int mode) {
    return Call("Erase", "Erase(" + std::to_string(mode) + ")");
}

std::int32_t FakeCdEngine::Abort() {
    return Call("Abort", "");
}
std::int32_t FakeCdEngine::EjectDevice() {
    return Call("EjectDevice", "");
}

std::int32_t FakeCdEngine::GetText(std::int32_t code, char* buffer, std::int32_t& size) {
    std::int32_t r =
        Call("GetText", "GetText(" + std::to_string(code) + "," + std::to_string(size) + ")");
    if (r != 0) return r;
    auto it = texts.find(code);
    // Codes without a scripted text get a generated one, so every code yields some text.
    std::string text = it != texts.end() ? it->second : "engine error " + std::to_string(code);
    // On entry, size is the buffer's capacity. A zero or negative capacity fails with 1, after the
    // call has been logged.
    if (size <= 0) return 1;
    support::CopyCutToField(buffer, static_cast<std::size_t>(size), text);
    // On return, size holds the length of the text as it stands in the buffer, which may be cut.
    size = static_cast<std::int32_t>(std::strlen(buffer));
    return 0;
}

std::int32_t FakeCdEngine::SetVideoScannerEventCallback(CdScanProgressFn fn, void* user) {
    // The callback is stored before Call, so it stays registered even when the test scripts a
    // failure code for this setter.
    scanProgress_ = fn;
    scanProgressUser_ = user;
    return Call("SetVideoScannerEventCallback", "");
}

std::int32_t FakeCdEngine::SetVideoScanDoneEventCallback(CdScanDoneFn fn, void* user) {
    scanDone_ = fn;
    scanDoneUser_ = user;
    return Call("SetVideoScanDoneEventCallback", "");
}

std::int32_t FakeCdEngine::SetProcessEventCallback(CdProcessFn fn, void* user) {
    process_ = fn;
    processUser_ = user;
    return Call("SetProcessEventCallback", "");
}

std::int32_t FakeCdEngine::SetFinalizeEventCallback(CdFinalizeFn fn, void* user) {
    finalize_ = fn;
    finalizeUser_ = user;
    return Call("SetFinalizeEventCallback", "");
}

std::int32_t FakeCdEngine::SetBurnDoneEventCallback(CdBurnDoneFn fn, void* user) {
    burnDone_ = fn;
    burnDoneUser_ = user;
    return Call("SetBurnDoneEventCallback", "");
}

std::int32_t FakeCdEngine::SetEraseDoneEventCallback(CdEraseDoneFn fn, void* user) {
    eraseDone_ = fn;
    eraseDoneUser_ = user;
    return Call("SetEraseDoneEventCallback", "");
}

} // namespace engines
