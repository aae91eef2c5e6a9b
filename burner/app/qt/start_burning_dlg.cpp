/*
 * The Start Burning window lays out its widgets once, hands each user input to the
 * CStartBurningJob it owns, and redraws every widget from the job's View() in Render. Render runs
 * after each input handler, from the job's onSettled callback, on a 100 ms timer, and once
 * (queued) after each message the loop object delivers, which the window sees through an event
 * filter on that object. While Render pushes values into widgets it sets rendering_, so the lists'
 * change signals ignore those changes instead of feeding them back into the job. TakeValues copies
 * the editable widgets into the job before every action that reads them. Closing is refused while
 * the view disables Cancel or the job says it cannot close.
 */
#include "burner/app/qt/start_burning_dlg.h"

#include "controls/elided_label.h"
#include "controls/file_dialog_ex.h"
#include "platform/drives.h"
#include "platform/qt/ui_language.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The longest disc label the label edit accepts, in characters.
constexpr int kMaxLabelLength = 128;
// How often the window looks at the job besides after each input and message: the engines'
// events and the build's progress may change the view between them.
constexpr int kRenderPeriodMs = 100;
// What the lists show of an entry before they elide it.
constexpr int kComboCharacters = 24;

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The bold copy of the dialog font, made once per process.
const QFont& BoldFont(const QFont& base) {
    // The static is built on the first call only, from the base font given then; later calls
    // return that same font whatever base they pass.
    static const QFont bold = [&] {
        QFont f = base;
        f.setWeight(QFont::Bold);
        return f;
    }();
    return bold;
}

// Creates a label of type L (a plain QLabel by default, or CElidedLabel) owned by parent, with the
// decimal id as its object name; bold takes the parent's font as it is at creation time.
template <typename L = QLabel> L* Text(QWidget* parent, int id, const QString& text, bool bold) {
    auto* label = new L(text, parent);
    label->setObjectName(QString::number(id));
    if (bold) label->setFont(BoldFont(parent->font()));
    return label;
}

// A list whose entries (writers, drives with their paths) may be long: it never widens the
// window; the popup and the tooltip show the whole entry.
void KeepComboNarrow(QComboBox* combo) {
    // The size hint counts kComboCharacters characters plus the icon, not the longest entry, so a
    // long writer name does not grow the layout.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kComboCharacters);
}

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename W> W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Drops every '\r', so CRLF lines break once: "a\r\nb" shows as "a\nb".
std::string ForDisplay(const std::string& log) {
    std::string out;
    out.reserve(log.size());
    for (char c : log)
        if (c != '\r') out += c;
    return out;
}

} // namespace

// job_ is built in the initializer list before BuildWidgets runs, which matters because
// BuildWidgets already reads job_->View().prompt.
CStartBurningDlg::CStartBurningDlg(StartBurningServices services, platform::MessageLoop* loop,
                                   QWidget* parent)
    : QDialog(parent), job_(std::make_unique<CStartBurningJob>(std::move(services))), loop_(loop) {
    setObjectName("146");
    setWindowTitle(tr("Start Burning"));
    setFont(QFont("Arial", 9));
    BuildWidgets();
    job_->AttachLoop(loop_);
    job_->onSettled = [this] { Render(); };
    // A loop that is not a QObject gets no filter; the window is then redrawn only by inputs,
    // onSettled and the timer.
    if (auto* object = dynamic_cast<QObject*>(loop_)) object->installEventFilter(this);
    renderTimer_ = new QTimer(this);
    connect(renderTimer_, &QTimer::timeout, this, &CStartBurningDlg::Render);
    renderTimer_->start(kRenderPeriodMs);

    // The default browser; chooseFolder is a public member, so a caller may replace it after
    // construction.
    chooseFolder = [](QWidget* owner, const QString& current) {
        return BrowseForFolder(owner, tr("Select output folder"), current, "output folder");
    };
}

// The filter goes first, so loop events during teardown queue no further Render on a window being
// destroyed.
CStartBurningDlg::~CStartBurningDlg() {
    if (auto* object = dynamic_cast<QObject*>(loop_)) object->removeEventFilter(this);
    // The job ends a build still running and removes the work folder.
    job_->onSettled = nullptr;
    // The desktop feedback goes before the job whose state it was last shown.
    desktop_.reset();
    job_.reset();
}

