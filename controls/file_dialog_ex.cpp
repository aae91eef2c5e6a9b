/*
 * Wraps Qt's non-native file dialog for opening, saving and choosing a folder. Every dialog passes
 * through MakeSafe, which sets the shared name-only icon provider and the places sidebar.
 * UsableStartFolder filters every start folder, turning away non-folders and anything under /proc,
 * /sys or /dev. A table that lives for the process remembers, by dialog kind, where each kind was
 * last accepted; nothing is stored for an empty kind.
 */
#include "controls/file_dialog_ex.h"

#include "controls/file_filter.h"
#include "platform/message_boxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

QHash<QString, QString>& LastFolders() {
    // Made on first use and kept for the process; entries are replaced, never removed.
    static QHash<QString, QString> folders;
    return folders;
}

// One for the process: the dialogs' models ask it from their own threads until they are gone,
// which may be after the dialog object's own members.
NameOnlyIconProvider& IconProvider() {
    // Allocated and never deleted, so it outlives every dialog and model that still holds its
    // pointer, even at exit.
    static auto* provider = new NameOnlyIconProvider;
    return *provider;
}

// Shared by the file dialog and the folder browser: what any dialog of ours is set up with.
void MakeSafe(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&IconProvider());
    dialog.setSidebarUrls(FileDialogPlaces());
}

} // namespace

bool IsSystemFolder(const QString& path) {
    if (path.isEmpty()) return false;
    // Both the path as given and where its links lead.
    for (const QString& p :
         {QDir::cleanPath(QDir(path).absolutePath()), QFileInfo(path).canonicalFilePath()}) {
        for (const char* system : {"/proc", "/sys", "/dev"}) {
            const QString root = QString::fromLatin1(system);
            // Matching the root itself or root plus '/' keeps a folder such as /devices from
            // counting as /dev. A path that does not exist has an empty canonical form, which
            // matches nothing.
            if (p == root || p.startsWith(root + '/')) return true;
        }
    }
    return false;
}

QString UsableStartFolder(const QString& wanted) {
    // An existing folder outside the system folders is returned cleaned and absolute; anything
    // else, empty included, gives the home folder.
    if (!wanted.isEmpty() && QFileInfo(wanted).isDir() && !IsSystemFolder(wanted))
        return QDir::cleanPath(QDir(wanted).absolutePath());
    return QDir::homePath();
}

QString LastDialogFolder(const QString& kind) {
    return LastFolders().value(kind);
}

void SetLastDialogFolder(const QString& kind, const QString& folder) {
    // With an empty kind nothing is stored, so dialogs without a kind never share a folder.
    if (!kind.isEmpty()) LastFolders().insert(kind, folder);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) return icon(QFileIconProvider::Drive);
    if (info.isDir()) return icon(QFileIconProvider::Folder);
    return icon(QFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir()) return QCoreApplication::translate("CFileDialogEx", "Folder");
    // Anything that is neither a folder, a file nor a link, such as a FIFO, socket or device, is
    // named Special File from its kind alone.
    if (!info.isFile() && !info.isSymLink())
        return QCoreApplication::translate("CFileDialogEx", "Special File");
    const QString suffix = info.suffix();
    // For example, "movie.vob" is typed as "VOB File", and a name without a suffix is typed as
    // "File".
    return suffix.isEmpty()
               ? QCoreApplication::translate("CFileDialogEx", "File")
               : QCoreApplication::translate("CFileDialogEx", "%1 File").arg(suffix.toUpper());
}

CFileDialogEx::CFileDialogEx(bool openFileDialog, const QString& defaultExt,
                             const QString& fileName, unsigned flags, const QString& filter,
                             QWidget* parent)
    : QFileDialog(parent) {
    MakeSafe(*this);
    setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (openFileDialog) {
        // Multi-select takes precedence over OFN_FILEMUSTEXIST; with neither flag, an open dialog
        // accepts any name.
        if (flags & OFN_ALLOWMULTISELECT)
            setFileMode(QFileDialog::ExistingFiles);
        else
            setFileMode((flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    } else {
        setFileMode(QFileDialog::AnyFile);
        // Overwrite confirmation is on only when OFN_OVERWRITEPROMPT is passed, which the default
        // flags include.
        setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
    }
    setOption(QFileDialog::ReadOnly, false);
    if (!defaultExt.isEmpty()) setDefaultSuffix(defaultExt);
    QStringList filters = NameFiltersFromFilterText(filter);
    // When the filter text yields no filters, Qt's default filter is left in place.
    if (!filters.isEmpty()) setNameFilters(filters);
    if (!fileName.isEmpty()) selectFile(fileName);
}

int CFileDialogEx::DoModal() {
    // Cleared first, so that after a cancel GetPathNames returns an empty list.
    m_paths.clear();
    // Qt would start in the working folder or wherever any file dialog was last left.
    const QString wanted = m_kind.isEmpty() ? directory().absolutePath() : LastDialogFolder(m_kind);
    setDirectory(UsableStartFolder(wanted));
    if (exec() != QDialog::Accepted) return platform::IDCANCEL;
    m_paths = selectedFiles();
    if (m_paths.isEmpty()) return platform::IDCANCEL;
    // Remembered only after an accepted choice with at least one file.
    SetLastDialogFolder(m_kind, directory().absolutePath());
    return platform::IDOK;
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& current,
                        const QString& kind) {
    QFileDialog dialog(owner, title);
    MakeSafe(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A usable current folder is preferred over the remembered one; when neither is usable,
    // UsableStartFolder falls back to home.
    const bool currentUsable =
        !current.isEmpty() && QFileInfo(current).isDir() && !IsSystemFolder(current);
    dialog.setDirectory(UsableStartFolder(currentUsable ? current : LastDialogFolder(kind)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().front();
    // The chosen folder itself becomes this kind's last folder, so the next browse of this kind
    // opens inside it.
    SetLastDialogFolder(kind, chosen);
    return chosen;
}
