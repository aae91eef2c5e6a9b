// The burner's user settings, kept between runs in param.ini of the user's configuration folder
// and held in one process-wide object while the program runs.
#pragma once

#include "engines/write_options.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct BurnSettings {
    // The folders are kept whole or not at all: at most this many bytes, never cut.
    static constexpr std::size_t kFolderChars = 1023;

    char outputFolder[1025];
    char tempFolder[1025];
    std::int32_t aspectRatio; // 0 = 4:3, 1 = 16:9
    std::int32_t letterBox;   // 1 = add a letter box
    std::int32_t tvType;      // 0 = NTSC, 1 = PAL
    // The cdrdao driver of VideoCD and SVCD writes; kept in a section of its own, so that the
    // keys above read as they always did.
    engines::CdDriver cdDriver = engines::CdDriver::GenericMmcRaw;

    BurnSettings(); // empty texts, zero integers, not loaded

    // Reads the file at start-up: keys absent give the defaults, and so do folders longer than
    // kFolderChars (a cut folder would be some other folder) and a driver name that is neither
    // driver. A missing file is no error.
    void Load();
    void Load(const std::string& path);

    // Writes the keys at exit, keeping everything else in the file; the file, its folder and
    // its sections are created when missing. Nothing is written when Load never ran, so a run that
    // ended early leaves the stored values as they are. False when the file could not be written
    // (or exists but could not be read, so it is left alone). A folder holding a line break is
    // not written (an INI value is one line): only the default output folder can hold one, and
    // the next Load gives it again.
    bool Save() const;
    bool Save(const std::string& path) const;

    bool Loaded() const { return m_bLoaded; }

    // False, with the field unchanged, for a folder longer than kFolderChars.
    bool SetOutputFolder(const std::string& folder);
    bool SetTempFolder(const std::string& folder);

    // $XDG_CONFIG_HOME/Pellam/param.ini, or ~/.config/Pellam/param.ini.
    static std::string FilePath();
    // $HOME/Pellam/.
    static std::string DefaultOutputFolder();

  private:
    bool m_bLoaded = false;
};

extern BurnSettings g_settings;
