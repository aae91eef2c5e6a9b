/*
 * Qt side of the launcher. QtBurnerProcess runs the burner as a child QProcess and reports its end
 * through the event loop. CLauncherAboutDlg builds the About box. CLauncherDlg is the LauncherHost
 * of the CLauncherLogic it owns: it forwards skin commands and preview timer ticks to it and
 * carries out its hide, show, picture, About and shell-open requests. RunLauncherWindow runs a
 * local event loop that ends only when the dialog finishes, so hiding the window while a burner
 * runs leaves the launcher alive.
 */
#include "launcher/launcher_wnd.h"

#include "controls/about_parts.h"
#include "controls/art_resources.h"
#include "controls/hyperlink_label.h"
#include "controls/open_url.h"
#include "platform/about_box.h"
#include "platform/qt/ui_language.h"
#include "platform/shell_open.h"
#include "skin/skin_description.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

QtBurnerProcess::QtBurnerProcess(QObject* parent) : QObject(parent) {}

QtBurnerProcess::~QtBurnerProcess() {
    // Nothing to wait for when no burner was started or the last one has ended.
    if (!m_process || m_process->state() == QProcess::NotRunning) return;
    // Disconnecting first keeps onEnded from being called during destruction; waitForFinished(-1)
    // then blocks with no timeout until the burner ends by itself.
    m_process->disconnect(this);
    m_process->waitForFinished(-1);
}

bool QtBurnerProcess::Start(const std::string& program, const std::string& argument,
                            std::function<void()> onEnded, std::string& whyNot) {
    // A start while a burner runs is refused rather than replacing m_process.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        whyNot = tr("A burner is still running.").toStdString();
        return false;
    }
    // The previous, finished QProcess is deleted here; on the first start m_process is null and
    // the delete does nothing.
    delete m_process;
    m_process = new QProcess(this);
    // The burner talks to the user itself; its output goes where the launcher's does.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setProgram(QString::fromStdString(program));
    m_process->setArguments({QString::fromStdString(argument)});
    // onEnded lives in a shared pointer so the connected lambda can be copied, and is exchanged
    // for null on its first call so it runs at most once.
    auto ended = std::make_shared<std::function<void()>>(std::move(onEnded));
    connect(m_process, &QProcess::finished, this, [ended] {
        if (*ended) std::exchange(*ended, nullptr)();
    });
    m_process->start();
    // On a failed start the error text goes to whyNot and onEnded is not called; m_process stays
    // until the next Start deletes it.
    if (!m_process->waitForStarted(-1)) {
        whyNot = m_process->errorString().toStdString();
        return false;
    }
    return true;
}

