/*
 * Builds the main window's widgets and passes each user input to CBurnerDlgLogic, then redraws the
 * window from the logic's view with Render. Buttons, menu actions, the list's Delete key and left
 * clicks, and file drops each call one logic method and then Render. The logic calls back through
 * the CBurnerDlgHost methods to choose files, run modal dialogs, start burning and close.
 * m_rendering stops the selection signals that Render causes from reaching the logic again, and
 * m_closing stops Render once destruction starts. The optional service hooks replace the file
 * dialog, exec and the menu's exec, so tests and screenshots do not block.
 */
#include "burner/app/qt/burner_dlg.h"

#include "burner/app/qt/about_dlg.h"
#include "burner/app/qt/check_windows.h"
#include "burner/app/qt/invalid_file_dlg.h"
#include "burner/app/qt/size_bar_setup.h"
#include "controls/art_resources.h"
#include "controls/file_dialog_ex.h"
#include "controls/icon_button.h"
#include "platform/qt/ui_language.h"
#include "skin/skin_engine.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Dialog units of the template's font (Arial 9) in pixels.
int DluX(const QFontMetrics& fm, int units) {
    // A horizontal dialog unit is a quarter of the average character width, and the result rounds
    // down after the multiply. With an 8-pixel average width, 422 units give 844 pixels.
    return units * fm.averageCharWidth() / 4;
}
int DluY(const QFontMetrics& fm, int units) {
    // A vertical dialog unit is an eighth of the font's line height. With a 16-pixel height, 265
    // units give 530 pixels.
    return units * fm.height() / 8;
}

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// Copies the logic's scale into the size bar's plain setup. Markers keep their position, colour
// and solidity, bands keep their start and colour with the last field always 0, and the current
// value is set last.
SizeBarSetup SetupOf(const SizeRangeScale& scale) {
    SizeBarSetup s;
    s.max = scale.Max();
    s.minorStep = scale.MinorStep();
    s.labelStep = scale.LabelStep();
    s.unit = scale.Unit();
    for (const SizeRangeScale::Marker& m : scale.Markers())
        s.markers.push_back({m.position, m.colour.r, m.colour.g, m.colour.b, m.solid});
    for (const SizeRangeScale::Band& b : scale.Bands())
        s.bands.push_back({b.from, b.colour.r, b.colour.g, b.colour.b, 0});
    s.value = scale.GetValue();
    return s;
}

// Keeps only the URLs that are local files. Null data, data without URLs, or only remote URLs give
// an empty list, which AcceptAsCopy reads as a refusal.
std::vector<std::string> LocalPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// Dropped files are only ever taken as copies: answering a move would let the file manager
// delete the user's originals once they are "moved" into the list.
bool AcceptAsCopy(QDropEvent& event) {
    // Refused when nothing local is dragged or the source cannot copy. The event is then left
    // unaccepted for the caller to handle.
    if (LocalPaths(event.mimeData()).empty() || !(event.possibleActions() & Qt::CopyAction))
        return false;
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

} // namespace

// Order matters here. The logic exists before the controls because the button, menu and list
// lambdas call into it. The skin is applied before FitColumns so that its header padding is
// measured. OnInitDialog runs only once every widget exists, and Render then shows the first
// state.
CBurnerDlg::CBurnerDlg(BurnerDlgServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
    // Every widget's object name is its numeric id, and the screenshot code names each dialog's
    // picture after it.
    setObjectName("102");
    QFont font("Arial", 9);
    setFont(font);
    setWindowIcon(controls::LoadIconResource(128));
    setAcceptDrops(true);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

    // This window is the logic's host, and platform::FindMediaPlayer is the default player finder,
    // which a non-empty findPlayer service replaces.
    CBurnerDlgLogic::Services logic{
        m_services.discMode, m_services.title,     *this,
        m_services.boxes,    m_services.shell,     m_services.cdEngine,
        m_services.mpgtx,    m_services.appFolder, platform::FindMediaPlayer};
    if (m_services.findPlayer) logic.findPlayer = m_services.findPlayer;
    m_logic = std::make_unique<CBurnerDlgLogic>(std::move(logic));
    // The file checks report back through this loop of the window's thread.
    m_logic->AttachLoop(&m_services.loop);

    BuildControls();
    BuildMenu();
    skin::SetWindowSkin(this, "Dialog");
    skin::SetDialogSkinName("Dialog");
    FitColumns(); // the skin pads the headers
    // Both check windows are children of this dialog, and Render alone decides when they show.
    m_scanWnd = new CScanningWnd(this);
    m_loadWnd = new CLoadingWnd(this);
    setWindowTitle(platform::TrText(m_services.title));

    m_logic->OnInitDialog();
    Render();
}

