// The user's language: the translations of the programs and of Qt's own dialogs, chosen from the
// system locale (LANG, LC_ALL, LC_MESSAGES), and the translation of the logic's shown texts.
#pragma once

#include "platform/desktop_session.h"

#include <QString>

#include <string>

namespace platform {

// The folder of the programs' translations (pellam_<lang>.qm): "translations" beside the program
// in the build tree, else the installed share/pellam/translations.
std::string TranslationsFolderBeside(const std::string& appFolder);

// Installs the translators for QLocale::system() into the running application and keeps the
// C library's number format at "C": QApplication took the whole C locale from the environment,
// and a German one would write "2,5" where the log, the image builder and the tools' arguments
// want "2.5". Returns the language of the programs' translation loaded ("de", "fr"); empty
// when none was (English).
QString InstallUiLanguage(const std::string& appFolder);

// A text the logic made (a status, a prompt, a box's text) in the user's language: the marked
// text itself, or the marked template it was filled from, with the same arguments; unchanged
// when it has no translation.
QString TrText(const std::string& english);

// A window's desktop session: what the user reads of it (why the machine stays awake, the
// notification) in the user's language; the rest passed on unchanged.
class TranslatedDesktopSession : public DesktopSession {
  public:
    explicit TranslatedDesktopSession(DesktopSession& session) : session_(session) {}
    void InhibitSleep(const std::string& why) override;
    void ReleaseSleep() override { session_.ReleaseSleep(); }
    void ShowProgress(double fraction, bool visible) override {
        session_.ShowProgress(fraction, visible);
    }
    void Notify(const std::string& summary, const std::string& body) override;

  private:
    DesktopSession& session_;
};

} // namespace platform
