// The translation files as the build leaves them: every text of the programs translated, with
// the same placeholders and accelerators, and the translations as the programs use them.
#include "platform/qt/ui_language.h"
#include "qt_test_app.h"
#include "support/translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kLanguages[] = {"de", "fr"};

struct Entry {
    QString context, source, translation, type;
};

std::vector<Entry> ReadTs(const QString& path) {
    std::vector<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            entry = {context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            entry.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            entry.type = xml.attributes().value("type").toString();
            entry.translation = xml.readElementText();
            entries.push_back(entry);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

QSet<QString> Placeholders(const QString& text) {
    QSet<QString> found;
    static const QRegularExpression kArg("%[1-9]");
    for (const QRegularExpressionMatch& m : kArg.globalMatch(text))
        found.insert(m.captured());
    return found;
}

bool HasAccelerator(const QString& text) {
    static const QRegularExpression kAccelerator("&[^&\\s]");
    return text.contains(kAccelerator);
}

TEST(TranslationFiles, EveryTextIsTranslatedWithItsPlaceholdersAndAccelerator) {
    for (const char* language : kLanguages) {
        const QString path = QString(PELLAM_SOURCE_DIR "/translations/pellam_%1.ts").arg(language);
        SCOPED_TRACE(path.toStdString());
        const std::vector<Entry> entries = ReadTs(path);
        // The main window's and the Start Burning window's texts at the least.
        ASSERT_GT(entries.size(), 100u);
        for (const Entry& e : entries) {
            const std::string where = (e.context + ": " + e.source).toStdString();
            // Unfinished: a text added without its translation; vanished or obsolete: one the
            // sources no longer have.
            EXPECT_TRUE(e.type.isEmpty()) << e.type.toStdString() << " " << where;
            EXPECT_FALSE(e.translation.trimmed().isEmpty()) << where;
            EXPECT_EQ(Placeholders(e.translation), Placeholders(e.source)) << where;
            EXPECT_EQ(HasAccelerator(e.translation), HasAccelerator(e.source)) << where;
            // A file dialog's filter: its description is translated, its patterns never.
            if (e.source.endsWith("||")) {
                EXPECT_EQ(e.translation.section('|', 1), e.source.section('|', 1)) << where;
            }
        }
        EXPECT_TRUE(
            QFile::exists(QString(PELLAM_BIN_DIR "/translations/pellam_%1.qm").arg(language)));
    }
}

// The German translation loaded, as a German user's window has it.
struct GermanWindow : ::testing::Test {
    QTranslator german;
    void SetUp() override {
        QtTestApp();
        ASSERT_TRUE(german.load("pellam_de", PELLAM_BIN_DIR "/translations"));
        QCoreApplication::installTranslator(&german);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&german); }
};

// The logic's texts as a window shows them: marked texts, texts filled from a marked template
// (arguments translated too, where they are shown texts themselves), and anything else unchanged.
TEST_F(GermanWindow, ShownTextsOfTheLogicAreTranslatedWithTheirArguments) {
    const std::string elapsed =
        support::TrFill(PELLAM_TR_NOOP("Pellam", "Elapsed Time : %1"), {"00:03:07.0"});
    const std::string link =
        support::TrFill(PELLAM_TR_NOOP("Pellam", "Unable to open hyperlink:\n%1"),
                        {PELLAM_TR_NOOP("Pellam", "The specified file was not found.")});
    const std::string paragraphs =
        support::TrFill(support::kTrParagraphs,
                        {"The path \"/x\" is too long: it has 300 bytes, and at most 255 fit.",
                         PELLAM_TR_NOOP("Pellam", "Please choose another Temp Folder.")});
    support::TrFill(PELLAM_TR_NOOP("Pellam", "The path \"%1\" is too long: it has %2 bytes, and at "
                                             "most %3 fit."),
                    {"/x", "300", "255"});
    // Why a file is refused: the rate and the disc are shown texts of their own.
    const std::string refusal = support::TrFill(
        PELLAM_TR_NOOP("Pellam", "The picture is %1x%2 at %3, but %4 needs %5."),
        {"640", "480", support::TrFill(PELLAM_TR_NOOP("Pellam", "%1 frames/s"), {"25"}),
         PELLAM_TR_NOOP("Pellam", "a VCD"),
         PELLAM_TR_NOOP("Pellam", "352x240 at 29.97 or 23.976 frames/s, or 352x288 at 25")});
    struct Case {
        std::string shown;
        const char* expected;
    } cases[] = {
        {"Can't find writer with burning capabilities.",
         "Es wurde kein Laufwerk gefunden, das brennen kann."},
        {elapsed, "Verstrichene Zeit: 00:03:07.0"},
        {link, "Der Link lässt sich nicht öffnen:\nDie angegebene Datei wurde nicht gefunden."},
        {paragraphs, "Der Pfad „/x“ ist zu lang: Er hat 300 Byte, erlaubt sind höchstens 255.\n\n"
                     "Bitte wählen Sie einen anderen temporären Ordner."},
        {refusal, "Das Bild hat 640x480 bei 25 Bilder/s, aber eine VCD braucht 352x240 bei 29.97 "
                  "oder 23.976 Bilder/s oder 352x288 bei 25."},
        {"/home/user/clip.mpg", "/home/user/clip.mpg"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::TrText(c.shown).toStdString(), c.expected) << c.shown;
}

// What a burn tells the desktop from the window: why the machine stays awake and the
// notification in the user's language; the progress as it is.
TEST_F(GermanWindow, TheDesktopHearsTheWindowsLanguage) {
    platform::RecordingDesktopSession recording;
    platform::TranslatedDesktopSession session(recording);
    session.InhibitSleep("Burning a disc");
    session.ShowProgress(0.5, true);
    session.Notify("Burn failed", "Failed to make XML file.");
    session.ReleaseSleep();
    EXPECT_EQ(recording.Take(),
              (std::vector<std::string>{
                  "inhibit Eine Disc wird gebrannt", "progress 0.50 shown",
                  "notify Brennen fehlgeschlagen | Die XML-Datei ließ sich nicht erstellen.",
                  "release"}));
}

} // namespace