CBurnerDlg::~CBurnerDlg() {
    // Set first, so any Render reached while the logic is torn down returns at once.
    m_closing = true;
    // The logic takes the scan events back from the engine before the widgets go.
    m_logic.reset();
}

// A null caption gives an icon-only button with alignment 0, and a caption gives alignment 1. No
// button is ever default or auto-default, so Enter presses none of them. With a command, a click
// runs that logic method and then Render. A null command leaves the wiring to the caller.
CIconButton* CBurnerDlg::MakeButton(int id, const char* caption, int icon, const char* tooltip,
                                    void (CBurnerDlgLogic::*command)()) {
    auto* button = caption ? new CIconButton(tr(caption), this) : new CIconButton(this);
    button->setObjectName(QString::number(id));
    button->SetIcon(icon);
    button->SetTooltipText(tr(tooltip));
    button->SetAlign(caption ? 1 : 0);
    button->DrawTransparent();
    button->setAutoDefault(false);
    button->setDefault(false);
    if (command)
        connect(button, &QPushButton::clicked, this, [this, command] {
            (m_logic.get()->*command)();
            Render();
        });
    return button;
}

void CBurnerDlg::BuildControls() {
    const QFontMetrics fm(font());

    auto* top = new QHBoxLayout;
    top->addWidget(MakeButton(1000, QT_TR_NOOP("Add Files"), 131,
                              QT_TR_NOOP("Add MPEG files to list."), &CBurnerDlgLogic::OnAddFiles));
    top->addWidget(MakeButton(1001, QT_TR_NOOP("Remove"), 132,
                              QT_TR_NOOP("Remove the selected mpeg file from list."),
                              &CBurnerDlgLogic::OnRemove));
    // Burn is wired by hand so that Render is skipped when m_closing is set after OnBurn returns.
    CIconButton* burn =
        MakeButton(1002, QT_TR_NOOP("Burn"), 133, QT_TR_NOOP("Start Burning..."), nullptr);
    connect(burn, &QPushButton::clicked, this, [this] {
        m_logic->OnBurn();
        if (!m_closing) Render();
    });
    top->addWidget(burn);
    top->addWidget(
        MakeButton(1003, QT_TR_NOOP("About"), 134, QT_TR_NOOP("About"), &CBurnerDlgLogic::OnAbout));
    top->addWidget(MakeButton(1004, QT_TR_NOOP("Home"), 135, QT_TR_NOOP("Visit our homepage."),
                              &CBurnerDlgLogic::OnHome));
    top->addWidget(MakeButton(1005, QT_TR_NOOP("Help"), 136, QT_TR_NOOP("Help Content"),
                              &CBurnerDlgLogic::OnHelp));
    // The Toolkit button is built but stays hidden and has no command.
    m_btnToolkit = MakeButton(1009, QT_TR_NOOP("Toolkit"), 148, QT_TR_NOOP("Utilities"), nullptr);
    m_btnToolkit->hide();
    top->addWidget(m_btnToolkit);
    top->addStretch(1);
    CIconButton* exitButton =
        MakeButton(1006, QT_TR_NOOP("Exit"), 137, QT_TR_NOOP("Exit"), nullptr);
    // Exit rejects the dialog directly, without asking the logic.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(exitButton);

    m_discType = new QLabel(this);
    m_discType->setObjectName("1017");
    m_hint = new QLabel(this);
    m_hint->setObjectName("1018");
    auto* texts = new QHBoxLayout;
    texts->addWidget(m_discType);
    texts->addWidget(m_hint, 1);

    m_list = new QTableWidget(0, 5, this);
    m_list->setObjectName("1007");
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setSortingEnabled(false);
    m_list->setWordWrap(false);
    // A long path keeps its file name in sight; the whole path is the row's tooltip.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionsClickable(false);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The current row stays visible when the list loses the focus.
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(palette);
    // The disc mode's columns name the headers. Any beyond five are ignored, and if there are
    // fewer, the remaining columns keep no header item.
    const std::vector<MpegListColumn> columns = MpegListColumns(m_services.discMode);
    for (int i = 0; i < static_cast<int>(columns.size()) && i < 5; ++i) {
        auto* header = new QTableWidgetItem(platform::TrText(columns[i].header));
        header->setTextAlignment(Qt::AlignCenter);
        m_list->setHorizontalHeaderItem(i, header);
    }
    FitColumns();
    // Both filters are needed: key presses reach the table itself, while mouse releases arrive at
    // its viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ShowListMenu(RowAt(pos), m_list->viewport()->mapToGlobal(pos));
    });
    // Selection changes made by RenderSelection during Render are not reported. Only the user's
    // changes reach the logic, with -1 when nothing is selected.
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_rendering) return;
        QList<QTableWidgetItem*> selected = m_list->selectedItems();
        m_logic->OnListSelectionChanged(selected.isEmpty() ? -1 : selected.front()->row());
    });

    auto* side = new QVBoxLayout;
    side->addWidget(MakeButton(1011, nullptr, 138, QT_TR_NOOP("Add MPEG files to list."),
                               &CBurnerDlgLogic::OnAddFiles));
    side->addWidget(MakeButton(1012, nullptr, 139,
                               QT_TR_NOOP("Remove the selected file from list."),
                               &CBurnerDlgLogic::OnRemove));
    side->addWidget(MakeButton(1013, nullptr, 143, QT_TR_NOOP("Remove all files from list."),
                               &CBurnerDlgLogic::OnRemoveAll));
    side->addWidget(MakeButton(1014, nullptr, 140, QT_TR_NOOP("Play the selected file."),
                               &CBurnerDlgLogic::OnPlay));
    side->addWidget(MakeButton(1015, nullptr, 142, QT_TR_NOOP("Make the selected mpeg file up. "),
                               &CBurnerDlgLogic::OnMoveUp));
    side->addWidget(MakeButton(1016, nullptr, 141, QT_TR_NOOP("Make the selected mpeg file down."),
                               &CBurnerDlgLogic::OnMoveDown));
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(side);

    m_sizeBar = MakeSizeBar(this);
    m_sizeBar->setObjectName("1008");
    m_sizeBar->setFixedHeight(DluY(fm, 22));
    m_totals = new QLabel(this);
    m_totals->setObjectName("1019");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(texts);
    layout->addLayout(middle, 1);
    layout->addWidget(m_sizeBar);
    layout->addWidget(m_totals);
    // The template's size, widened where the list's fixed column widths need more.
    int columnsWidth = 0;
    for (int i = 0; i < m_list->columnCount(); ++i)
        columnsWidth += m_list->columnWidth(i);
    // With an 8-pixel average width, the minimum is 844 pixels. If the columns add up to 820
    // pixels, 820 + 80 = 900 pixels is used instead.
    resize(std::max(DluX(fm, 422), columnsWidth + DluX(fm, 40)), DluY(fm, 265));
}

