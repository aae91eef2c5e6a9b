// A program started under a German locale, as Vandrel and Pellam start: its translation and Qt's
// own are loaded, and printf keeps writing numbers with a point. Each case runs in a process of its
// own, since the locale is taken when the application starts.
#include "platform/qt/ui_language.h"
#include "support/string_format.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int failures = 0;

void Expect(const std::string& what, const std::string& got, const std::string& wanted) {
    if (got == wanted) return;
    std::fprintf(stderr, "%s: \"%s\", not \"%s\"\n", what.c_str(), got.c_str(), wanted.c_str());
    ++failures;
}

struct Language {
    const char* lang;
    const char* language;
    const char* message; // "Please insert a blank CD disc into the writer."
    const char* yes;     // Qt's "&Yes"
};

// Starts an application under LANG, as the programs' main does, checks, and ends the process with
// the number of failed checks.
[[noreturn]] void StartAndCheck(const Language& l) {
    setenv("LANG", l.lang, 1);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"})
        unsetenv(name);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "pellam_test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // What QApplication made of the C locale: German and French write "2,5".
    Expect("locale taken from LANG", support::StringPrintf("%.1f", 2.5), "2,5");
    Expect("language", platform::InstallUiLanguage(PELLAM_BIN_DIR "/").toStdString(), l.language);
    // The sizes of the log and the messages, the frame rates of the checks, the builder's lines.
    Expect("size", support::StringPrintf("%.1f MB", 2.5), "2.5 MB");
    Expect("frame rate", support::StringPrintf("%.3f", 29.97), "29.970");
    Expect("a message of the logic",
           platform::TrText("Please insert a blank CD disc into the writer.").toStdString(),
           l.message);
    // Qt's standard buttons, where Debian ships Qt's translation.
    const QString qtbase =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" + l.language + ".qm";
    if (QFile::exists(qtbase))
        Expect("standard button",
               QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(), l.yes);
    std::fflush(stderr);
    std::_Exit(failures);
}

TEST(UiLanguage, AProgramLoadsItsTranslationsAndKeepsThePointInNumbers) {
    const Language languages[] = {
        {"de_DE.UTF-8", "de", "Bitte legen Sie einen CD-Rohling in den Brenner.", "&Ja"},
        {"fr_FR.UTF-8", "fr", "Veuillez insérer un CD vierge dans le graveur.", "&Oui"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Language& l : languages) {
        SCOPED_TRACE(l.lang);
        if (!std::setlocale(LC_ALL, l.lang)) {
            ADD_FAILURE() << "no " << l.lang << " locale here (scripts/setup.sh makes it)";
            continue;
        }
        std::setlocale(LC_ALL, "C");
        EXPECT_EXIT(StartAndCheck(l), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