// Each grid row ends with row++ on its last widget, so the next caption starts a new row;
// BuildWriteOptions continues from the same counter.
void CStartBurningDlg::BuildWidgets() {
    auto* grid = new QGridLayout;
    int row = 0;

    grid->addWidget(Text(this, 1057, tr("Output Folder :"), true), row, 0);
    outputEdit_ = Named(new QLineEdit(this), 1046);
    outputEdit_->setReadOnly(true);
    // The filter calls ShowOutputFolder on each resize of the edit.
    outputEdit_->installEventFilter(this); // its path is elided anew to its width
    selectButton_ = Named(new QPushButton(tr("Select"), this), 1047);
    grid->addWidget(outputEdit_, row, 1, 1, 2);
    grid->addWidget(selectButton_, row++, 3);

    grid->addWidget(Text(this, 1043, tr("Temp Folder :"), true), row, 0);
    tempDriveList_ = Named(new QComboBox(this), 1035);
    // Starts disabled; Render enables it as the view's tempDriveEnabled says.
    tempDriveList_->setEnabled(false);
    KeepComboNarrow(tempDriveList_);
    grid->addWidget(tempDriveList_, row++, 1, 1, 3);

    grid->addWidget(Text(this, 1048, tr("TV Type :"), true), row, 0);
    ntsc_ = Named(new QRadioButton("NTSC", this), 1051);
    pal_ = Named(new QRadioButton("PAL", this), 1052);
    // The button ids 0 and 1 are the values the job keeps: tvType 1 is PAL, aspect 1 is 16:9.
    tvGroup_ = new QButtonGroup(this);
    tvGroup_->addButton(ntsc_, 0);
    tvGroup_->addButton(pal_, 1);
    grid->addWidget(ntsc_, row, 1);
    grid->addWidget(pal_, row++, 2);

    grid->addWidget(Text(this, 1049, tr("Aspect Ratio :"), true), row, 0);
    standard_ = Named(new QRadioButton(tr("4:3   (Standard TV)"), this), 1053);
    wide_ = Named(new QRadioButton(tr("16:9 (Wide Screen TV)"), this), 1054);
    aspectGroup_ = new QButtonGroup(this);
    aspectGroup_->addButton(standard_, 0);
    aspectGroup_->addButton(wide_, 1);
    grid->addWidget(standard_, row, 1);
    grid->addWidget(wide_, row++, 2);

    grid->addWidget(Text(this, 1050, tr("Letter Box :"), true), row, 0);
    letterBox_ = Named(new QCheckBox(tr("Auto add letter box"), this), 1055);
    letterBoxText_ = Text(this, 1059, tr("Add letter box to keep original image scale"), false);
    grid->addWidget(letterBox_, row, 1);
    grid->addWidget(letterBoxText_, row++, 2, 1, 2);
    // The DVD settings start disabled; Render turns them on or off together from
    // dvdOptionsEnabled.
    for (QWidget* w : {static_cast<QWidget*>(ntsc_), static_cast<QWidget*>(pal_),
                       static_cast<QWidget*>(standard_), static_cast<QWidget*>(wide_),
                       static_cast<QWidget*>(letterBox_), static_cast<QWidget*>(letterBoxText_)})
        w->setEnabled(false);

    grid->addWidget(Text(this, 1044, tr("Select Driver :"), true), row, 0);
    writerList_ = Named(new QComboBox(this), 1020);
    KeepComboNarrow(writerList_);
    grid->addWidget(writerList_, row++, 1, 1, 3);

    grid->addWidget(Text(this, 1045, tr("Disc Label :"), true), row, 0);
    labelEdit_ = Named(new QLineEdit(this), 1023);
    labelEdit_->setMaxLength(kMaxLabelLength);
    grid->addWidget(labelEdit_, row++, 1, 1, 3);
    BuildWriteOptions(grid, row);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    logEdit_ = Named(new QPlainTextEdit(this), 1056);
    logEdit_->setReadOnly(true);
    logEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);

    progress_ = Named(new QProgressBar(this), 1028);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    // Status and prompt may be long (an engine's error text): elided, they never widen the window
    // nor push the buttons.
    prompt_ = Text<CElidedLabel>(this, 1042, "", true);
    prompt_->SetFullText(platform::TrText(job_->View().prompt));
    status_ = Text<CElidedLabel>(this, 1032, tr("Burner Progress"), true);
    elapsed_ = Text<CElidedLabel>(this, 1058, "", true);
    elapsed_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_->hide();
    elapsed_->hide();

    startButton_ = Named(new QPushButton(tr("Start"), this), 1027);
    // eventFilter records double clicks on Start so that OnStartClicked can drop their second
    // click.
    startButton_->installEventFilter(this); // a double click is one click
    cancelButton_ = Named(new QPushButton(tr("Cancel"), this), 2);
    // Enter does nothing, so neither button is the default one.
    startButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);
    selectButton_->setAutoDefault(false);

    auto* texts = new QHBoxLayout;
    texts->addWidget(prompt_, 1);
    texts->addWidget(status_, 1);
    texts->addWidget(elapsed_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(logEdit_, 1);
    main->addWidget(progress_);
    main->addLayout(texts);
    main->addLayout(buttons);
    // Needs the buttons created and their captions known before the layout sizes them.
    FixButtonWidths();
    // 330 x 240 dialog units of Arial 9 and the rows of the write options, or wide enough for
    // the longest prompt.
    const QMargins margins = main->contentsMargins();
    // The prompt's pixel width plus the layout's side margins and two spacings: a 600 px prompt
    // with 11 px margins and spacing 6 gives 634, so the window opens 634 px wide; a 300 px prompt
    // leaves the 500 px minimum.
    const int promptWidth =
        prompt_->fontMetrics().horizontalAdvance(platform::TrText(kPromptBurnAnother)) +
        margins.left() + margins.right() + 2 * main->spacing();
    resize(std::max(500, promptWidth), 490);

    connect(selectButton_, &QPushButton::clicked, this, &CStartBurningDlg::OnSelect);
    connect(startButton_, &QPushButton::clicked, this, &CStartBurningDlg::OnStartClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &CStartBurningDlg::reject);
    // Each click copies the widgets into the job first; the job may refuse the choice (with a
    // message) and keep the value the files require, and Render then checks that button again.
    connect(ntsc_, &QRadioButton::clicked, this, [this] {
        TakeValues();
        job_->OnTvType(0);
        Render();
    });
    connect(pal_, &QRadioButton::clicked, this, [this] {
        TakeValues();
        job_->OnTvType(1);
        Render();
    });
    connect(standard_, &QRadioButton::clicked, this, [this] {
        TakeValues();
        job_->OnAspect(0);
        Render();
    });
    connect(wide_, &QRadioButton::clicked, this, [this] {
        TakeValues();
        job_->OnAspect(1);
        Render();
    });
    // TakeValues has already copied the box into job_->letterBox, so OnLetterBox passes the same
    // value on and stores it in the settings.
    connect(letterBox_, &QCheckBox::clicked, this, [this] {
        TakeValues();
        job_->OnLetterBox(job_->letterBox);
        Render();
    });
    // textEdited fires only for typing, never for Render's setText, so the job's label is never
    // written from its own echo.
    connect(labelEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { job_->label = text.toStdString(); });
    // Any change of the lists' selection but the window's own showing of the job's values.
    connect(writerList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Render's own changes of the index (clearing and refilling the list) are not choices of
        // the user.
        if (rendering_) return;
        job_->OnWriterChosen(index);
        Render();
    });
    connect(tempDriveList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Only the index is stored; the job maps it to a drive root when the job starts.
        if (!rendering_) job_->tempDrives.selected = index;
    });
}

