// The burner's file dialog: Qt's own dialog (so the places sidebar is always there), with the
// open and save modes, flags and filter text the programs pass. Each kind of dialog keeps its
// own last folder for the life of the process, never starts in a kernel's virtual folder, and
// never reads a file's contents to show it (a FIFO or a device would block the dialog).
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>

#include <memory>

// The flags the programs pass, with their usual numbers.
enum : unsigned {
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_ALLOWMULTISELECT = 0x00000200,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
};

// /proc, /sys and /dev and everything under them: files there are no user's, and reading some
// of them blocks or never ends.
bool IsSystemFolder(const QString& path);
// The folder a dialog starts in: the one asked for when it is a folder outside the system
// folders, else the home folder.
QString UsableStartFolder(const QString& wanted);
// The folder a dialog of this kind was last left in (empty: none yet), and setting it.
QString LastDialogFolder(const QString& kind);
void SetLastDialogFolder(const QString& kind, const QString& folder);

// Icons and type names from the file's name and kind alone, never from its contents.
class NameOnlyIconProvider : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

class CFileDialogEx : public QFileDialog {
    Q_OBJECT
  public:
    CFileDialogEx(bool openFileDialog, const QString& defaultExt = QString(),
                  const QString& fileName = QString(),
                  unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  const QString& filter = QString(), QWidget* parent = nullptr);

    void SetTitle(const QString& title) { setWindowTitle(title); }
    // The dialog starts where a dialog of this kind was last left and remembers where this one
    // is left; without a kind it starts in the folder set on it (or the home folder).
    void SetFolderKind(const QString& kind) { m_kind = kind; }
    // IDOK when the user chose, IDCANCEL otherwise (platform/message_boxes.h numbers).
    int DoModal();
    // The chosen files, in the order the dialog returns them; empty after a cancel.
    QStringList GetPathNames() const { return m_paths; }
    QString GetPathName() const { return m_paths.isEmpty() ? QString() : m_paths.front(); }

  private:
    QString m_kind;
    QStringList m_paths;
};

// The folder browser: a folder-only dialog that starts in current when that is usable, else
// where the browser of this kind was last left. Returns the chosen folder, empty on cancel.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& current,
                        const QString& kind);