// Each column gets the larger of the mode's fixed width and its header's size hint, so a width
// never drops below the mode's value. Before the list exists, the call returns at once, which
// covers the constructor's call.
void CBurnerDlg::FitColumns() {
    if (!m_list) return;
    const std::vector<MpegListColumn> columns = MpegListColumns(m_services.discMode);
    for (int i = 0; i < static_cast<int>(columns.size()) && i < m_list->columnCount(); ++i) {
        // The widths suit the original's narrow font; a wider font or the skin's padding must
        // not cut the headers (" Size(MB)").
        m_list->setColumnWidth(
            i, std::max(columns[i].width, m_list->horizontalHeader()->sectionSizeHint(i)));
    }
}

void CBurnerDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Style and font changes alter the headers' size hints, so the widths are fitted again after
    // the base class has handled the change.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) FitColumns();
}

// Each action runs its logic method and then Render, as the buttons do. The five actions that can
// be greyed are kept for ShowListMenu, while Add Files is always enabled.
void CBurnerDlg::BuildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName("menu");
    auto add = [this](int id, const char* text, void (CBurnerDlgLogic::*command)()) {
        QAction* action = m_menu->addAction(tr(text));
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, command] {
            (m_logic.get()->*command)();
            Render();
        });
        return action;
    };
    add(32771, QT_TR_NOOP("&Add Files"), &CBurnerDlgLogic::OnAddFiles);
    m_actRemove = add(32773, QT_TR_NOOP("&Remove"), &CBurnerDlgLogic::OnRemove);
    m_actRemoveAll = add(32774, QT_TR_NOOP("Remove All"), &CBurnerDlgLogic::OnRemoveAll);
    m_actPlay = add(32775, QT_TR_NOOP("&Play"), &CBurnerDlgLogic::OnPlay);
    m_menu->addSeparator();
    m_actMoveUp = add(32777, QT_TR_NOOP("Move &Up"), &CBurnerDlgLogic::OnMoveUp);
    m_actMoveDown = add(32778, QT_TR_NOOP("Move &Down"), &CBurnerDlgLogic::OnMoveDown);
}

