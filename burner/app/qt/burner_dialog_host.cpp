/*
 * Runs the main burner dialog for the current disc mode. It builds the engines, packs them with
 * the host's message boxes, shell, loop and settings into BurnerDlgServices, and gives the dialog
 * a startBurning callback that fills a StartBurningLaunch for RunStartBurning. When screenshotDir
 * is set, the modal windows, menus and the main dialog are captured instead of run.
 */
#include "burner/app/qt/burner_dialog_host.h"

#include "burner/app/qt/burner_dlg.h"
#include "burner/app/qt/screenshots.h"
#include "burner/app/qt/start_burning_launch.h"
#include "burner/app/system_engines.h"
#include "platform/library_loader.h"
#include "platform/program_folder.h"

#include <functional>
#include <memory>

QtBurnerDialogHost::QtBurnerDialogHost(platform::MessageBoxes& boxes, platform::Shell& shell,
                                       platform::MessageLoop& loop, BurnSettings& settings)
    : boxes_(boxes), shell_(shell), loop_(loop), settings_(settings) {}

int QtBurnerDialogHost::RunMainDialog(const std::string& title) {
    const bool dvd = DiscMode == DISC_DVD;
    // The engines handed out below are raw pointers into engineSet, so the loader and engineSet
    // must outlive the dialog.
    platform::DlLibraryLoader loader;
    const SystemEngines engineSet = MakeSystemEngines(DiscMode, loader, g_hMjpgTools);

    // Screenshot mode shows, saves and closes every modal window instead of running it.
    const QString prefix = dvd ? "dvd" : DiscMode == DISC_SVCD ? "svcd" : "vcd";
    const QString dir = QString::fromStdString(screenshotDir);
    std::function<void(QDialog&)> runModal;
    // Outside screenshot mode runModal stays an empty std::function.
    if (!screenshotDir.empty()) runModal = ScreenshotModal(dir, prefix);
    BurnerDlgServices services{DiscMode, title, boxes_, shell_, loop_};
    services.cdEngine = engineSet.cd.get();
    services.mpgtx = engineSet.mpgtx.get();
    services.appFolder = platform::GetAppFolder();
    // The lambda captures the locals engineSet and runModal by reference, so it may only be called
    // while this function runs, that is, from within the dialog.
    services.startBurning = [&](QWidget* parent, const std::vector<std::string>& paths,
                                const engines::DvdFormat& listFormat) {
        StartBurningLaunch launch;
        launch.discMode = DiscMode;
        launch.listPaths = paths;
        launch.listFormat = listFormat;
        launch.settings = &settings_;
        launch.boxes = &boxes_;
        launch.cdEngine = engineSet.cd.get();
        launch.dvdEngine = engineSet.dvd.get();
        launch.mpgtx = engineSet.mpgtx.get();
        launch.multiplexer = engineSet.multiplexer.get();
        launch.author = engineSet.author.get();
        launch.runModal = runModal;
        launch.desktop = desktop;
        return RunStartBurning(parent, launch);
    };
    services.runModal = runModal;
    if (!screenshotDir.empty()) services.runMenu = ScreenshotMenu(dir, prefix);

    int result = 0;
    {
        // The dialog is destroyed at the end of this block, before engineSet and the loader that
        // it points into.
        CBurnerDlg dialog(std::move(services));
        if (screenshotDir.empty())
            result = dialog.exec();
        else
            result = TakeScreenshots(dialog, dir, prefix, screenshotFiles);
    }
    return result;
}
