// The Start Burning window through its widgets on the offscreen platform: whole jobs with the
// scripted engines and the real image builder, VideoCD and DVD jobs recorded by the Image
// Recorders, and how long the window stalls while a large image is built or a DVD prepared.
#include "burner/app/qt/start_burning_dlg.h"
#include "named_enums.h"
#include "qt_test_app.h"

#include "controls/elided_label.h"

#include "burner/app/burner_startup.h"
#include "engines/cd/fake_cd_engine.h"
#include "engines/cd/system_cd_engine.h"
#include "engines/dvd/fake_dvd_engine.h"
#include "engines/dvd/system_dvd_engine.h"
#include "engines/dvdauthor/fake_author_dvd.h"
#include "engines/dvdauthor/system_author_dvd.h"
#include "engines/mjpgtools/fake_mplex.h"
#include "engines/mpgtx/fake_mpgtx.h"
#include "engines/mpgtx/system_mpgtx.h"
#include "platform/desktop_session.h"
#include "platform/drives.h"
#include "platform/message_boxes.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_message_loop.h"
#include "platform/qt/qt_slow_work.h"

#include "command_output.h"
#include "scoped_home.h"
#include "test_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

QApplication& App() {
    return QtTestApp();
}

std::string Fixture(const char* name) {
    return std::string(PELLAM_FIXTURES) + "/" + name;
}

std::string Shell(const std::string& command) {
    return testcmd::RunCommand(command, testcmd::Stderr::Captured).output;
}

// A scripted DVD writer holding a blank DVD-R.
engines::FakeDvdDevice WriterWithBlankDvdR() {
    engines::FakeDvdDevice d;
    d.address = {1, 0, 2, 0};
    d.vendor = "PIONEER";
    d.product = "DVD-RW DVR-111D";
    d.medium = engines::FakeDvdMedium::BlankDvdR();
    return d;
}

// The first of the programs that is not on the PATH, or empty.
std::string MissingTool(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
        if (!testcmd::HasProgram(tool)) return tool;
    return {};
}

// How late a 10 ms timer of the window's thread runs: the longest time the window could not
// answer while the probe ran.
class StallProbe {
  public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            qint64 now = clock_.elapsed();
            worst_ = std::max(worst_, now - last_ - 10);
            last_ = now;
            ++ticks_;
        });
    }
    void Start() {
        worst_ = ticks_ = last_ = 0;
        clock_.start();
        timer_.start(10);
    }
    void Stop() { timer_.stop(); }
    // The longest lateness so far; the next one counts from here.
    qint64 TakeWorst() {
        qint64 worst = worst_;
        worst_ = 0;
        return worst;
    }
    qint64 Worst() const { return worst_; }
    qint64 Ticks() const { return ticks_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, worst_ = 0, ticks_ = 0;
};

class Host : public CJobFolderHost {
  public:
    CBurnJob* job = nullptr;
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Log(const std::string& text) override {
        if (job) job->Log(text);
    }
    bool MoveToTrash(const std::string&, std::string&) override { return false; }
    int FreeMegabytes(const std::string&) override { return 100000; }
};

struct DlgTest : ::testing::Test {
    CBurnClock clock;
    platform::RecordingMessageBoxes boxes;
    platform::MessageBoxes* messages = &boxes; // what the job shows its boxes with
    Host host;
    BurnSettings settings;
    std::string root;
    std::unique_ptr<platform::QtMessageLoop> loop;
    platform::QtSlowWork slowWork; // as the program asks its drives
    engines::FakeCdEngine cd;
    engines::FakeDvdEngine dvdEngine;
    engines::FakeMpgtx mpgtx;
    engines::FakeMplex mplex;
    engines::FakeDvdAuthor author;
    // The real DVD components, when a test asks for them; they outlive the window.
    std::unique_ptr<engines::DvdEngine> realDvdEngine;
    std::unique_ptr<engines::Mpgtx> realMpgtx;
    std::unique_ptr<engines::Multiplexer> realMplex;
    std::unique_ptr<engines::DvdAuthor> realAuthor;
    void* mjpgTools = nullptr;
    engines::DvdFormat listFormat; // of the files given to Open
    std::unique_ptr<CStartBurningDlg> dlg;

    void SetUp() override {
        App();
        loop = std::make_unique<platform::QtMessageLoop>();
        root = ::testing::TempDir() + "startdlg-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root + "/out");
        fs::create_directories(root + "/work");
        settings.SetOutputFolder(root + "/out/");
        settings.tvType = 1;
        settings.aspectRatio = 1;
        settings.letterBox = 1;
    }
    void TearDown() override {
        dlg.reset();
        realDvdEngine.reset();
        realMpgtx.reset();
        realMplex.reset();
        realAuthor.reset();
        if (mjpgTools) dlclose(mjpgTools);
        loop.reset();
        fs::remove_all(root);
    }

    // The demultiplexer, the multiplexer of libmjpgTools.so and dvdauthor as the burner has them;
    // with the real DVD engine too when asked (its Image Recorder among the writers).
    void MakeRealDvdComponents(bool engine) {
        mjpgTools = dlopen(PELLAM_MJPGTOOLS, RTLD_NOW);
        ASSERT_NE(mjpgTools, nullptr) << dlerror();
        auto entry = reinterpret_cast<engines::MplexEntry>(dlsym(mjpgTools, kMplexEntry));
        ASSERT_NE(entry, nullptr);
        realMplex = std::make_unique<engines::EntryMultiplexer>(entry);
        realMpgtx = engines::MakeSystemMpgtx();
        realAuthor = engines::MakeSystemDvdAuthor();
        if (engine) realDvdEngine = engines::MakeSystemDvdEngine();
    }

