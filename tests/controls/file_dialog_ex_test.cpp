#include "controls/file_dialog_ex.h"
#include "controls/file_filter.h"

#include "controls_test_app.h"

#include "platform/message_boxes.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kMpegFilter = "MPEG files(*.mpeg,*.mpg)|*.mpeg;*.mpg;||";

TEST(FileFilter, TheMpegFilterAlsoMatchesUpperCaseNames) {
    QStringList filters = NameFiltersFromFilterText(kMpegFilter);
    ASSERT_EQ(filters, QStringList{"MPEG files(*.mpeg,*.mpg) (*.mpeg *.mpg *.MPEG *.MPG)"});
    EXPECT_EQ(PatternsOfNameFilter(filters[0]),
              (QStringList{"*.mpeg", "*.mpg", "*.MPEG", "*.MPG"}));

    // Matched as a case-sensitive file system lists them.
    QTemporaryDir dir;
    for (const char* name : {"a.mpg", "B.MPG", "c.MPEG", "d.mpeg", "e.txt", "f.mpg.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList shown = QDir(dir.path())
                            .entryList(PatternsOfNameFilter(filters[0]),
                                       QDir::Files | QDir::CaseSensitive, QDir::Name);
    EXPECT_EQ(shown, (QStringList{"B.MPG", "a.mpg", "c.MPEG", "d.mpeg"}));

    EXPECT_EQ(NameFiltersFromFilterText("Images|*.png;*.JPG|All|*.*||"),
              (QStringList{"Images (*.png *.JPG *.PNG)", "All (*.*)"}));
    EXPECT_TRUE(NameFiltersFromFilterText("").isEmpty());
}

TEST(FileFilter, PlacesStartAtHomeAndOnlyNameFolders) {
    QList<QUrl> places = FileDialogPlaces();
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.front(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(places.back(), QUrl::fromLocalFile(QDir::rootPath()));
    for (const QUrl& url : places)
        EXPECT_TRUE(QDir(url.toLocalFile()).exists()) << url.toString().toStdString();
    EXPECT_EQ(places.size(), QSet<QUrl>(places.begin(), places.end()).size());
}

class FileDialogEx : public ::testing::Test {
  protected:
    void SetUp() override {
        ControlsTestApp();
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"one.mpg", "TWO.MPG"}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // Runs the dialog; while it shows, choose picks files and accepts, or it is cancelled.
    int Run(CFileDialogEx& dialog, QStringList choose) {
        QTimer::singleShot(0, &dialog, [&dialog, choose] {
            if (choose.isEmpty()) {
                dialog.reject();
                return;
            }
            QStringList quoted;
            for (const QString& name : choose)
                quoted << '"' + name + '"';
            dialog.selectFile(choose.size() == 1 ? choose[0] : quoted.join(' '));
            static_cast<QDialog&>(dialog).accept();
        });
        return dialog.DoModal();
    }
    QTemporaryDir dir;
};

TEST_F(FileDialogEx, ReturnsOkWithTheChosenFilesAndCancelWithNone) {
    CFileDialogEx single(true, QString(), QString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                         kMpegFilter);
    single.SetTitle("Add MPEG files");
    single.setDirectory(dir.path());
    EXPECT_EQ(single.windowTitle(), "Add MPEG files");
    EXPECT_EQ(single.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(single.sidebarUrls(), FileDialogPlaces());
    EXPECT_EQ(single.nameFilters(), NameFiltersFromFilterText(kMpegFilter));
    EXPECT_EQ(Run(single, {"TWO.MPG"}), platform::IDOK);
    EXPECT_EQ(single.GetPathName(), dir.filePath("TWO.MPG"));
    EXPECT_EQ(Run(single, {}), platform::IDCANCEL);
    EXPECT_TRUE(single.GetPathNames().isEmpty());

    CFileDialogEx many(true, QString(), QString(),
                       OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, kMpegFilter);
    many.setDirectory(dir.path());
    EXPECT_EQ(many.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(Run(many, {"one.mpg", "TWO.MPG"}), platform::IDOK);
    EXPECT_EQ(many.GetPathNames(), (QStringList{dir.filePath("one.mpg"), dir.filePath("TWO.MPG")}));

    CFileDialogEx save(false, "cue", "image");
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.defaultSuffix(), "cue");
}

TEST(DialogStartFolder, NeverASystemFolderNorAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("clip.mpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link("/proc/self", dir.filePath("proc-link")));
    struct Case {
        QString wanted;
        QString start;
    } cases[] = {
        {dir.path(), dir.path()},
        {"/proc", QDir::homePath()},
        {"/proc/self/fd", QDir::homePath()},
        {"/sys/kernel", QDir::homePath()},
        {"/dev", QDir::homePath()},
        {"/dev/shm", QDir::homePath()},
        {dir.filePath("proc-link"), QDir::homePath()}, // a link into /proc
        {dir.filePath("clip.mpg"), QDir::homePath()},
        {dir.filePath("gone"), QDir::homePath()},
        {QString(), QDir::homePath()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsableStartFolder(c.wanted), c.start) << c.wanted.toStdString();
    EXPECT_FALSE(IsSystemFolder("/device-backups"));
    EXPECT_FALSE(IsSystemFolder("/home/proc"));
}

// The dialog that opens while run is called, shown to inspect before it is answered.
template <class Answer> void WhenShown(Answer answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// Add's file dialog and Select's folder browser each start where they were last left, and not
// where the other (or Qt's shared memory of the last folder) was.
TEST_F(FileDialogEx, AddAndSelectKeepTheirOwnLastFolders) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(QDir(other.path()).mkdir("out"));
    const QString out = QDir(other.path()).filePath("out");

    CFileDialogEx add(true, QString(), QString(), OFN_HIDEREADONLY, kMpegFilter);
    add.SetFolderKind("test-add");
    SetLastDialogFolder("test-add", dir.path());
    QString startedIn;
    WhenShown([&](QFileDialog& d) {
        startedIn = d.directory().absolutePath();
        d.selectFile("one.mpg");
        static_cast<QDialog&>(d).accept();
    });
    ASSERT_EQ(add.DoModal(), platform::IDOK);
    EXPECT_EQ(startedIn, dir.path());
    EXPECT_EQ(LastDialogFolder("test-add"), dir.path());

    // The browser starts in the folder it is given, and is left in another.
    WhenShown([&](QFileDialog& d) {
        startedIn = d.directory().absolutePath();
        EXPECT_EQ(d.fileMode(), QFileDialog::Directory);
        d.selectFile(out);
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(BrowseForFolder(nullptr, "Select output folder", other.path(), "test-select"), out);
    EXPECT_EQ(startedIn, other.path());

    CFileDialogEx again(true, QString(), QString(), OFN_HIDEREADONLY, kMpegFilter);
    again.SetFolderKind("test-add");
    WhenShown([&](QFileDialog& d) {
        startedIn = d.directory().absolutePath();
        d.reject();
    });
    EXPECT_EQ(again.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(startedIn, dir.path());

    // A browser whose folder is gone starts where the last one was left; none starts in /proc.
    WhenShown([&](QFileDialog& d) {
        startedIn = d.directory().absolutePath();
        d.reject();
    });
    EXPECT_EQ(BrowseForFolder(nullptr, "Select output folder", "/nowhere", "test-select"), "");
    EXPECT_EQ(startedIn, out);
    SetLastDialogFolder("test-add", "/proc/self");
    WhenShown([&](QFileDialog& d) {
        startedIn = d.directory().absolutePath();
        d.reject();
    });
    again.DoModal();
    EXPECT_EQ(startedIn, QDir::homePath());
}

// A FIFO in the shown folder is listed without being opened: a reader would block until some
// writer came, and the dialog with it.
TEST_F(FileDialogEx, ListsAFolderWithFifosWithoutOpeningThem) {
    const QStringList fifos = {dir.filePath("stream.mpg"), dir.filePath("pipe")};
    for (const QString& fifo : fifos)
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening the writing end without blocking succeeds only while a reader has the FIFO
    // open; it also frees such a reader, so that the test ends either way.
    auto hasReader = [](const QString& fifo) {
        int fd = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return false;
        close(fd);
        return true;
    };

    bool read = false;
    QStringList types;
    WhenShown([&](QFileDialog& d) {
        auto* model = d.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        d.setNameFilter("*"); // every name, as a user typing "*" gets
        EXPECT_TRUE(QTest::qWaitFor([&] {
            types.clear();
            for (const QString& fifo : fifos) {
                read = read || hasReader(fifo);
                // The icon and the type, as the dialog's views ask for them.
                model->data(model->index(fifo), Qt::DecorationRole);
                types << model->data(model->index(fifo, 2)).toString();
            }
            return read || !types.contains(QString());
        }));
        d.reject();
    });
    CFileDialogEx dialog(true, QString(), QString(), OFN_HIDEREADONLY, kMpegFilter);
    dialog.SetFolderKind("test-fifo");
    SetLastDialogFolder("test-fifo", dir.path());
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_FALSE(read);
    EXPECT_EQ(types, (QStringList{"Special File", "Special File"}));
}

} // namespace
