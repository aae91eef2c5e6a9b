// Vandrel, the burner: one process per disc type, named on the command line ("#V", "#S", "#D").
// "--screenshot DIR [files...]" saves pictures of its windows into DIR instead of running.
#include "burner/app/burn_settings.h"
#include "burner/app/burner_startup.h"
#include "burner/app/qt/burner_dialog_host.h"
#include "burner/app/qt/burner_skin_engine.h"
#include "platform/dbus/dbus_desktop_session.h"
#include "platform/desktop_ids.h"
#include "platform/library_loader.h"
#include "platform/program_folder.h"
#include "platform/qt/control_map.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_message_loop.h"
#include "platform/qt/ui_language.h"
#include "platform/registry.h"
#include "platform/shell_open.h"

#include <QApplication>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // QApplication must exist before the desktop name, the language and any widget are set up.
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(platform::kBurnerDesktopId);
    platform::InstallUiLanguage(platform::GetAppFolder());
    const std::unique_ptr<platform::ControlMap> controlMap =
        platform::StartControlMapFromEnvironment();
    platform::QtMessageLoop loop;
    platform::QtMessageBoxes boxes;
    // The message boxes are registered globally for the whole run and are unregistered before they
    // are destroyed at return.
    platform::SetMessageBoxes(&boxes);
    platform::DesktopRegistry registry;
    platform::DlLibraryLoader loader;
    platform::DesktopShell shell;
    BurnerSkinEngine skinEngine;
    QtBurnerDialogHost host(boxes, shell, loop, g_settings);
    // The icon is named as its desktop file.
    platform::DBusDesktopSession desktop(platform::kBurnerDesktopId, platform::kAppIconName);
    host.desktop = &desktop;

    std::vector<const char*> args;
    // Everything after "--screenshot DIR" is taken as files to drop, and none of it reaches the
    // burner's command line. A "--screenshot" given last, without a DIR, is passed on unchanged.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            host.screenshotDir = argv[++i];
            while (i + 1 < argc)
                host.screenshotFiles.push_back(argv[++i]);
            break;
        }
        args.push_back(argv[i]);
    }

    CBurnerApp burner(
        CBurnerApp::Services{registry, boxes, loader, skinEngine, host, g_settings, {}});
    // InitInstance runs the whole start-up, including the main dialog through host.
    burner.InitInstance(CommandLineFromArgs(static_cast<int>(args.size()), args.data()));
    // The exit code is ExitInstance's result.
    int code = burner.ExitInstance();
    platform::SetMessageBoxes(nullptr);
    return code;
}