    void Open(int mode, std::vector<std::string> files, engines::CdEngine* cdEngine = nullptr) {
        StartBurningServices s{clock, *messages, host, settings, mode, std::move(files)};
        s.listFormat = listFormat;
        s.cdEngine = cdEngine ? cdEngine : &cd;
        s.dvdEngine = realDvdEngine ? realDvdEngine.get() : &dvdEngine;
        s.mpgtx = realMpgtx ? realMpgtx.get() : &mpgtx;
        s.multiplexer = realMplex ? realMplex.get() : &mplex;
        s.author = realAuthor ? realAuthor.get() : &author;
        s.slowWork = &slowWork;
        dlg = std::make_unique<CStartBurningDlg>(std::move(s), loop.get());
        host.job = &dlg->Job().Job();
        dlg->InitDialog({});
        dlg->Job().tempDrives.roots = {root + "/work/"};
        dlg->Job().tempDrives.entries = {root + "/work/tmpPellam/"};
        dlg->Job().tempDrives.selected = 0;
        dlg->Render();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    template <typename W> W* Get(const char* id) {
        W* w = dlg->findChild<W*>(id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    QString Text(const char* id) {
        if (auto* b = dlg->findChild<QAbstractButton*>(id)) return b->text();
        if (auto* l = dlg->findChild<QLabel*>(id)) return l->text();
        if (auto* e = dlg->findChild<QLineEdit*>(id)) return e->text();
        ADD_FAILURE() << "no text control " << id;
        return {};
    }
    void Click(const char* id) {
        QAbstractButton* b = Get<QAbstractButton>(id);
        // A radio or check box takes clicks on its indicator and text, not on the whole cell.
        bool indicator = qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b);
        QTest::mouseClick(b, Qt::LeftButton, {},
                          indicator ? QPoint(6, b->height() / 2) : b->rect().center());
    }
    // Lets the window's event loop run until the condition holds; false after the time-out.
    bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QTest::qWait(10);
        }
        return true;
    }
    QString Log() { return Get<QPlainTextEdit>("1056")->toPlainText(); }
    // The whole output folder: the edit shows what fits of it.
    QString OutputFolder() { return Get<QLineEdit>("1046")->toolTip(); }
    // Types over the disc label, as a user does.
    void TypeLabel(const QString& text) {
        auto* label = Get<QLineEdit>("1023");
        label->selectAll();
        QTest::keyClicks(label, text);
    }
};

TEST_F(DlgTest, VideoCdJobThroughTheWidgetsEndsWithBurnAndFinish) {
    cd.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
    Open(DISC_VCD, {Fixture("vcd_pal.mpg"), Fixture("vcd_pal.mpg")});
    EXPECT_EQ(dlg->windowTitle(), "Start Burning");
    EXPECT_EQ(Text("1023"), "My VCD");
    EXPECT_EQ(OutputFolder(), QString::fromStdString(root + "/out/"));
    EXPECT_EQ(Text("1042"), kPromptStart);
    EXPECT_EQ(Get<QComboBox>("1020")->currentText(), "E: PELLAM CDRW");
    for (const char* id : {"1035", "1051", "1052", "1053", "1054", "1055", "1059"})
        EXPECT_FALSE(Get<QWidget>(id)->isEnabled()) << id << " is for DVD only";
    EXPECT_FALSE(Get<QRadioButton>("1051")->isChecked());
    for (const char* id :
         {"1042", "1045", "1044", "1043", "1057", "1048", "1049", "1050", "1032", "1058"})
        EXPECT_EQ(Get<QWidget>(id)->font().weight(), QFont::Bold) << id;
    EXPECT_NE(Get<QWidget>("1059")->font().weight(), QFont::Bold);

    // The label edit holds 128 characters at most; what is typed reaches the job.
    TypeLabel(QString(200, 'x'));
    EXPECT_EQ(Text("1023").size(), 128);
    TypeLabel("Tom and Jerry");

    Click("1027");
    EXPECT_EQ(Text("1027"), "Stop");
    EXPECT_FALSE(Get<QWidget>("2")->isEnabled());
    EXPECT_FALSE(Get<QWidget>("1023")->isEnabled());
    EXPECT_FALSE(Get<QWidget>("1042")->isVisible());
    EXPECT_TRUE(Get<QWidget>("1032")->isVisible());
    EXPECT_TRUE(Get<QWidget>("1058")->isVisible());
    // Neither Escape nor the close box leave while the image is built.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());

    // Every value the bar shows, not only those seen between two waits: a small image is built
    // in a few of them.
    int maxBar = 0;
    QObject::connect(Get<QProgressBar>("1028"), &QProgressBar::valueChanged, dlg.get(),
                     [&](int value) { maxBar = std::max(maxBar, value); });
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() != JobState::CreatingCueImage; }))
        << "the build never ended";
    ASSERT_EQ(dlg->Job().Job().State(), JobState::Burning) << Log().toStdString();
    EXPECT_GT(maxBar, 0) << "the build's progress never reached the bar";
    EXPECT_TRUE(fs::exists(dlg->Job().Values().binPath));
    EXPECT_NE(dlg->Job().Values().binPath.find("Tom and Jerry"), std::string::npos);

    ASSERT_TRUE(cd.FireProcess(42.5f));
    ASSERT_TRUE(WaitFor([&] { return Text("1032") == "Burning... 42.50%"; }, 5));
    EXPECT_EQ(Get<QProgressBar>("1028")->value(), 42);
    ASSERT_TRUE(cd.FireFinalize());
    ASSERT_TRUE(cd.FireBurnDone(nullptr));
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn" && Text("2") == "Finish"; }, 5));
    EXPECT_TRUE(Get<QWidget>("1027")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("2")->isEnabled());
    EXPECT_EQ(Text("1042"), kPromptBurnAnother);
    EXPECT_TRUE(Get<QWidget>("1042")->isVisible());
    EXPECT_FALSE(Get<QWidget>("1032")->isVisible());
    EXPECT_FALSE(Get<QWidget>("1047")->isEnabled()) << "the image is ready: the folder stays";
    EXPECT_FALSE(Get<QWidget>("1023")->isEnabled()) << "and so does the label it carries";
    for (const char* line :
         {"Starting...", "Creating the cue image...", "Created the cue image successfully.",
          "Burning...", "Burned the disc successfully.", "Done!"})
        EXPECT_TRUE(Log().contains(line)) << line;
    EXPECT_TRUE(dlg->Burned());

    Click("2");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

