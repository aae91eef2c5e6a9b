/*
 * Finds app.ini and the help index beside the program or under the shared install folder, and
 * builds the About box's caption and version text from the version in app.ini.
 */
#include "platform/about_box.h"

#include "platform/ini_file.h"
#include "support/regular_file.h"
#include "support/translate.h"

#include <sys/stat.h>

namespace {} // namespace

std::string AppIniPath(const std::string& appFolder) {
    std::string beside = appFolder + "app.ini";
    if (support::IsRegularFile(beside)) return beside;
    return appFolder + "../share/pellam/app.ini";
}

std::string ReadAppVersion(const std::string& appIniPath) {
    // The buffer holds nine characters and the terminator, so a longer AppVer is cut to what fits.
    char text[10] = {};
    platform::GetPrivateProfileString("main", "AppVer", "", text, sizeof text, appIniPath);
    return text;
}

AboutView MakeAboutView(const std::string& title, const std::string& appFolder) {
    AboutView v;
    v.caption = support::TrFill(PELLAM_TR_NOOP("Pellam", "About %1"), {title});
    // The version is appended straight to the title, e.g. "X " and "2.1" give "X 2.1".
    v.versionText = title + ReadAppVersion(AppIniPath(appFolder));
    return v;
}

std::string HelpIndexPath(const std::string& appFolder) {
    std::string beside = appFolder + "help/index.html";
    if (support::IsRegularFile(beside)) return beside;
    std::string installed = appFolder + "../share/pellam/help/index.html";
    if (support::IsRegularFile(installed)) return installed;
    // When neither exists the path beside the program is returned.
    return beside;
}

std::intptr_t OpenUrl(platform::Shell& shell, const std::string& address) {
    return shell.Open(address);
}