// ---- write options ----

namespace {

// The CD driver list's rows, in this order.
constexpr engines::CdDriver kCdDrivers[] = {engines::CdDriver::GenericMmcRaw,
                                            engines::CdDriver::GenericMmc};

// Maps a driver to its row in kCdDrivers; any driver other than GenericMmc shows as row 0.
int CdDriverRow(engines::CdDriver driver) {
    return driver == engines::CdDriver::GenericMmc ? 1 : 0;
}

} // namespace

// Adds two rows under the ones already laid out and advances row past them through the reference.
void CStartBurningDlg::BuildWriteOptions(QGridLayout* grid, int& row) {
    auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFont(BoldFont(font()));
        return label;
    };
    grid->addWidget(caption(tr("Write Speed :")), row, 0);
    speedList_ = new QComboBox(this);
    speedList_->setObjectName("writeSpeed");
    grid->addWidget(speedList_, row, 1);
    cdDriverList_ = new QComboBox(this);
    cdDriverList_->setObjectName("cdDriver");
    for (engines::CdDriver driver : kCdDrivers)
        cdDriverList_->addItem(Q(std::string(engines::CdDriverName(driver))));
    cdDriverList_->setToolTip(tr("The CD driver: some writers refuse the raw one at lead-in."));
    grid->addWidget(cdDriverList_, row++, 2, 1, 2);

    auto check = [this](const char* name, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        return box;
    };
    simulate_ = check("simulate", tr("Simulate (write nothing)"));
    eject_ = check("eject", tr("Eject after the burn"));
    verify_ = check("verify", tr("Verify after the burn"));
    grid->addWidget(caption(tr("Options :")), row, 0);
    grid->addWidget(simulate_, row, 1);
    grid->addWidget(eject_, row, 2);
    grid->addWidget(verify_, row++, 3);

    connect(speedList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!rendering_) job_->OnSpeedChosen(index);
    });
    connect(cdDriverList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 (no selection) or one past the table is ignored.
        if (!rendering_ && index >= 0 && index < static_cast<int>(std::size(kCdDrivers)))
            job_->OnCdDriverChosen(kCdDrivers[index]);
    });
    // These take no rendering_ guard: Render checks a box only when it differs from the job, so
    // the signal writes back the value the job already holds.
    connect(simulate_, &QCheckBox::toggled, this,
            [this](bool on) { job_->writeOptions.simulate = on; });
    connect(eject_, &QCheckBox::toggled, this, [this](bool on) { job_->writeOptions.eject = on; });
    connect(verify_, &QCheckBox::toggled, this,
            [this](bool on) { job_->writeOptions.verify = on; });
}

