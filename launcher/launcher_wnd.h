// The launcher's window (102, "Pellam"): the skin "MainWnd" with its named buttons, the picture
// 1012 that follows the mouse over the burner buttons, and the About box. CLauncherLogic holds
// the behaviour; this window forwards the skin's commands and the preview timer to it.
#pragma once

#include "launcher/launcher_logic.h"
#include "skin/skin_engine.h"

#include <QDialog>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QProcess;
class QTimer;

// The burner as a child process, watched from the event loop. Never ended from here: an object
// destroyed while its burner runs waits for the burner (which may be writing a disc) to end.
class QtBurnerProcess : public QObject, public BurnerProcess {
    Q_OBJECT
  public:
    explicit QtBurnerProcess(QObject* parent = nullptr);
    ~QtBurnerProcess() override;
    bool Start(const std::string& program, const std::string& argument,
               std::function<void()> onEnded, std::string& whyNot) override;

  private:
    QProcess* m_process = nullptr;
};

// The About box (100, "About Pellam"): "Pellam " and AppVer of app.ini, the two links, OK.
class CLauncherAboutDlg : public QDialog {
    Q_OBJECT
  public:
    CLauncherAboutDlg(const std::string& appFolder, QWidget* parent);
};

class CLauncherDlg : public QDialog, public skin::CommandTarget, private LauncherHost {
    Q_OBJECT
  public:
    // folder: the launcher's own folder with its trailing '/'.
    // Failures are told in boxes.
    CLauncherDlg(BurnerProcess& process, const std::string& folder,
                 platform::MessageBoxes& boxes = platform::GetMessageBoxes(),
                 QWidget* parent = nullptr);
    ~CLauncherDlg() override;

    CLauncherLogic& Logic() { return m_logic; }
    void OnSkinCommand(int command) override;
    // The bitmap the picture shows now.
    int Picture() const { return m_shown; }

    // Replaceable for tests: the About box, and opening help and home page (the shell's result).
    std::function<void()> showAbout;
    std::function<std::intptr_t(const std::string&)> openHelp;
    std::function<std::intptr_t(const std::string&)> openHome;

  private:
    void HideWindow() override;
    void ShowWindow() override;
    void ShowPicture(int bitmap) override;
    void ShowAbout() override;
    std::intptr_t OpenHelp(const std::string& path) override;
    std::intptr_t OpenHome(const std::string& url) override;
    void OnPreviewTimer();

    CLauncherLogic m_logic;
    QLabel* m_picture = nullptr;
    QTimer* m_preview = nullptr;
    int m_shown = 0;
};

// The launcher's life: shows the window and runs the event loop until the window is closed.
// Hiding the window while a burner runs leaves the loop running (a modal run of the window
// would end there, and the burner with it).
void RunLauncherWindow(CLauncherDlg& window);
