#include "launcher/launcher_screenshots.h"

#include "controls/window_picture.h"
#include "launcher/launcher_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>

using controls::SaveWindowPicture;

namespace {

// Hovering as the mouse would: the button's enter and leave events, so that the preview timer
// reads the same state it reads for a real pointer.
void Hover(QWidget& button, bool over) {
    if (over) {
        QPointF centre(button.width() / 2.0, button.height() / 2.0);
        QEnterEvent enter(centre, button.mapTo(button.window(), centre),
                          button.mapToGlobal(centre));
        QApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
}

} // namespace

int TakeLauncherScreenshots(CLauncherDlg& dlg, const QString& dir) {
    QDir().mkpath(dir);
    const QDir out(dir);
    int failures = 0;
    dlg.show();
    if (!SaveWindowPicture(dlg, out.filePath("launcher_102.png"))) ++failures;

    const struct {
        const char* button;
        const char* suffix;
    } burners[] = {{"DVD-Burner", "dvd"}, {"VCD-Burner", "vcd"}, {"SVCD-Burner", "svcd"}};
    for (const auto& b : burners) {
        auto* button = dlg.findChild<QAbstractButton*>(b.button);
        if (!button) {
            ++failures;
            continue;
        }
        Hover(*button, true);
        if (!SaveWindowPicture(dlg, out.filePath(QString("launcher_102_%1.png").arg(b.suffix))))
            ++failures;
        Hover(*button, false);
    }

    // The About box opens modeless over the window.
    dlg.OnSkinCommand(kCmdAbout);
    auto* about = dlg.findChild<QDialog*>("100");
    if (!about || !SaveWindowPicture(*about, out.filePath("launcher_100.png"))) ++failures;
    if (about) about->close();
    return failures;
}
