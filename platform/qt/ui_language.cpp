#include "platform/qt/ui_language.h"

#include "support/translate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <filesystem>
#include <memory>

namespace platform {

namespace {

constexpr char kProgramsCatalogue[] = "pellam";

// The language of the catalogue loaded for the system locale; empty when there is none.
QString Install(const QString& catalogue, const QString& folder) {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QLocale::system(), catalogue, "_", folder)) return {};
    const QString language = translator->language().section('_', 0, 0);
    // Owned by the application from here on.
    QCoreApplication::installTranslator(translator.release());
    return language;
}

} // namespace

std::string TranslationsFolderBeside(const std::string& appFolder) {
    const std::string beside = appFolder + "translations";
    if (std::filesystem::is_directory(beside)) return beside;
    return appFolder + "../share/pellam/translations";
}

QString InstallUiLanguage(const std::string& appFolder) {
    std::setlocale(LC_NUMERIC, "C");
    if (!QCoreApplication::instance()) return {};
    // Qt's own texts first: the standard buttons of the message boxes and file dialogs.
    Install("qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return Install(kProgramsCatalogue, QString::fromStdString(TranslationsFolderBeside(appFolder)));
}

QString TrText(const std::string& english) {
    if (english.empty()) return {};
    const QString source = QString::fromStdString(english);
    const QString exact = QCoreApplication::translate(support::kTrContext, english.c_str());
    if (exact != source) return exact;
    support::TrMatch match;
    if (!support::TrFind(english, match)) return source;
    const QString marked = QCoreApplication::translate(support::kTrContext, match.marked);
    // An argument may itself be a shown text ("Unable to open hyperlink:\n%1" and its reason).
    for (std::string& arg : match.args)
        arg = TrText(arg).toStdString();
    return QString::fromStdString(support::FillArgs(marked.toStdString(), match.args));
}

void TranslatedDesktopSession::InhibitSleep(const std::string& why) {
    session_.InhibitSleep(TrText(why).toStdString());
}

void TranslatedDesktopSession::Notify(const std::string& summary, const std::string& body) {
    session_.Notify(TrText(summary).toStdString(), TrText(body).toStdString());
}

} // namespace platform
