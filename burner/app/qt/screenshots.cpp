/*
 * Takes the pictures for screenshot mode, saving each as prefix_name.png in the folder.
 * ScreenshotModal and ScreenshotMenu serve as the runModal and runMenu hooks, so a modal dialog or
 * the list's menu is shown, pictured and closed without blocking. TakeScreenshots moves the main
 * window through its states and counts only the failed saves it makes itself.
 */
#include "burner/app/qt/screenshots.h"

#include "burner/app/qt/burner_dlg.h"
#include "burner/app/qt/check_windows.h"
#include "controls/window_picture.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QTableWidget>

using controls::SaveWindowPicture;
using controls::SettleEvents;

namespace {

QString PathOf(const QString& dir, const QString& prefix, const QString& name) {
    // For example, a folder shots, prefix D and name 102 give shots/D_102.png.
    return QDir(dir).filePath(prefix + "_" + name + ".png");
}

} // namespace

std::function<void(QDialog&)> ScreenshotModal(const QString& dir, const QString& prefix) {
    return [dir, prefix](QDialog& dialog) {
        dialog.show();
        // The dialog's object name is the picture's name.
        SaveWindowPicture(dialog, PathOf(dir, prefix, dialog.objectName()));
        dialog.close();
    };
}

std::function<void(QMenu&, const QPoint&)> ScreenshotMenu(const QString& dir,
                                                          const QString& prefix) {
    return [dir, prefix](QMenu& menu, const QPoint& at) {
        menu.popup(at);
        SaveWindowPicture(menu, PathOf(dir, prefix, "menu"));
        menu.hide();
    };
}

int TakeScreenshots(CBurnerDlg& dlg, const QString& dir, const QString& prefix,
                    const std::vector<std::string>& files) {
    QDir().mkpath(dir);
    int failures = 0;
    dlg.show();
    // Lets the first layout and paint finish before anything is pictured.
    SettleEvents(300);
    if (!files.empty()) {
        dlg.Logic().OnDropFiles(files);
        // Waits at most 60 seconds for the checks of the dropped files, handling events every 50
        // ms. After that, the picture is taken anyway.
        QDeadlineTimer until(60000);
        while (dlg.Logic().View().checking && !until.hasExpired())
            SettleEvents(50);
    }
    if (!SaveWindowPicture(dlg, PathOf(dir, prefix, "102"))) ++failures;

    QTableWidget& list = dlg.List();
    // Row 0 is used when the list has rows, otherwise empty space, so the menu shows its greying
    // for that case.
    dlg.ShowListMenu(list.rowCount() > 0 ? 0 : -1, dlg.mapToGlobal(QPoint(60, 120)));

    CScanningWnd& scan = dlg.ScanningWindow();
    scan.SetPercent(40);
    ShowCentredOver(scan, dlg, true);
    if (!SaveWindowPicture(scan, PathOf(dir, prefix, "144"))) ++failures;
    ShowCentredOver(scan, dlg, false);
    // The window is hidden and reset to 0 after its picture.
    scan.SetPercent(0);

    CLoadingWnd& load = dlg.LoadingWindow();
    ShowCentredOver(load, dlg, true);
    if (!SaveWindowPicture(load, PathOf(dir, prefix, "153"))) ++failures;
    ShowCentredOver(load, dlg, false);

    // About opens its dialog through runModal, so that hook decides whether it blocks.
    dlg.Logic().OnAbout();
    // The Start Burning window over the list, as Burn opens it (only with files to burn).
    if (list.rowCount() > 0) dlg.Logic().OnBurn();
    return failures;
}
