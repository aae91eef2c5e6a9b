// Pellam: the launcher. One instance per user; its whole life is the main window.
// "--screenshot DIR" saves pictures of its windows into DIR instead of running.
#include "launcher/launcher_screenshots.h"
#include "launcher/launcher_wnd.h"
#include "platform/desktop_ids.h"
#include "platform/program_folder.h"
#include "platform/qt/control_map.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/ui_language.h"
#include "skin/skin_engine.h"

#include <QApplication>

#include <cstring>

int main(int argc, char** argv) {
    QString screenshotDir;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshotDir = QString::fromLocal8Bit(argv[i + 1]);

    // A second launcher ends at once, without a window or a message.
    std::unique_ptr<platform::InstanceLock> lock = CLauncherLogic::AcquireInstance();
    if (!lock) return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Pellam");
    QApplication::setDesktopFileName(platform::kLauncherDesktopId);
    platform::InstallUiLanguage(platform::GetAppFolder());
    platform::QtMessageBoxes boxes;
    platform::SetMessageBoxes(&boxes);
    const std::unique_ptr<platform::ControlMap> controlMap =
        platform::StartControlMapFromEnvironment();

    const bool skinned = skin::StartEngine(nullptr, "Pellam") == 1;
    if (skinned) {
        skin::LoadSkinFromResource(nullptr, 129, skin::kSkinResourceType);
        skin::SetDialogSkinName("Dialog");
    }
    int result = 0;
    {
        QtBurnerProcess process;
        CLauncherDlg dialog(process, platform::GetAppFolder(), boxes);
        if (screenshotDir.isEmpty())
            RunLauncherWindow(dialog);
        else
            result = TakeLauncherScreenshots(dialog, screenshotDir);
    }
    if (skinned) skin::ShutdownEngine();
    platform::SetMessageBoxes(nullptr);
    return result;
}