// The desktop hears of the job as the window shows it, and a user who has gone to another window
// is told of the end.
TEST_F(DlgTest, AJobKeepsTheMachineAwakeAndTellsAUserWhoLookedAway) {
    cd.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    platform::RecordingDesktopSession desktop;
    dlg->SetDesktopSession(&desktop);
    Click("1027");
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() == JobState::Burning; }))
        << Log().toStdString();
    std::vector<std::string> calls = desktop.Take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "inhibit Burning a disc");
    EXPECT_EQ(calls[1], "progress 0.00 shown");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "release"), 0);

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_FALSE(dlg->isActiveWindow());
    ASSERT_TRUE(cd.FireProcess(60.0f));
    ASSERT_TRUE(WaitFor([&] { return Get<QProgressBar>("1028")->value() == 60; }, 5));
    ASSERT_TRUE(cd.FireFinalize());
    ASSERT_TRUE(cd.FireBurnDone(nullptr));
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn"; }, 5));
    calls = desktop.Take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"progress 0.00 hidden", "release",
                                        "notify Burn finished | Burned the disc successfully."}));
}

// A scripted CD engine whose disc test and burn start wait until they are let go. The window's
// thread lets them go from a timer of its own, which can only fire while that thread goes on;
// a call that is never let go gives up after a long while and is counted.
struct HeldDrive : engines::FakeCdEngine {
    std::mutex lock;
    std::condition_variable changed;
    std::string waiting; // the call now held, empty when none
    bool letGo = false;
    std::vector<std::string> letGoCalls;
    int gaveUp = 0;
    // Run on the window's thread (the engine's events are posted to the window) just before the
    // held call is let go.
    std::function<void(const std::string& call)> beforeLettingGo;

    void Hold(const char* call) {
        std::unique_lock<std::mutex> guard(lock);
        waiting = call;
        changed.notify_all();
        if (!changed.wait_for(guard, std::chrono::seconds(30), [&] { return letGo; })) ++gaveUp;
        letGo = false;
        waiting.clear();
    }
    // Lets the held call go; false when none is held.
    bool LetGo() {
        std::string call;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (waiting.empty() || letGo) return false;
            call = waiting;
        }
        if (beforeLettingGo) beforeLettingGo(call);
        std::lock_guard<std::mutex> guard(lock);
        letGo = true;
        letGoCalls.push_back(call);
        changed.notify_all();
        return true;
    }
    std::int32_t GetMediumInformation(engines::CdMediumInfo& info) override {
        Hold("GetMediumInformation");
        return FakeCdEngine::GetMediumInformation(info);
    }
    std::int32_t Burn() override {
        Hold("Burn");
        return FakeCdEngine::Burn();
    }
};

// A drive can take seconds to answer. Every call into it (listing, the disc test at Start, the
// burn started when the image is built, a further copy) leaves the window's thread going on,
// and neither Start nor Cancel can be pressed until the answer is in.
TEST_F(DlgTest, TheWindowGoesOnWhileTheDriveIsAsked) {
    HeldDrive drive;
    drive.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
    bool buttonsDuring = false; // Start or Cancel could be pressed while the job asked
    drive.beforeLettingGo = [&](const std::string& call) {
        if (drive.letGoCalls.empty()) return; // the listing, before any job
        dlg->Render();
        buttonsDuring =
            buttonsDuring || Get<QWidget>("1027")->isEnabled() || Get<QWidget>("2")->isEnabled();
        // The Image Recorder ends its burn at once: the end may come before the burn's start
        // has returned, and must still end the job.
        if (call == "Burn") drive.FireBurnDone(nullptr);
    };
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&] { drive.LetGo(); });
    window.start(5);

    Open(DISC_VCD, {Fixture("vcd_pal.mpg")}, &drive);
    EXPECT_EQ(Get<QComboBox>("1020")->currentText(), "E: PELLAM CDRW");
    Click("1027");
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn"; }, 60)) << Log().toStdString();
    EXPECT_EQ(dlg->Job().Job().State(), JobState::Idle);
    EXPECT_TRUE(Log().endsWith("Done!")) << Log().toStdString();

    // A further copy: the disc test and the burn's start.
    Click("1027");
    ASSERT_TRUE(WaitFor([&] { return drive.letGoCalls.size() >= 5; }, 60));
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn"; }, 60)) << Log().toStdString();
    window.stop();
    EXPECT_EQ(drive.gaveUp, 0) << "the window's thread stood still while the drive answered";
    EXPECT_EQ(drive.letGoCalls,
              (std::vector<std::string>{"GetMediumInformation", "GetMediumInformation", "Burn",
                                        "GetMediumInformation", "Burn"}));
    EXPECT_FALSE(buttonsDuring);
    EXPECT_EQ(Log().count("Burned the disc successfully."), 1) << "the log starts anew";
}

