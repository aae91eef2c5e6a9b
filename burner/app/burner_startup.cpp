/*
 * Starts and ends the burner process. The disc mode comes from the first "#" after the program
 * name, then a registry version gate and the mplex library and entry load, and only then the skin,
 * settings, title and main dialog. InitInstance records in m_stage the step it stopped at and
 * returns false in every case, the dialog having run inside it. ExitInstance frees the library,
 * clears its process-wide globals, saves the settings and shuts down a started skin.
 */
#include "burner_startup.h"

#include "burner/app/helper_tools.h"
#include "support/translate.h"

#include <cstring>
#include <utility>

int DiscMode = DISC_VCD;
platform::LibraryHandle g_hMjpgTools = nullptr;
void* g_pfnMplex = nullptr;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

struct VersionRow {
    const char* prefix;
    int version;
};

const VersionRow kVersions[] = {
    {"4.05.00.0155", 50}, {"4.05.01.1721", 50}, {"4.05.01.1998", 50}, {"4.06.02.0436", 60},
    {"4.07.00.0700", 70}, {"4.07.00.0716", 71}, {"4.08.00.0400", 80}, {"4.08.01.0881", 85},
    {"4.09.00.0900", 90}, {"4.09.00.0901", 91}, {"4.09.00.0902", 92},
};

} // namespace

bool ParseDiscMode(const char* commandLine) {
    if (!commandLine) return false;
    const char* p = commandLine;
    // A quoted program name is skipped to its closing quote and an unquoted one to the first
    // blank, so a "#" inside the name never chooses the mode.
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p == '"') ++p;
    } else {
        while (*p && !IsBlank(*p))
            ++p;
    }
    while (IsBlank(*p))
        ++p;
    if (!*p) return false;
    // The first "#" in the rest counts, and only the character after it: "pellam #DVD" gives DVD,
    // "pellam #S" SVCD, and "pellam #x" returns false with DiscMode unchanged.
    const char* hash = std::strchr(p, '#');
    if (!hash) return false;
    switch (hash[1]) {
    case 'D':
        DiscMode = DISC_DVD;
        return true;
    case 'S':
        DiscMode = DISC_SVCD;
        return true;
    case 'V':
        DiscMode = DISC_VCD;
        return true;
    default:
        return false;
    }
}

std::string CommandLineFromArgs(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (!argv || !argv[i]) break;
        std::string arg = argv[i];
        if (i > 0) line += ' ';
        // Only the program name is quoted, and only when it holds a blank or tab, which is what
        // ParseDiscMode skips; later arguments are joined as they are.
        bool quote = i == 0 && arg.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

int GetDirectXVersion(const platform::Registry& registry, platform::MessageBoxes& boxes) {
    const std::string key = "SOFTWARE\\Microsoft\\DirectX\\";
    std::string value;
    // A key without a readable "Version" is as good as no key: the gate must not pass on it.
    if (!registry.KeyExists(platform::RegistryRoot::LocalMachine, key) ||
        !registry.ReadString(platform::RegistryRoot::LocalMachine, key, "Version", value)) {
        boxes.Show(PELLAM_TR_NOOP("Pellam", "Fail to read register!  "), "", platform::MB_OK);
        return -1;
    }
    // The first 12 characters are matched against each row's prefix; without a match the fourth
    // character decides, so "4.09.00.0999" gives 90 and a value of three characters or fewer gives
    // 93.
    if (value.size() > 255) value.resize(255);
    for (const VersionRow& row : kVersions) {
        if (value.compare(0, 12, row.prefix) == 0) return row.version;
    }
    switch (value.size() > 3 ? value[3] : '\0') {
    case '5':
        return 50;
    case '6':
        return 60;
    case '7':
        return 70;
    case '8':
        return 80;
    case '9':
        return 90;
    default:
        return 93;
    }
}

const char* TitleForDiscMode(int mode) {
    switch (mode) {
    case DISC_SVCD:
        return PELLAM_TR_NOOP("Pellam", "Orvanta MPEG to SVCD Burner ");
    case DISC_DVD:
        return "Pellam ";
    default:
        return PELLAM_TR_NOOP("Pellam", "Orvanta MPEG to VCD Burner ");
    }
}

CBurnerApp::CBurnerApp(Services services) : m_services(std::move(services)) {}

bool CBurnerApp::InitInstance(const std::string& commandLine) {
    if (!ParseDiscMode(commandLine.c_str())) {
        m_stage = Stage::NoDiscMode;
        return false;
    }
    // A failed registry read gives -1, so two boxes appear: the read failure and this one.
    if (GetDirectXVersion(m_services.registry, m_services.boxes) < 80) {
        m_services.boxes.Show(
            PELLAM_TR_NOOP("Pellam", "This program needs directX 8.0 or greater to run!   "), "",
            platform::MB_OK);
        m_stage = Stage::NoDirectX;
        return false;
    }
    g_hMjpgTools = m_services.loader.Load(kMjpgToolsLibrary);
    if (!g_hMjpgTools) {
        m_services.boxes.Show(PELLAM_TR_NOOP("Pellam", "Can't load mplex DLL!"), "",
                              platform::MB_OK);
        m_stage = Stage::NoLibrary;
        return false;
    }
    g_pfnMplex = m_services.loader.Symbol(g_hMjpgTools, kMplexEntry);
    if (!g_pfnMplex) {
        m_services.boxes.Show(PELLAM_TR_NOOP("Pellam", "Load mplex DLL error!"), "",
                              platform::MB_OK);
        m_stage = Stage::NoEntry;
        return false;
    }
    // Shut down at exit only what did start; a failed start leaves the plain look.
    if (m_services.skin.Start() != 0) {
        m_services.skin.LoadSkinFromResource(nullptr, kSkinResource, kSkinResourceType);
        m_bSkinStarted = 1;
    }
    if (m_services.settingsPath.empty())
        m_services.settings.Load();
    else
        m_services.settings.Load(m_services.settingsPath);
    m_strTitle = TitleForDiscMode(DiscMode);
    // The window still opens: the list can be made, and what is missing may be installed
    // before Start.
    const std::string missingTools = MissingToolsMessage(MissingHelperTools(DiscMode));
    if (!missingTools.empty())
        m_services.boxes.Show(missingTools, "", platform::MB_OK | platform::MB_ICONWARNING);
    // m_stage becomes DialogRan only once RunMainDialog has returned.
    m_services.mainDialog.RunMainDialog(m_strTitle);
    m_stage = Stage::DialogRan;
    return false;
}

int CBurnerApp::ExitInstance() {
    if (g_hMjpgTools) m_services.loader.Free(g_hMjpgTools);
    g_hMjpgTools = nullptr;
    g_pfnMplex = nullptr;
    // Save writes nothing when Load never ran, so an exit after a failed early step leaves the
    // stored settings as they were.
    if (m_services.settingsPath.empty())
        m_services.settings.Save();
    else
        m_services.settings.Save(m_services.settingsPath);
    if (m_bSkinStarted == 1) {
        m_services.skin.Shutdown();
        m_bSkinStarted = 0;
    }
    return 0;
}
