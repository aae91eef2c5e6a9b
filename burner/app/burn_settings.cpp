/*
 * Holds the burn settings in the global g_settings and keeps them in param.ini under the
 * configuration folder. Load reads each key with a default, and an output folder that is too long
 * falls back to the home-based default. Save writes the file only after a Load: it first reads the
 * existing file so that other keys survive, then sets these keys. The folders are fixed 1025-byte
 * fields capped at kFolderChars.
 */
#include "burn_settings.h"

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "support/fixed_field.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

BurnSettings g_settings;

namespace {

const char kSection[] = "Vandrel";
const char kMainSection[] = "main";
const char kWriterSection[] = "Writer";
const char kCdDriverKey[] = "CdDriver";

// Each field must hold kFolderChars characters plus the terminator.
static_assert(sizeof BurnSettings::outputFolder > BurnSettings::kFolderChars);
static_assert(sizeof BurnSettings::tempFolder > BurnSettings::kFolderChars);

// An over-long text returns false without calling CopyToField, and the field is left unchanged.
bool CopyFolder(char (&field)[1025], const std::string& text) {
    return text.size() <= BurnSettings::kFolderChars && support::CopyToField(field, text);
}

// INI values are single lines, so a folder containing CR or LF is not written and the file keeps
// its old value.
bool OneLine(const char* text) {
    return std::strpbrk(text, "\r\n") == nullptr;
}

std::string FormatInt(std::int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

} // namespace

BurnSettings::BurnSettings() : aspectRatio(0), letterBox(0), tvType(0) {
    outputFolder[0] = '\0';
    tempFolder[0] = '\0';
}

// When there is no configuration folder the path is empty; Load then uses only defaults and Save
// returns false.
std::string BurnSettings::FilePath() {
    std::string folder = platform::ConfigFolder();
    return folder.empty() ? std::string() : folder + "param.ini";
}

// HOME comes first, then the password entry. Trailing slashes are stripped, so "/home/u/" gives
// "/home/u/Pellam/"; with no home at all the result is "/Pellam/".
std::string BurnSettings::DefaultOutputFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    std::string base = home && *home ? home : "";
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/Pellam/";
}

bool BurnSettings::SetOutputFolder(const std::string& folder) {
    return CopyFolder(outputFolder, folder);
}
bool BurnSettings::SetTempFolder(const std::string& folder) {
    return CopyFolder(tempFolder, folder);
}

void BurnSettings::Load() {
    Load(FilePath());
}

void BurnSettings::Load(const std::string& path) {
    platform::IniFile ini;
    // The load result is ignored, so a missing file gives every default; LetterBox defaults to 1,
    // the others to 0.
    if (!path.empty()) ini.Load(path);
    aspectRatio = ini.GetInt(kSection, "AspectRatio", 0);
    letterBox = ini.GetInt(kSection, "LetterBox", 1);
    if (!CopyFolder(outputFolder, ini.GetString(kSection, "OutputFolder", DefaultOutputFolder())))
        CopyFolder(outputFolder, DefaultOutputFolder());
    if (!CopyFolder(tempFolder, ini.GetString(kSection, "TempFolder", ""))) tempFolder[0] = '\0';
    tvType = ini.GetInt(kMainSection, "TVType", 0);
    // The driver is reset first, so GenericMmcRaw stands unless ParseCdDriver sets another one.
    cdDriver = engines::CdDriver::GenericMmcRaw;
    engines::ParseCdDriver(ini.GetString(kWriterSection, kCdDriverKey, ""), cdDriver);
    m_bLoaded = true;
}

bool BurnSettings::Save() const {
    return Save(FilePath());
}

bool BurnSettings::Save(const std::string& path) const {
    // The m_bLoaded guard keeps settings that were never loaded from being written over the file.
    if (!m_bLoaded || path.empty()) return false;
    std::size_t slash = path.rfind('/');
    // A slash at position 0 means the file sits in the root folder, so there is no folder to
    // create.
    if (slash != std::string::npos && slash > 0 && !platform::MakeFolders(path.substr(0, slash)))
        return false;
    platform::IniFile ini;
    // A read error stops the save, so an unreadable existing file is not replaced by one holding
    // only these keys.
    if (ini.Load(path) == platform::IniFile::LoadResult::Error) return false;
    if (OneLine(outputFolder)) ini.Set(kSection, "OutputFolder", outputFolder);
    if (OneLine(tempFolder)) ini.Set(kSection, "TempFolder", tempFolder);
    ini.Set(kSection, "AspectRatio", FormatInt(aspectRatio));
    ini.Set(kSection, "LetterBox", FormatInt(letterBox));
    ini.Set(kMainSection, "TVType", FormatInt(tvType));
    ini.Set(kWriterSection, kCdDriverKey, std::string(engines::CdDriverName(cdDriver)));
    return ini.Save(path);
}