// Stop during a burn that has just ended: the question closes by itself, nothing is aborted,
// and the second click of a double click on Start does not count.
TEST_F(DlgTest, StopQuestionOfAnEndedJobClosesByItself) {
    cd.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
    // The desktop's boxes, each noted as it is shown.
    struct SeenBoxes : platform::QtMessageBoxes {
        std::vector<std::string> texts;
        int Show(const std::string& text, const std::string& caption, unsigned type) override {
            texts.push_back(text);
            return QtMessageBoxes::Show(text, caption, type);
        }
    } desktop;
    messages = &desktop;
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    // Closes a box left open for long (counted), so that a failure cannot hang the test.
    // While the stop question is open, the burn ends.
    int boxTicks = 0, closedByTest = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            if (++boxTicks == 1) cd.FireBurnDone(nullptr);
            if (boxTicks > 200) {
                ++closedByTest;
                box->reject();
            }
        }
    });
    watch.start(25);
    Click("1027");
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() == JobState::Burning; }))
        << Log().toStdString();

    Click("1027");
    EXPECT_EQ(desktop.texts, std::vector<std::string>{kAbortBurnQuestion});
    EXPECT_EQ(closedByTest, 0) << "the question outlived its job";
    auto calls = cd.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Abort"), 0);
    EXPECT_EQ(Text("1027"), "Burn");

    // Burn another copy with a double click: one copy, no question.
    desktop.texts.clear();
    const auto burns = std::count(calls.begin(), calls.end(), "Burn");
    auto* start = Get<QPushButton>("1027");
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(dlg->Job().Job().State(), JobState::Burning);
    ASSERT_TRUE(cd.FireBurnDone(nullptr));
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn"; }, 5));
    QTest::mouseDClick(start, Qt::LeftButton);
    QTest::mouseRelease(start, Qt::LeftButton);
    watch.stop();
    calls = cd.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Burn"), burns + 1);
    EXPECT_TRUE(desktop.texts.empty()) << desktop.texts.front();
    EXPECT_EQ(dlg->Job().Job().State(), JobState::Idle);
}

// Very long texts (an engine's error as the status, a deep output folder, a long drive entry)
// never widen the window nor move its buttons; what does not fit is elided, whole in the tooltip.
TEST_F(DlgTest, LongTextsKeepTheWindowWidthAndTheButtons) {
    cd.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    auto* start = Get<QPushButton>("1027");
    auto* cancel = Get<QPushButton>("2");
    auto place = [&](QWidget* w) { return QRect(w->mapTo(dlg.get(), QPoint(0, 0)), w->size()); };
    QApplication::processEvents();
    const int width = dlg->width();
    const QRect startAt = place(start), cancelAt = place(cancel);

    // Deep, yet short enough for the image's paths.
    std::string deep = root;
    while (deep.size() < 200)
        deep += "/folder";
    deep += "/";
    dlg->chooseFolder = [&](QWidget*, const QString&) { return QString::fromStdString(deep); };
    Click("1047");
    dlg->Job().tempDrives.entries = {deep + "tmpPellam/      Free Space 100000 MB"};
    const std::string error = "The writer gave up: " + std::string(800, 'x') + " (sense 5/24/00)";
    fs::create_directories(deep);
    Click("1027");
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() == JobState::Burning; }))
        << Log().toStdString();
    // A status as long as the builder's or an engine's texts can be.
    dlg->Job().Job().SetStatus(error);
    dlg->Render();
    QApplication::processEvents();
    EXPECT_EQ(Text("1027"), "Stop");

    EXPECT_EQ(dlg->width(), width);
    EXPECT_EQ(place(start), startAt);
    EXPECT_EQ(place(cancel), cancelAt);
    auto* status = Get<CElidedLabel>("1032");
    EXPECT_EQ(status->text(), QString::fromStdString(error));
    EXPECT_TRUE(status->Elided());
    EXPECT_EQ(status->toolTip(), QString::fromStdString(error));
    auto* output = Get<QLineEdit>("1046");
    EXPECT_LT(output->text().size(), static_cast<qsizetype>(deep.size()));
    EXPECT_TRUE(output->text().contains(QChar(0x2026))) << output->text().toStdString();
    EXPECT_EQ(output->toolTip(), QString::fromStdString(deep));
    EXPECT_EQ(Get<QComboBox>("1035")->toolTip(),
              QString::fromStdString(dlg->Job().tempDrives.entries[0]));

    ASSERT_TRUE(cd.FireBurnDone(error.c_str()));
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn"; }, 5));
    EXPECT_TRUE(Log().contains(QString::fromStdString(error))) << "the log holds it whole";
    EXPECT_EQ(dlg->width(), width);
    EXPECT_EQ(place(start), startAt);
    EXPECT_EQ(place(cancel), cancelAt) << "the caption Finish moved Cancel";
}

TEST_F(DlgTest, StopDuringTheBuildAsksAndReturnsToStart) {
    cd.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
    // Enough input that the build is still going when Stop arrives.
    Open(DISC_VCD, std::vector<std::string>(12, Fixture("vcd_pal.mpg")));
    Click("1027");
    ASSERT_EQ(Text("1027"), "Stop");
    boxes.Answer(platform::IDOK);
    Click("1027");
    EXPECT_EQ(boxes.Texts().back(), kAbortBuildQuestion);
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Start"; }));
    QStringList lines = Log().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("  Failed to create the cue image."))
        << Log().toStdString();
    EXPECT_TRUE(lines.back().endsWith("  Failed!"));
    EXPECT_EQ(Text("1032"), "Fail to create image.");
    EXPECT_TRUE(Get<QWidget>("2")->isEnabled());
    EXPECT_EQ(Text("2"), "Cancel");
    EXPECT_FALSE(dlg->Burned());
}