// Brings the speed list, driver list and option boxes in line with the job's writeOptions and
// enables them as the view says.
void CStartBurningDlg::ShowWriteOptions(const BurnJobView& v) {
    const engines::WriteOptions& o = job_->writeOptions;
    std::vector<std::string> speeds = job_->SpeedRows();
    // Row 0 is the job's "drive's own" text and is translated here; the numeric rows pass through
    // TrText as well.
    for (std::string& row : speeds) // "Drive's own"
        row = platform::TrText(row).toStdString();
    ShowCombo(speedList_, speeds, job_->SpeedRow());
    // Set only when it differs, so a Render emits no index change for an unchanged driver.
    if (cdDriverList_->currentIndex() != CdDriverRow(o.cdDriver))
        cdDriverList_->setCurrentIndex(CdDriverRow(o.cdDriver));
    for (auto [box, on] : {std::pair{simulate_, o.simulate}, std::pair{eject_, o.eject},
                           std::pair{verify_, o.verify}}) {
        if (box->isChecked() != on) box->setChecked(on);
        box->setEnabled(v.writeOptionsEnabled);
    }
    speedList_->setEnabled(v.writeOptionsEnabled);
    cdDriverList_->setEnabled(v.cdDriverEnabled);
}

// Each button as wide as its widest caption, so that a caption change ("Start", "Stop", "Burn";
// "Cancel", "Finish") never moves a button under the pointer.
void CStartBurningDlg::FixButtonWidths() {
    // Measures the size hint under each caption in turn, restores the caption shown, and fixes the
    // width at the widest one measured.
    auto fix = [](QPushButton* button, std::initializer_list<const char*> captions) {
        const QString shown = button->text();
        int width = 0;
        for (const char* caption : captions) {
            button->setText(tr(caption));
            width = std::max(width, button->sizeHint().width());
        }
        button->setText(shown);
        button->setFixedWidth(width);
    };
    fix(startButton_, {QT_TR_NOOP("Start"), QT_TR_NOOP("Stop"), QT_TR_NOOP("Burn")});
    fix(cancelButton_, {QT_TR_NOOP("Cancel"), QT_TR_NOOP("Finish")});
}

void CStartBurningDlg::ShowOutputFolder() {
    // Read-only and only ever set here: it shows what fits of the path, the tooltip all of it.
    const QString full = Q(job_->outputFolder);
    // Elided in the middle to the edit's inner width less two average characters, so the start and
    // end of the path stay visible.
    const QString shown = ElideMiddle(full, outputEdit_->fontMetrics(),
                                      outputEdit_->contentsRect().width() -
                                          2 * outputEdit_->fontMetrics().averageCharWidth());
    if (outputEdit_->text() != shown) {
        outputEdit_->setText(shown);
        // Cursor at 0, so the line edit shows the start of the path, not its end.
        outputEdit_->setCursorPosition(0);
    }
    if (outputEdit_->toolTip() != full) outputEdit_->setToolTip(full);
}

