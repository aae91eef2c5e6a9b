/*
 * Builds the two frameless, unskinned white windows shown while added files are checked or loaded,
 * and places them centred over the main window. CScanningWnd holds a progress bar ranging from 0
 * to 100, and CLoadingWnd holds a text and a second, empty label. ShowCentredOver places a window
 * only when it first appears, so a window already on screen keeps its position.
 */
#include "burner/app/qt/check_windows.h"

#include "burner/app/add_files_job.h"
#include "platform/qt/ui_language.h"
#include "skin/skin_engine.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The windows take no part in the skin and answer every colour request with white.
void MakePlainWhite(QDialog& window) {
    // Setting the flags replaces the window's existing ones, so these windows have no title bar.
    window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    skin::RemoveWindowSkin(&window);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    // An application-wide style sheet, or the main window's skin, would otherwise paint its own
    // face, or a dark desktop's light text on the white.
    window.setStyleSheet("QDialog { background-color: white; } QLabel { color: black; }");
    // Non-modal, so the main window keeps taking input while the windows show.
    window.setModal(false);
}

QLabel* AddText(QVBoxLayout& layout, QWidget* parent, const char* text) {
    auto* label = new QLabel(platform::TrText(text), parent);
    layout.addWidget(label);
    return label;
}

} // namespace

CScanningWnd::CScanningWnd(QWidget* parent) : QDialog(parent) {
    setObjectName("144");
    MakePlainWhite(*this);
    auto* layout = new QVBoxLayout(this);
    AddText(*layout, this, kScanningText);
    AddText(*layout, this, kScanningWaitText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("1013");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    // At least 320 pixels wide, and fixed at that size so later text changes do not resize the
    // window.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void CScanningWnd::SetPercent(int percent) {
    // Setting the value only when it changes spares a repaint for each repeated percent.
    if (m_progress->value() != percent) m_progress->setValue(percent);
}

int CScanningWnd::Percent() const {
    return m_progress->value();
}

CLoadingWnd::CLoadingWnd(QWidget* parent) : QDialog(parent) {
    setObjectName("153");
    MakePlainWhite(*this);
    auto* layout = new QVBoxLayout(this);
    AddText(*layout, this, kLoadingText);
    // The second label starts empty and is reached through its object name.
    AddText(*layout, this, "")->setObjectName("1061");
    setFixedSize(sizeHint().expandedTo(QSize(220, 0)));
}

void ShowCentredOver(QWidget& window, const QWidget& main, bool visible) {
    if (!visible) {
        if (window.isVisible()) window.hide();
        return;
    }
    // An already visible window is not moved again.
    if (window.isVisible()) return;
    const QPoint origin = main.mapToGlobal(QPoint(0, 0));
    WindowOrigin at = CenterOver(origin.x(), origin.y(), main.width(), main.height(),
                                 window.width(), window.height());
    window.move(at.x, at.y);
    window.show();
}