void CBurnerDlg::ShowListMenu(int row, const QPoint& globalPos) {
    // The logic may move the selection to the clicked row. Render therefore runs before the menu
    // opens, and each action takes the logic's answer for that row.
    MpegListMenuState state = m_logic->OnListContextMenu(row);
    Render();
    m_actPlay->setEnabled(state.play);
    m_actRemove->setEnabled(state.remove);
    m_actRemoveAll->setEnabled(state.removeAll);
    m_actMoveUp->setEnabled(state.moveUp);
    m_actMoveDown->setEnabled(state.moveDown);
    // A runMenu hook shows the menu instead of the blocking exec.
    if (m_services.runMenu)
        m_services.runMenu(*m_menu, globalPos);
    else
        m_menu->exec(globalPos);
}

// Returns -1 for a point below the last row or outside every cell.
int CBurnerDlg::RowAt(const QPoint& viewportPos) const {
    QModelIndex index = m_list->indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

// Delete is consumed, so the table's own key handling never sees it. Left-button releases are only
// observed and still go on to the base filter, so the table's normal click handling runs too.
bool CBurnerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        m_logic->OnDeleteKey();
        Render();
        return true;
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_logic->OnListClick(RowAt(mouse->position().toPoint()));
            Render();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CBurnerDlg::dragEnterEvent(QDragEnterEvent* event) {
    // When the drag is refused, the event stays unaccepted and the drag is not taken.
    AcceptAsCopy(*event);
}

void CBurnerDlg::dragMoveEvent(QDragMoveEvent* event) {
    // Each move is checked again, and ignoring the event refuses the drop at this position.
    if (!AcceptAsCopy(*event)) event->ignore();
}

void CBurnerDlg::dropEvent(QDropEvent* event) {
    // The drop is checked a third time before the paths reach the logic.
    if (!AcceptAsCopy(*event)) return;
    m_logic->OnDropFiles(LocalPaths(event->mimeData()));
    Render();
}

void CBurnerDlg::keyPressEvent(QKeyEvent* event) {
    // Escape would throw the collected list away; Exit is the way out.
    if (event->matches(QKeySequence::Cancel) && !m_logic->EscapeCloses()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBurnerDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Every repaint of the main window also repaints the bar.
    if (m_sizeBar) m_sizeBar->update();
}

// Everything is redrawn from one View() snapshot. The check windows are shown or hidden only while
// the main window is visible, so a dialog that is hidden or not yet shown never pops them up. The
// scanning percent is set either way.
void CBurnerDlg::Render() {
    if (!m_logic || m_closing) return;
    m_rendering = true;
    const BurnerDlgView view = m_logic->View();
    setWindowTitle(platform::TrText(view.caption));
    m_discType->setText(platform::TrText(view.discTypeText));
    m_hint->setText(platform::TrText(view.hintText));
    m_totals->setText(platform::TrText(view.totalsText));
    // Rows come before the selection because RenderSelection checks the row against the count that
    // RenderRows has just set.
    RenderRows();
    RenderSelection();
    ApplySizeBarSetup(*m_sizeBar, SetupOf(m_logic->Bar()));
    if (isVisible()) {
        ShowCentredOver(*m_scanWnd, *this, view.checkWindows.scanVisible);
        ShowCentredOver(*m_loadWnd, *this, view.checkWindows.loadVisible);
    }
    m_scanWnd->SetPercent(view.checkWindows.scanPercent);
    m_rendering = false;
}

// Updates in place. The row count changes only when it differs, a missing item is made once, and
// text and tooltip are set only when the text changed, which spares repaints and keeps the
// selection. Every row fills exactly five cells.
void CBurnerDlg::RenderRows() {
    const std::vector<MpegFileEntry>& rows = m_logic->List().Rows();
    if (m_list->rowCount() != static_cast<int>(rows.size()))
        m_list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 5; ++c) {
            const QString text = Text(rows[r].text[c]);
            QTableWidgetItem* item = m_list->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                m_list->setItem(r, c, item);
            }
            if (item->text() != text) {
                item->setText(text);
                item->setToolTip(text); // the info tip of a cut-off text
            }
        }
    }
}

