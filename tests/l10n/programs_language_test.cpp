// The real programs started in the user's language: their windows, as their control maps describe
// them, show the translated captions.
#include "qt_test_app.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Every window title and control text of the maps in the folder.
QStringList ShownTexts(const QString& mapFolder) {
    QStringList texts;
    // Only regular files ending in .json are read, and a file that cannot be opened is skipped for
    // this poll and tried again on the next one.
    for (const QFileInfo& file : QDir(mapFolder).entryInfoList({"*.json"}, QDir::Files)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        // A file that is not valid JSON, or has no "windows" array, gives an empty array and adds
        // nothing, so a map caught half written counts only once it parses. A window or control
        // without "title" or "text" adds an empty string.
        const QJsonArray windows = QJsonDocument::fromJson(f.readAll())["windows"].toArray();
        for (const QJsonValue& window : windows) {
            texts << window["title"].toString();
            for (const QJsonValue& control : window["controls"].toArray())
                texts << control["text"].toString();
        }
    }
    // Duplicates are kept and the order follows the directory listing; callers only test
    // membership.
    return texts;
}

// True for an empty wanted list. Each wanted text must match a shown text exactly, leading and
// trailing spaces included, as in " Disc Type: SVCD".
bool ShowsAll(const QStringList& shown, const QStringList& wanted) {
    for (const QString& w : wanted)
        if (!shown.contains(w)) return false;
    return true;
}

// program is a file name under PELLAM_BIN_DIR, an empty argument means none is passed, and lang
// becomes LANG.
struct Case {
    const char* program;
    const char* argument;
    const char* lang;
    QStringList wanted;
};

TEST(ProgramsLanguage, TheLauncherAndTheBurnerShowTheirCaptionsInTheSystemLanguage) {
    QtTestApp();
    const Case cases[] = {
        {"Vandrel",
         "#V",
         "de_DE.UTF-8",
         {"Orvanta MPEG-zu-VCD-Brenner ", "Dateien hinzufügen", "Entfernen", "Brennen",
          " Disc-Typ: VCD", " 0 Datei(en), Größe: 0.0 MB"}},
        {"Vandrel",
         "#D",
         "fr_FR.UTF-8",
         {"Ajouter des fichiers", "Graver", "Quitter", " Type de disque : DVD"}},
        {"Pellam", "", "de_DE.UTF-8", {"Pellam", "Info", "Hilfe", "Website"}},
        {"Pellam", "", "fr_FR.UTF-8", {"À propos", "Aide", "Site web"}},
        // No translation for the language: the English source texts.
        {"Vandrel",
         "#S",
         "en_GB.UTF-8",
         {"Orvanta MPEG to SVCD Burner ", "Add Files", " Disc Type: SVCD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.argument + " " + c.lang);
        // Each case gets a fresh temporary home, which holds the control maps, settings and temp
        // files of that run only.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString maps = home.filePath("maps");
        QDir().mkpath(maps);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG when the language is chosen,
        // so they are dropped to make LANG decide.
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.remove("LANGUAGE");
        env.insert("LANG", c.lang);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The test reads the windows from this folder.
        env.insert("PELLAM_CONTROL_MAP", maps);
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("TMPDIR", home.path());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args;
        // The Pellam cases have an empty argument and start with no arguments at all.
        if (*c.argument) args << c.argument;
        program.start(QString(PELLAM_BIN_DIR "/") + c.program, args);
        ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();

        // Until the window is up and described, or the program has ended on its own.
        QStringList shown;
        QElapsedTimer waited;
        waited.start();
        // The loop stops on whichever comes first: every wanted text is seen, the program exits,
        // or 30 s pass. The maps are read every 100 ms, and the first read comes after the first
        // sleep.
        while (!ShowsAll(shown, c.wanted) && program.state() == QProcess::Running &&
               waited.elapsed() < 30000) {
            QThread::msleep(100);
            shown = ShownTexts(maps);
        }
        for (const QString& w : c.wanted)
            EXPECT_TRUE(shown.contains(w)) << "not shown: \"" << w.toStdString() << "\" among \""
                                           << shown.join("\", \"").toStdString() << "\"";
        // The program is killed and then waited for, so it is gone before home is removed at the
        // end of the iteration.
        program.kill();
        program.waitForFinished();
    }
}

} // namespace