TEST_F(DlgTest, NoWriterAndSelectOfTheOutputFolder) {
    Open(DISC_SVCD, {Fixture("svcd_pal.mpg")});
    EXPECT_EQ(Text("1023"), "My SVCD");
    QString asked;
    dlg->chooseFolder = [&](QWidget*, const QString& current) {
        asked = current;
        return QString::fromStdString(root + "/elsewhere");
    };
    Click("1047");
    EXPECT_EQ(asked, QString::fromStdString(root + "/out/"));
    EXPECT_EQ(OutputFolder(), QString::fromStdString(root + "/elsewhere/"));
    EXPECT_EQ(settings.outputFolder, root + "/elsewhere/");
    dlg->chooseFolder = [](QWidget*, const QString&) { return QString(); }; // Cancel
    Click("1047");
    EXPECT_EQ(OutputFolder(), QString::fromStdString(root + "/elsewhere/"));

    fs::create_directories(root + "/elsewhere");
    Click("1027");
    EXPECT_EQ(boxes.Texts().back(), kNoWriterMessage);
    QStringList lines = Log().split('\n');
    ASSERT_EQ(lines.size(), 3) << Log().toStdString();
    EXPECT_TRUE(lines[0].endsWith("  Starting..."));
    EXPECT_TRUE(lines[1].endsWith("  Failed to find writer with burning capabilities."));
    EXPECT_TRUE(lines[2].endsWith("  Failed!"));
    EXPECT_EQ(Text("1027"), "Start");
}

// The settings come in as PAL 16:9; the files are NTSC 4:3.
TEST_F(DlgTest, DvdRadiosShowTheFilesFormatAndAClickAgainstItStaysUnchecked) {
    listFormat = {engines::TvSystem::Ntsc, engines::DisplayAspect::Standard, {}};
    Open(DISC_DVD, {Fixture("dvd_ntsc_ac3.mpg")});
    EXPECT_TRUE(Get<QRadioButton>("1051")->isChecked());
    EXPECT_TRUE(Get<QRadioButton>("1053")->isChecked());
    Click("1052");
    Click("1054");
    EXPECT_TRUE(Get<QRadioButton>("1051")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>("1052")->isChecked());
    EXPECT_TRUE(Get<QRadioButton>("1053")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>("1054")->isChecked());
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                                 "The files in the list are NTSC video; the disc cannot be PAL.",
                                 "The files in the list are 4:3 video; the disc cannot be 16:9."}));
    EXPECT_EQ(settings.tvType, 0);
    EXPECT_EQ(settings.aspectRatio, 0);
}

TEST_F(DlgTest, DvdJobWithTheOptionsAndTheScriptedStages) {
    dvdEngine.devices = {WriterWithBlankDvdR()};
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    EXPECT_EQ(Text("1023"), "My DVD");
    for (const char* id : {"1035", "1051", "1052", "1053", "1054", "1055", "1059"})
        EXPECT_TRUE(Get<QWidget>(id)->isEnabled()) << id;
    EXPECT_TRUE(Get<QRadioButton>("1052")->isChecked());
    EXPECT_TRUE(Get<QRadioButton>("1054")->isChecked());
    EXPECT_TRUE(Get<QCheckBox>("1055")->isChecked());

    // Option clicks reach the settings.
    Click("1051");
    Click("1053");
    Click("1055");
    EXPECT_EQ(settings.tvType, 0);
    EXPECT_EQ(settings.aspectRatio, 0);
    EXPECT_EQ(settings.letterBox, 0);
    EXPECT_TRUE(Get<QRadioButton>("1051")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>("1052")->isChecked());

    mplex.script = {{{4096}, 0}};
    Click("1027");
    EXPECT_EQ(Text("1027"), "Stop");
    EXPECT_FALSE(Get<QWidget>("1051")->isEnabled());
    ASSERT_TRUE(mpgtx.DemuxProgress(50));
    ASSERT_TRUE(WaitFor([&] { return Text("1032") == "Demultiplexing  50.00%"; }, 5));
    ASSERT_TRUE(mpgtx.DemuxDone());
    mplex.Finish();
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() == JobState::Authoring; }, 30));
    // Authoring can be stopped.
    EXPECT_EQ(Text("1027"), "Stop");
    EXPECT_TRUE(Get<QWidget>("1027")->isEnabled());
    ASSERT_EQ(author.calls.size(), 1u);
    EXPECT_EQ(author.calls[0].tvSystem, 0);
    EXPECT_EQ(author.calls[0].aspect, 0);
    EXPECT_EQ(author.calls[0].letterBox, 0);
    ASSERT_TRUE(author.Report(engines::kAuthorCreatingImage, 90));
    ASSERT_TRUE(WaitFor([&] { return Text("1032") == "Creating DVD image...  90%"; }, 5));
    ASSERT_TRUE(author.Report(engines::kAuthorMayClose));
    ASSERT_TRUE(author.Succeed());
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() == JobState::Burning; }, 5));
    dvdEngine.PushProgress(engines::kDvdWrittenEvent, 1000, 500);
    dvdEngine.PushProgress(engines::kDvdFinalizeEvent, 0, 0);
    dvdEngine.PushWriteEnd();
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn" && Text("2") == "Finish"; }, 10))
        << Log().toStdString();
    EXPECT_EQ(Text("1042"), kPromptBurnAnother);
    EXPECT_TRUE(Log().contains("Created the DVD image successfully"));
    EXPECT_FALSE(Get<QWidget>("1051")->isEnabled()) << "the image is ready";
    Click("2");
    EXPECT_FALSE(dlg->isVisible());
}