CLauncherAboutDlg::CLauncherAboutDlg(const std::string& appFolder, QWidget* parent)
    : QDialog(parent) {
    setObjectName("100");
    setWindowTitle(tr("About Pellam"));
    setWindowIcon(controls::LoadIconResource(128));
    // "Pellam " and AppVer; the caption is set above.
    const AboutView view = MakeAboutView("Pellam ", appFolder);
    auto* layout = new QVBoxLayout(this);
    // Each part is a text, an object name and a link target; the version line has no link.
    controls::AboutParts parts = controls::AddAboutParts(
        this, layout, {QString::fromStdString(view.versionText), "1002", {}},
        {platform::TrText(kHomePageLinkText), "1003", QString::fromStdString(view.homeUrl)},
        {platform::TrText(kSupportLinkText), "1005", QString::fromStdString(view.supportUrl)});
    parts.home->SetUnderline(LINK_UNDERLINE_ALWAYS);
    parts.support->SetUnderline(LINK_UNDERLINE_ALWAYS);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // SetFixedSize makes the box take its layout's size and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CLauncherDlg::CLauncherDlg(BurnerProcess& process, const std::string& folder,
                           platform::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_logic(*this, process, boxes, folder) {
    // The dialog skin is for the other windows; this one wears "MainWnd".
    skin::RemoveWindowSkin(this);
    setObjectName("102");
    setWindowTitle("Pellam");
    setWindowIcon(controls::LoadIconResource(128));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    skin::SetWindowSkin(this, "MainWnd");

    m_picture = new QLabel(this);
    m_picture->setObjectName("1012");
    // The picture's place is given in dialog units and turned into pixels with the window's font
    // metrics.
    m_picture->setGeometry(skin::DialogUnitsToPixels(QRect(33, 45, 179, 125), fontMetrics()));
    m_picture->setScaledContents(false);
    // m_shown starts at 0, unlike the logic's kPictureNone, so this call loads the resting bitmap.
    ShowPicture(m_logic.Picture());

    // The window menu's About item (command 16) lives in the window's context menu here.
    auto* about = new QAction(tr("&About MainApp..."), this);
    about->setObjectName("about");
    // The context menu's About sends the first system About command, which the logic handles like
    // kCmdAbout.
    connect(about, &QAction::triggered, this, [this] { m_logic.OnCommand(kSysCmdAboutFirst); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    m_preview = new QTimer(this);
    m_preview->setInterval(kPreviewPeriodMs);
    connect(m_preview, &QTimer::timeout, this, &CLauncherDlg::OnPreviewTimer);
    m_preview->start();

    // The hooks are set to the real About box and shell opens; each About box opens window-modal
    // and deletes itself on close.
    showAbout = [this] {
        auto* about = new CLauncherAboutDlg(m_logic.Folder(), this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
    };
    openHelp = [](const std::string& path) {
        // A local path is turned into a file URL before the shell opens it.
        return platform::GetShell().Open(
            QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString());
    };
    openHome = [](const std::string& url) {
        return controls::OpenUrl(controls::UrlOpenForm::Launcher, url, controls::SW_SHOWNORMAL);
    };
}

CLauncherDlg::~CLauncherDlg() {
    // The timer is a child, deleted only by the QDialog base after m_logic is gone; stopping it
    // here keeps it from ticking in between.
    m_preview->stop();
}

void CLauncherDlg::OnSkinCommand(int command) {
    m_logic.OnCommand(command);
}

void CLauncherDlg::OnPreviewTimer() {
    m_logic.OnPreviewTick([this](const char* name, int* state) {
        // Only a return of 1 counts as a read; anything else makes the logic keep the button's
        // last state.
        return skin::GetButtonState(this, name, state) == 1;
    });
}

void CLauncherDlg::HideWindow() {
    // While hidden, button states are not polled; ShowWindow restarts the timer.
    m_preview->stop();
    hide();
}

void CLauncherDlg::ShowWindow() {
    show();
    raise();
    activateWindow();
    m_preview->start();
}

void CLauncherDlg::ShowPicture(int bitmap) {
    if (bitmap == m_shown) return;
    m_shown = bitmap;
    // The bitmap is loaded at the label's size, and setScaledContents(false) keeps the label from
    // stretching it.
    m_picture->setPixmap(controls::LoadBitmapResource(bitmap, m_picture->size()));
}

void CLauncherDlg::ShowAbout() {
    if (showAbout) showAbout();
}

std::intptr_t CLauncherDlg::OpenHelp(const std::string& path) {
    // With the hook cleared nothing is opened and platform::SE_ERR_NOASSOC is returned instead.
    return openHelp ? openHelp(path) : platform::SE_ERR_NOASSOC;
}

std::intptr_t CLauncherDlg::OpenHome(const std::string& url) {
    return openHome ? openHome(url) : platform::SE_ERR_NOASSOC;
}

void RunLauncherWindow(CLauncherDlg& window) {
    // Only closing the launcher's own window ends it; a box closed while it is hidden does not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    // The loop ends on finished, which a plain hide() does not emit, so a hidden window keeps the
    // loop running.
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
}