void CStartBurningDlg::SetDesktopSession(platform::DesktopSession* session) {
    // desktop_ is built on translatedDesktop_, so it is freed first; a null session leaves both
    // empty.
    desktop_.reset();
    translatedDesktop_.reset();
    if (!session) return;
    translatedDesktop_ = std::make_unique<platform::TranslatedDesktopSession>(*session);
    desktop_ = std::make_unique<BurnDesktopFeedback>(*translatedDesktop_, desktopClock_);
}

void CStartBurningDlg::InitDialog(const std::vector<platform::Drive>& drives) {
    job_->OnInitDialog(drives);
    Render();
}

// Copies every editable widget into the job; the six DVD settings are copied only while enabled
// (ntsc_ stands for all six), so disabled, stale buttons never overwrite the job's values.
void CStartBurningDlg::TakeValues() {
    job_->label = labelEdit_->text().toStdString();
    job_->writers.SetCurSel(writerList_->currentIndex());
    job_->tempDrives.selected = tempDriveList_->currentIndex();
    if (ntsc_->isEnabled()) {
        job_->tvType = tvGroup_->checkedId();
        job_->aspect = aspectGroup_->checkedId();
        job_->letterBox = letterBox_->isChecked();
    }
}

void CStartBurningDlg::OnSelect() {
    TakeValues();
    // An empty result is a cancelled browse; a chosen folder may still be refused by the job, and
    // Render shows whichever folder the job kept.
    QString folder = chooseFolder(this, Q(job_->outputFolder));
    if (!folder.isEmpty()) job_->OnOutputFolderChosen(folder.toStdString());
    Render();
}

void CStartBurningDlg::OnStartClicked() {
    // The second click of a double click would stop (or start again) the job the first one
    // started, or ask to stop one that has already ended.
    if (startDoubleClicked_) {
        startDoubleClicked_ = false;
        return;
    }
    TakeValues();
    job_->OnStart();
    Render();
}

void CStartBurningDlg::reject() {
    // Cancel is disabled while a job runs; a build or a multiplexing run still going on keeps
    // the window (and the job it writes into) alive until it has ended.
    if (!job_->View().cancelEnabled || !job_->CanClose()) return;
    QDialog::reject();
}