// The DVD writer reports a failed burn on its own thread; the desktop's box must still be made
// and shown on the window's thread, the only one where Qt allows widgets.
TEST_F(DlgTest, BoxOfAFailedDvdBurnIsShownOnTheWindowThread) {
    dvdEngine.devices = {WriterWithBlankDvdR()};
    dvdEngine.failures["ProbeSupportedWriteModes"] = {};
    platform::QtMessageBoxes desktop;
    messages = &desktop;
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});

    // A box runs its own event loop, in which this timer goes on: it notes the box and closes it
    // through the event loop of the box's thread, whichever thread that is.
    QString text;
    bool onWindowThread = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            if (text.isEmpty()) {
                text = box->text();
                onWindowThread = box->thread() == dlg->thread();
            }
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        }
    });
    watch.start(20);
    mplex.script = {{{4096}, 0}};
    Click("1027");
    ASSERT_TRUE(mpgtx.DemuxDone());
    mplex.Finish();
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() == JobState::Authoring; }, 30));
    ASSERT_TRUE(author.Succeed());
    ASSERT_TRUE(WaitFor([&] { return !text.isEmpty() && Text("1027") == "Burn"; }, 10))
        << Log().toStdString();
    watch.stop();
    EXPECT_TRUE(onWindowThread);
    EXPECT_TRUE(text.startsWith("Probe supported write modes failed!")) << text.toStdString();
    EXPECT_TRUE(Log().endsWith("Failed!")) << Log().toStdString();
}

TEST_F(DlgTest, VideoCdJobRecordedByTheImageRecorder) {
    testenv::ScopedHome home(root + "/home");
    auto real = engines::MakeSystemCdEngine();
    Open(DISC_VCD, {Fixture("vcd_ntsc.mpg")}, real.get());
    auto* writers = Get<QComboBox>("1020");
    ASSERT_GE(writers->count(), 1) << "the Image Recorder at least";
    writers->setCurrentIndex(writers->count() - 1);
    QTest::qWait(150); // the window renders the job meanwhile; the choice stays
    Click("1027");
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn" || Text("1027") == "Start"; }, 180))
        << Log().toStdString();
    EXPECT_EQ(Text("1027"), "Burn") << Log().toStdString();
    EXPECT_EQ(Text("2"), "Finish");
    EXPECT_TRUE(Log().endsWith("Done!")) << Log().toStdString();
    std::vector<fs::path> cues = testfiles::FilesIn(root + "/home/Pellam/discs", ".cue");
    ASSERT_EQ(cues.size(), 1u);
    // The log says where the disc went.
    EXPECT_TRUE(
        Log().contains(QString(kRecordedDiscLog) + QString::fromStdString(cues[0].string())))
        << Log().toStdString();
    std::string info =
        Shell("cd-info --no-device-info --no-cddb --cue-file '" + cues[0].string() + "'");
    EXPECT_NE(info.find("Video CD"), std::string::npos) << info;
}