void CBurnerDlg::RenderSelection() {
    const int row = m_logic->List().ListSelection();
    // A selection of -1, or one past the last row, clears the table's selection if any exists.
    if (row < 0 || row >= m_list->rowCount()) {
        if (!m_list->selectedItems().isEmpty()) m_list->clearSelection();
        return;
    }
    QList<QTableWidgetItem*> selected = m_list->selectedItems();
    // The row is made current and selected only when it is not already, then scrolled into view
    // every time.
    if (selected.isEmpty() || selected.front()->row() != row) {
        m_list->setCurrentCell(row, 0);
        m_list->selectRow(row);
    }
    m_list->scrollToItem(m_list->item(row, 0));
}

std::vector<std::string> CBurnerDlg::ChooseFiles(const FileOpenRequest& request) {
    // A non-empty chooseFiles hook answers instead of the dialog.
    if (m_services.chooseFiles) return m_services.chooseFiles(this, request);
    // Read-only files are always hidden, while multi-select and must-exist follow the request. A
    // cancelled dialog returns an empty list.
    unsigned flags = OFN_HIDEREADONLY;
    if (request.multiple) flags |= OFN_ALLOWMULTISELECT;
    if (request.mustExist) flags |= OFN_FILEMUSTEXIST;
    CFileDialogEx dialog(true, QString(), QString(), flags, platform::TrText(request.filter), this);
    dialog.SetTitle(platform::TrText(request.title));
    dialog.SetFolderKind("add files");
    std::vector<std::string> paths;
    if (dialog.DoModal() != platform::IDOK) return paths;
    for (const QString& path : dialog.GetPathNames())
        paths.push_back(path.toStdString());
    return paths;
}

void CBurnerDlg::RunModal(QDialog& dialog) {
    if (m_services.runModal)
        m_services.runModal(dialog);
    else
        dialog.exec();
}

void CBurnerDlg::ShowInvalidFile(const InvalidFileView& view) {
    Render(); // the scanning window is hidden before the dialog shows
    CInvalidFileDlg dialog(view, this);
    RunModal(dialog);
}

bool CBurnerDlg::RunStartBurning() {
    // Without a startBurning service, nothing is started and the result is false.
    if (!m_services.startBurning) return false;
    return m_services.startBurning(this, m_logic->GetListPaths(), m_logic->List().DvdListFormat());
}

void CBurnerDlg::RunAbout(const AboutView& view) {
    CAboutDlg dialog(view, this);
    RunModal(dialog);
}

void CBurnerDlg::CloseDialog() {
    // Both check windows are hidden before accept, so neither stays on screen after the dialog
    // closes.
    m_scanWnd->hide();
    m_loadWnd->hide();
    accept();
}

void CBurnerDlg::FocusList() {
    m_list->setFocus();
}
