// The Start Burning dialog: the widgets of the burn job. CStartBurningJob holds the behaviour;
// this window forwards the user's input to it and shows its View() after every input and after
// every message the job handled on the loop's thread.
#pragma once

#include "burner/app/burn_desktop_feedback.h"
#include "burner/app/start_burning_job.h"
#include "platform/qt/ui_language.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CElidedLabel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace platform {
class DesktopSession;
struct Drive;
class MessageLoop;
} // namespace platform

class CStartBurningDlg : public QDialog {
    Q_OBJECT
  public:
    // The job is bound to loop (whose thread must be this window's) before its initialisation.
    CStartBurningDlg(StartBurningServices services, platform::MessageLoop* loop,
                     QWidget* parent = nullptr);
    ~CStartBurningDlg() override;

    // Fills the lists, the label and the output folder (OnInitDialog of the job), then shows them.
    void InitDialog(const std::vector<platform::Drive>& drives);

    CStartBurningJob& Job() { return *job_; }
    bool Burned() const { return job_->Burned(); }

    // The folder browser of Select; returns the chosen folder or an empty string. Replaceable so
    // that tests need no modal file dialog.
    std::function<QString(QWidget* parent, const QString& current)> chooseFolder;

    // Mirrors the job's view into the widgets; cheap when nothing changed.
    void Render();

    // The desktop hears of the jobs through session from now on (kept awake, progress on the
    // taskbar, a notification at the end when this window is not active); null: it hears nothing.
    void SetDesktopSession(platform::DesktopSession* session);

  public slots:
    void reject() override;   // Cancel, Finish, Escape and the close box
    void accept() override {} // Enter does nothing

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildWidgets();
    void TakeValues();
    void OnSelect();
    void OnStartClicked();
    void ShowLog(const std::string& log);
    void ShowCombo(QComboBox* combo, const std::vector<std::string>& rows, int selected);
    void ShowRadios(QButtonGroup* group, int value);
    void ShowOutputFolder();
    void FixButtonWidths();
    void BuildWriteOptions(QGridLayout* grid, int& row);
    void ShowWriteOptions(const BurnJobView& v);

    std::unique_ptr<CStartBurningJob> job_;
    CBurnClock desktopClock_;
    std::unique_ptr<platform::TranslatedDesktopSession> translatedDesktop_;
    std::unique_ptr<BurnDesktopFeedback> desktop_;
    platform::MessageLoop* loop_;
    std::string shownLog_;
    bool renderQueued_ = false;
    bool startDoubleClicked_ = false; // the press of Start now held is a double click's second
    bool rendering_ = false;

    QLineEdit* outputEdit_ = nullptr;
    QPushButton* selectButton_ = nullptr;
    QComboBox* tempDriveList_ = nullptr;
    QRadioButton* ntsc_ = nullptr;
    QRadioButton* pal_ = nullptr;
    QRadioButton* standard_ = nullptr;
    QRadioButton* wide_ = nullptr;
    QButtonGroup* tvGroup_ = nullptr;
    QButtonGroup* aspectGroup_ = nullptr;
    QCheckBox* letterBox_ = nullptr;
    QLabel* letterBoxText_ = nullptr;
    QComboBox* writerList_ = nullptr;
    QLineEdit* labelEdit_ = nullptr;
    // The write options
    QComboBox* speedList_ = nullptr;
    QCheckBox* simulate_ = nullptr;
    QCheckBox* eject_ = nullptr;
    QCheckBox* verify_ = nullptr;
    QComboBox* cdDriverList_ = nullptr;
    QPlainTextEdit* logEdit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    CElidedLabel* prompt_ = nullptr;
    CElidedLabel* status_ = nullptr;
    CElidedLabel* elapsed_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer* renderTimer_ = nullptr;
};