TEST_F(DlgTest, DvdJobRecordedByTheImageRecorder) {
    std::string missing =
        MissingTool({"dvdauthor", "genisoimage", "lsdvd", "isoinfo", "udfinfo", "ffprobe"});
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing << " for a real DVD job";
    ASSERT_NO_FATAL_FAILURE(MakeRealDvdComponents(true));
    testenv::ScopedHome home(root + "/home");
    // The options start the other way round, so that only the clicks can give the disc its
    // PAL, 16:9 and letter box.
    settings.tvType = 0;
    settings.aspectRatio = 0;
    settings.letterBox = 0;
    const std::string file = Fixture("dvd_pal_mpa.mpg");
    Open(DISC_DVD, {file, file});
    auto* writers = Get<QComboBox>("1020");
    int recorder = writers->findText("Image Recorder", Qt::MatchContains);
    ASSERT_GE(recorder, 0) << "the Image Recorder is always a writer";
    writers->setCurrentIndex(recorder);
    Click("1052");
    Click("1054");
    Click("1055");
    ASSERT_TRUE(Get<QRadioButton>("1052")->isChecked());
    ASSERT_TRUE(Get<QRadioButton>("1054")->isChecked());
    ASSERT_TRUE(Get<QCheckBox>("1055")->isChecked());
    TypeLabel("Tom and Jerry");

    Click("1027");
    EXPECT_EQ(Text("1027"), "Stop");
    EXPECT_FALSE(Get<QWidget>("2")->isEnabled());
    EXPECT_FALSE(Get<QWidget>("1052")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn" || Text("1027") == "Start"; }, 300))
        << Log().toStdString();

    // What the window shows at the end.
    EXPECT_EQ(Text("1027"), "Burn") << Log().toStdString();
    EXPECT_EQ(Text("2"), "Finish");
    EXPECT_TRUE(Get<QWidget>("1027")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("2")->isEnabled());
    EXPECT_EQ(Text("1042"), kPromptBurnAnother);
    EXPECT_TRUE(Get<QWidget>("1042")->isVisible());
    EXPECT_EQ(Text("1032"), "Burn the disc successfully.");
    EXPECT_FALSE(Get<QWidget>("1032")->isVisible()) << "the prompt takes the status's place";
    EXPECT_EQ(Get<QProgressBar>("1028")->value(), 0);
    EXPECT_FALSE(Get<QWidget>("1052")->isEnabled()) << "the image is ready: the options stay";
    EXPECT_TRUE(dlg->Burned());
    // The log holds the stages in their order, one demultiplexing per file.
    const QString log = Log();
    qsizetype at = 0;
    for (const std::string& line :
         {std::string("Starting..."), "Demultiplexing mpeg file: " + file,
          "Demultiplexing mpeg file: " + file, std::string("Creating the DVD image..."),
          std::string("Created the DVD image successfully"), std::string("Burning..."),
          std::string("Finalize the driver..."), std::string("Burned the disc successfully."),
          std::string("Done!")}) {
        qsizetype found = log.indexOf(QString::fromStdString(line), at);
        EXPECT_GE(found, 0) << line << " after character " << at << " of\n" << log.toStdString();
        if (found >= 0) at = found + 1;
    }
    EXPECT_TRUE(log.endsWith("Done!")) << log.toStdString();
    EXPECT_FALSE(log.contains("Failed")) << log.toStdString();
    EXPECT_TRUE(fs::exists(root + "/out/Tom and Jerry/VIDEO_TS/VIDEO_TS.IFO"));

    // The recorded image, read by tools no one here wrote.
    std::vector<fs::path> isos = testfiles::FilesIn(root + "/home/Pellam/discs", ".iso");
    ASSERT_EQ(isos.size(), 1u);
    EXPECT_EQ(isos[0].filename(), "Tom and Jerry.iso");
    EXPECT_TRUE(log.contains(QString(kRecordedDiscLog) + QString::fromStdString(isos[0].string())))
        << log.toStdString();
    const std::string iso = isos[0].string();
    std::string lsdvd = Shell("lsdvd -c -v '" + iso + "'");
    std::size_t title = lsdvd.find("Title: 01, Length: ");
    ASSERT_NE(title, std::string::npos) << lsdvd;
    int hours = 0, minutes = 0, chapters = 0;
    double secondsOfTitle = 0;
    ASSERT_EQ(std::sscanf(lsdvd.c_str() + title, "Title: 01, Length: %d:%d:%lf Chapters: %d",
                          &hours, &minutes, &secondsOfTitle, &chapters),
              4)
        << lsdvd;
    EXPECT_EQ(lsdvd.find("Title: 02"), std::string::npos) << lsdvd;
    EXPECT_EQ(chapters, 2) << "a chapter for each file\n" << lsdvd;
    double seconds = std::atof(
        Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file + "'").c_str());
    EXPECT_NEAR(hours * 3600 + minutes * 60 + secondsOfTitle, 2 * seconds, 1.0) << lsdvd;
    EXPECT_NE(lsdvd.find("Format: PAL, Aspect ratio: 16/9"), std::string::npos) << lsdvd;
    EXPECT_NE(lsdvd.find("DF: Letterbox"), std::string::npos) << lsdvd;
    std::string listing = Shell("isoinfo -l -i '" + iso + "'");
    EXPECT_NE(listing.find("VIDEO_TS.IFO"), std::string::npos) << listing;
    EXPECT_NE(listing.find("VTS_01_1.VOB"), std::string::npos) << listing;
    std::string udf = Shell("udfinfo '" + iso + "'");
    EXPECT_NE(udf.find("label=Tom and Jerry\n"), std::string::npos) << udf;

    Click("2");
    EXPECT_FALSE(dlg->isVisible());
}

// Not pass/fail figures: they print how late a 10 ms timer of the window's thread ran while a
// large image was built or a DVD prepared, the longest the window could not answer, beside the
// same figure with the window idle for as long. The probe runs from before the click on Start, so
// that what the click does at once counts too. Run by bench/run_ui_stall_bench.sh.
struct UiStall : DlgTest {
    // Lets the idle window run for as long as the job took; the longest lateness meanwhile.
    qint64 IdleBaseline(qint64 ms) {
        StallProbe probe;
        probe.Start();
        QTest::qWait(static_cast<int>(ms));
        probe.Stop();
        return probe.Worst();
    }
};

// The build, then the moment it ends and the Image Recorder's burn starts (the disc test and
// the burn's start are drive calls of the window), then the recording, measured apart.
TEST_F(UiStall, DuringALargeBuild) {
    const char* clip = std::getenv("PELLAM_UI_STALL_CLIP");
    if (!clip) GTEST_SKIP() << "set PELLAM_UI_STALL_CLIP to a VideoCD MPEG file to measure";
    testenv::ScopedHome home(root + "/home");
    auto real = engines::MakeSystemCdEngine();
    Open(DISC_VCD, {clip, clip, clip, clip}, real.get());
    auto* writers = Get<QComboBox>("1020");
    writers->setCurrentIndex(writers->findText("Image Recorder", Qt::MatchContains));
    ASSERT_GE(writers->currentIndex(), 0);
    StallProbe probe;
    probe.Start();
    QTest::qWait(50);
    QElapsedTimer build;
    build.start();
    Click("1027");
    ASSERT_TRUE(
        WaitFor([&] { return dlg->Job().Job().State() != JobState::CreatingCueImage; }, 600));
    qint64 took = build.elapsed();
    qint64 building = probe.TakeWorst();
    ASSERT_TRUE(WaitFor([&] { return !dlg->Job().Job().Running(); }, 600));
    probe.Stop();
    qint64 recorded = build.elapsed() - took;
    ASSERT_TRUE(Log().endsWith("Done!")) << Log().toStdString();
    qint64 idle = IdleBaseline(took);
    std::printf("UI stall during a VideoCD build: max %lld ms (idle baseline %lld ms); build of "
                "%lld MB took %lld ms, %lld ticks; from the build's end through the Image "
                "Recorder's burn (%lld ms): max %lld ms\n",
                static_cast<long long>(building), static_cast<long long>(idle),
                static_cast<long long>(fs::file_size(dlg->Job().Values().binPath) >> 20),
                static_cast<long long>(took), static_cast<long long>(probe.Ticks()),
                static_cast<long long>(recorded), static_cast<long long>(probe.Worst()));
}

