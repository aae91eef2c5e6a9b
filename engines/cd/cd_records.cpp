/*
 * Builds the fixed-layout records handed to the CD engine. Medium info and burn options start
 * zeroed, then every named field is set to -1 and each text field to the same preset text. File
 * records carry a source path, the target folder "\", and the flag and value of a scan or a burn.
 */
#include "engines/cd/cd_engine.h"

#include "support/fixed_field.h"

#include <cstring>

namespace engines {

CdMediumInfo PresetCdMediumInfo() {
    CdMediumInfo info;
    // Zeroing first gives every one of the 70 packed bytes a defined value.
    std::memset(&info, 0, sizeof info);
    support::CopyCutToField(info.typeName, sizeof info.typeName, "BS_NDEF");
    info.status = -1;
    info.value32 = info.value40 = info.value48 = -1.0;
    info.value56 = info.value60 = info.value64 = -1;
    info.value68 = -1;
    return info;
}

CdBurnOptions PresetCdBurnOptions() {
    CdBurnOptions o;
    std::memset(&o, 0, sizeof o); // the bytes the burner leaves unset stay zero
    support::CopyCutToField(o.label, sizeof o.label, "BS_NDEF");
    o.value128 = -1;
    o.value132 = o.value133 = -1;
    support::CopyCutToField(o.text134, sizeof o.text134, "BS_NDEF");
    o.value394 = o.value395 = o.value396 = o.value397 = -1;
    o.value400 = -1;
    o.value404 = o.value405 = -1;
    o.value408 = -1;
    return o;
}

namespace {
CdFileRecord MakeRecord(const std::string& path, std::uint8_t flag, std::int32_t value) {
    CdFileRecord r;
    std::memset(&r, 0, sizeof r);
    // A path longer than the 260-byte field is cut to fit.
    support::CopyCutToField(r.sourcePath, sizeof r.sourcePath, path);
    support::CopyCutToField(r.targetFolder, sizeof r.targetFolder, "\\");
    r.flag = flag;
    r.value = value;
    return r;
}
} // namespace

CdFileRecord MakeCdScanRecord(const std::string& mpegPath) {
    return MakeRecord(mpegPath, 1, 0);
}
CdFileRecord MakeCdBurnRecord(const std::string& cuePath) {
    return MakeRecord(cuePath, 0, 2);
}

} // namespace engines