void CStartBurningDlg::closeEvent(QCloseEvent* event) {
    // The close box follows the same rule as reject.
    if (!job_->View().cancelEnabled || !job_->CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool CStartBurningDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == startButton_) {
        if (event->type() == QEvent::MouseButtonPress) startDoubleClicked_ = false;
        if (event->type() == QEvent::MouseButtonDblClick) startDoubleClicked_ = true;
        return QDialog::eventFilter(watched, event);
    }
    if (watched == outputEdit_) {
        if (event->type() == QEvent::Resize) ShowOutputFolder();
        return QDialog::eventFilter(watched, event);
    }
    // The loop delivers posted messages as user events and messages sent from other threads
    // (the build's progress) as meta-calls; show their outcome right after either.
    const bool message = event->type() >= QEvent::User || event->type() == QEvent::MetaCall;
    // renderQueued_ merges a burst: ten messages before the event loop comes back still give one
    // Render.
    if (message && !renderQueued_) {
        renderQueued_ = true;
        // Queued, because the filter sees the event before the loop object handles it; Render must
        // run after the job has handled the message.
        QMetaObject::invokeMethod(
            this,
            [this] {
                renderQueued_ = false;
                Render();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void CStartBurningDlg::ShowCombo(QComboBox* combo, const std::vector<std::string>& rows,
                                 int selected) {
    // The list is rebuilt only when its texts differ; the same three rows leave the list and an
    // open popup untouched.
    bool same = combo->count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemText(i) == Q(rows[i]);
    if (!same) {
        // clear and addItem change the current index; the callers' handlers ignore that because
        // Render has set rendering_.
        combo->clear();
        for (const std::string& row : rows)
            combo->addItem(Q(row));
    }
    // A selected of -1 leaves the list with no current entry.
    if (combo->currentIndex() != selected) combo->setCurrentIndex(selected);
}

void CStartBurningDlg::ShowRadios(QButtonGroup* group, int value) {
    // Nothing to do when the group already shows value; -1 means no button checked.
    if (group->checkedId() == value) return;
    if (value < 0) {
        // An exclusive group cannot show "none" otherwise.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
    } else if (QAbstractButton* b = group->button(value)) {
        b->setChecked(true);
    }
}

void CStartBurningDlg::ShowLog(const std::string& log) {
    // An unchanged log costs one comparison.
    if (log == shownLog_) return;
    std::string text = ForDisplay(log);
    // When the new log starts with the one shown, only the tail is added: shown "a\nb\n", new
    // "a\nb\nc\n", appended "c".
    if (!shownLog_.empty() && log.compare(0, shownLog_.size(), shownLog_) == 0) {
        // Lines only came on: append them instead of laying out the whole log again.
        std::string added = ForDisplay(log.substr(shownLog_.size()));
        // appendPlainText starts its own paragraph, so a trailing newline would leave an empty
        // line.
        if (!added.empty() && added.back() == '\n') added.pop_back();
        logEdit_->appendPlainText(Q(added));
    } else {
        // Any other change (the log cleared for a new job) replaces the whole text.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        logEdit_->setPlainText(Q(text));
    }
    shownLog_ = log;
    // The last line stays in sight.
    logEdit_->verticalScrollBar()->setValue(logEdit_->verticalScrollBar()->maximum());
}

// Reads everything from the job's view and fields; each widget is written only when its value
// differs, so a Render with nothing new changes nothing.
void CStartBurningDlg::Render() {
    const BurnJobView& v = job_->View();
    rendering_ = true;
    // The job's captions are the buttons' own texts, translated here.
    auto setText = [](auto* w, const std::string& text) {
        // The captions are source texts of this class's translation context, the ones
        // FixButtonWidths marks with QT_TR_NOOP.
        QString q = tr(text.c_str());
        if (w->text() != q) w->setText(q);
    };
    setText(startButton_, v.startCaption);
    startButton_->setEnabled(v.startEnabled);
    setText(cancelButton_, v.cancelCaption);
    cancelButton_->setEnabled(v.cancelEnabled);

    outputEdit_->setEnabled(v.outputFolderEnabled);
    selectButton_->setEnabled(v.outputFolderEnabled);
    tempDriveList_->setEnabled(v.tempDriveEnabled);
    for (QWidget* w : {static_cast<QWidget*>(ntsc_), static_cast<QWidget*>(pal_),
                       static_cast<QWidget*>(standard_), static_cast<QWidget*>(wide_),
                       static_cast<QWidget*>(letterBox_), static_cast<QWidget*>(letterBoxText_)})
        w->setEnabled(v.dvdOptionsEnabled);
    writerList_->setEnabled(v.writerListEnabled);
    labelEdit_->setEnabled(v.labelEnabled);

    ShowOutputFolder();
    // Typing has already put the same text into the job, so the edit is not reset (and its cursor
    // not moved) during typing.
    if (labelEdit_->text() != Q(job_->label)) labelEdit_->setText(Q(job_->label));
    ShowCombo(writerList_, job_->writers.rows, job_->writers.selected);
    ShowCombo(tempDriveList_, job_->tempDrives.entries, job_->tempDrives.selected);
    for (QComboBox* combo : {writerList_, tempDriveList_})
        if (combo->toolTip() != combo->currentText()) combo->setToolTip(combo->currentText());
    ShowWriteOptions(v);
    ShowRadios(tvGroup_, job_->tvType);
    ShowRadios(aspectGroup_, job_->aspect);
    if (letterBox_->isChecked() != job_->letterBox) letterBox_->setChecked(job_->letterBox);

    prompt_->SetFullText(platform::TrText(v.prompt));
    prompt_->setVisible(v.promptVisible);
    status_->SetFullText(platform::TrText(v.status));
    status_->setVisible(v.statusVisible);
    elapsed_->SetFullText(platform::TrText(v.elapsed));
    elapsed_->setVisible(v.elapsedVisible);
    // The bar is kept within 0..100.
    if (progress_->value() != v.bar) progress_->setValue(std::clamp(v.bar, 0, 100));
    ShowLog(v.log);
    rendering_ = false;
    // The desktop is told after the widgets, with whether this window is the active one.
    if (desktop_) desktop_->Observe(job_->Job(), isActiveWindow());
}