// Demultiplexing, multiplexing and authoring with the real components; then the Image Recorder
// records the disc, measured apart.
TEST_F(UiStall, DuringADvdPreparation) {
    const char* clip = std::getenv("PELLAM_UI_STALL_DVD_CLIP");
    if (!clip) GTEST_SKIP() << "set PELLAM_UI_STALL_DVD_CLIP to a DVD MPEG file to measure";
    std::string missing = MissingTool({"dvdauthor", "genisoimage"});
    ASSERT_TRUE(missing.empty()) << "needs " << missing;
    testenv::ScopedHome home(root + "/home");
    ASSERT_NO_FATAL_FAILURE(MakeRealDvdComponents(true));
    const int files = 4;
    Open(DISC_DVD, std::vector<std::string>(files, clip));
    auto* writers = Get<QComboBox>("1020");
    writers->setCurrentIndex(writers->findText("Image Recorder", Qt::MatchContains));
    ASSERT_GE(writers->currentIndex(), 0);
    StallProbe probe;
    probe.Start();
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    Click("1027");
    ASSERT_TRUE(WaitFor(
        [&] {
            JobState state = dlg->Job().Job().State();
            return state == JobState::Burning || state == JobState::Idle; // or failed
        },
        600));
    qint64 prepared = clock.elapsed();
    qint64 preparation = probe.TakeWorst();
    ASSERT_EQ(dlg->Job().Job().State(), JobState::Burning) << Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() == JobState::Idle; }, 600));
    probe.Stop();
    qint64 recorded = clock.elapsed() - prepared;
    ASSERT_EQ(Text("1027"), "Burn") << Log().toStdString();
    qint64 idle = IdleBaseline(prepared);
    std::printf("UI stall during a DVD preparation: max %lld ms (idle baseline %lld ms); "
                "preparation of %d files took %lld ms; the Image Recorder then took %lld ms, "
                "max stall %lld ms\n",
                static_cast<long long>(preparation), static_cast<long long>(idle), files,
                static_cast<long long>(prepared), static_cast<long long>(recorded),
                static_cast<long long>(probe.Worst()));
}

} // namespace

// The write options through the widgets: the speed list follows the chosen writer, the check
// boxes and the CD driver reach the job (the driver its settings), and a running job locks them.
TEST_F(DlgTest, WriteOptionsThroughTheWidgets) {
    cd.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()},
        {"F: OTHER CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::NoDisc()}};
    cd.writeSpeeds['E'] = {4, 8, 24};
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    auto* speeds = Get<QComboBox>("writeSpeed");
    auto* driver = Get<QComboBox>("cdDriver");
    auto rows = [](QComboBox* combo) {
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        return shown;
    };
    EXPECT_EQ(rows(speeds), (QStringList{kDriveOwnSpeedRow, "4x", "8x", "24x"}));
    EXPECT_EQ(speeds->currentIndex(), 0);
    EXPECT_EQ(rows(driver), (QStringList{"generic-mmc-raw", "generic-mmc"}));
    EXPECT_EQ(driver->currentIndex(), 0);
    EXPECT_FALSE(Get<QCheckBox>("simulate")->isChecked());
    EXPECT_TRUE(Get<QCheckBox>("eject")->isChecked());
    EXPECT_FALSE(Get<QCheckBox>("verify")->isChecked());

    Get<QComboBox>("1020")->setCurrentIndex(1);
    EXPECT_EQ(rows(speeds), QStringList{kDriveOwnSpeedRow});
    Get<QComboBox>("1020")->setCurrentIndex(0);
    EXPECT_EQ(rows(speeds).size(), 4);
    speeds->setCurrentIndex(2);
    driver->setCurrentIndex(1);
    for (const char* box : {"simulate", "eject", "verify"})
        Click(box);
    const engines::WriteOptions& o = dlg->Job().writeOptions;
    EXPECT_EQ(o.speed, 8);
    EXPECT_TRUE(o.simulate);
    EXPECT_FALSE(o.eject);
    EXPECT_TRUE(o.verify);
    EXPECT_EQ(o.cdDriver, engines::CdDriver::GenericMmc);
    EXPECT_EQ(settings.cdDriver, engines::CdDriver::GenericMmc);

    Click("1027");
    for (const char* id : {"writeSpeed", "cdDriver", "simulate", "eject", "verify"})
        EXPECT_FALSE(Get<QWidget>(id)->isEnabled()) << id;
    ASSERT_TRUE(WaitFor([&] { return dlg->Job().Job().State() != JobState::CreatingCueImage; }));
    ASSERT_EQ(dlg->Job().Job().State(), JobState::Burning) << Log().toStdString();
    ASSERT_TRUE(cd.FireFinalize());
    ASSERT_TRUE(cd.FireBurnDone(nullptr));
    ASSERT_TRUE(WaitFor([&] { return Text("1027") == "Burn"; }, 5));
    EXPECT_TRUE(Log().contains(kSimulationDoneLog));
    EXPECT_FALSE(Log().contains("Burned the disc successfully."));
    EXPECT_EQ(Text("2"), "Cancel");
    EXPECT_EQ(Text("1042"), kPromptBurn);
    for (const char* id : {"writeSpeed", "cdDriver", "simulate", "eject", "verify"})
        EXPECT_TRUE(Get<QWidget>(id)->isEnabled()) << id;
    EXPECT_EQ(speeds->currentIndex(), 2) << "the choice stays for the next copy";
}

TEST_F(DlgTest, DvdHasNoCdDriverChoice) {
    dvdEngine.devices = {WriterWithBlankDvdR()};
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    EXPECT_FALSE(Get<QWidget>("cdDriver")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("writeSpeed")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("simulate")->isEnabled());
}
