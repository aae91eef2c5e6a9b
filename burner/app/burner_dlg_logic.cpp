/*
 * Drives the burner's main window without its widgets: each command changes the MPEG list, asks
 * through the message boxes or calls the host, then calls ViewChanged so the dialog renders View()
 * and Bar() again. Adding files goes through one CAddFilesJob. In VCD and SVCD with a CD engine, a
 * CdScanProject and an error-only CdWriter keep the engine's scanning project in step with
 * removals and with the Burn dialog.
 */
#include "burner/app/burner_dlg_logic.h"

#include "burner/app/burner_startup.h"
#include "support/translate.h"

// Any mode other than SVCD or DVD, VCD included, gets the VCD text; DiscHintText chooses the same
// way.
const char* DiscTypeText(int discMode) {
    switch (discMode) {
    case DISC_SVCD:
        return PELLAM_TR_NOOP("Pellam", " Disc Type: SVCD");
    case DISC_DVD:
        return PELLAM_TR_NOOP("Pellam", " Disc Type: DVD");
    default:
        return PELLAM_TR_NOOP("Pellam", " Disc Type: VCD");
    }
}

const char* DiscHintText(int discMode) {
    switch (discMode) {
    case DISC_SVCD:
        return PELLAM_TR_NOOP("Pellam", " Please add SVCD compatible MPEG-2 files ... ");
    case DISC_DVD:
        return PELLAM_TR_NOOP("Pellam", " Please add DVD compatible MPEG-2 files ... ");
    default:
        return PELLAM_TR_NOOP("Pellam", " Please add VCD compatible MPEG-1 files ...");
    }
}

CBurnerDlgLogic::CBurnerDlgLogic(Services services) : services_(std::move(services)) {
    // The add job gets the CD engine only in VCD and SVCD, and the mpgtx tool only in DVD, so it
    // never holds both.
    addFiles_ = std::make_unique<CAddFilesJob>(
        CAddFilesJob::Services{services_.discMode, list_, services_.host, services_.boxes, nullptr,
                               Cd() ? services_.cdEngine : nullptr,
                               Cd() ? nullptr : services_.mpgtx},
        this);
    // A CD mode without an engine still runs, only with no scanning project: every later scan_
    // call is skipped.
    if (Cd() && services_.cdEngine) {
        cdErrors_ = std::make_unique<CdWriter>(*services_.cdEngine, services_.boxes, noBurnHost_);
        int kind = services_.discMode == DISC_SVCD ? engines::kCdProjectSuperVideoCd
                                                   : engines::kCdProjectVideoCd;
        // The add job is handed to the project twice, and the project is then attached back to the
        // job, so each refers to the other.
        scan_ = std::make_unique<CdScanProject>(*services_.cdEngine, *cdErrors_, kind, *addFiles_,
                                                *addFiles_);
        addFiles_->AttachScanProject(scan_.get());
    }
}

CBurnerDlgLogic::~CBurnerDlgLogic() {
    // The engine is touched only when a project was built; in DVD mode, or without an engine,
    // cdEngine may be null.
    if (scan_) {
        services_.cdEngine->SetVideoScannerEventCallback(nullptr, nullptr);
        services_.cdEngine->SetVideoScanDoneEventCallback(nullptr, nullptr);
    }
}

bool CBurnerDlgLogic::Cd() const {
    return services_.discMode != DISC_DVD;
}

void CBurnerDlgLogic::OnInitDialog() {
    // -1 means no selection, which OnRemove, OnPlay and the move commands test before acting.
    list_.m_nSelected = -1;
    SetUpScaleForDiscMode(bar_, services_.discMode);
    if (scan_) scan_->Start();
    services_.host.ViewChanged();
}

BurnerDlgView CBurnerDlgLogic::View() const {
    BurnerDlgView v;
    v.caption = services_.title;
    v.discTypeText = DiscTypeText(services_.discMode);
    v.hintText = DiscHintText(services_.discMode);
    v.totalsText = list_.TotalsText();
    v.barValue = list_.TotalMegabytes();
    v.checkWindows = addFiles_->View();
    v.checking = addFiles_->Busy();
    return v;
}

SizeRangeScale CBurnerDlgLogic::Bar() const {
    SizeRangeScale bar = bar_;
    bar.SetValue(list_.TotalMegabytes());
    return bar;
}

void CBurnerDlgLogic::OnAddFiles() {
    addFiles_->OnAddFiles();
}

void CBurnerDlgLogic::OnDropFiles(const std::vector<std::string>& paths) {
    addFiles_->AddPaths(paths);
}

void CBurnerDlgLogic::OnRemove() {
    // Both the list's own selection and the control's must be set; either at -1 removes nothing.
    if (list_.m_nSelected == -1 || list_.ListSelection() == -1) return;
    services_.host.FocusList();
    list_.RemoveSelected();
    // The engine's project only serves the scans; its answer here changes nothing.
    if (scan_) scan_->RemoveOne();
    services_.host.ViewChanged();
}

void CBurnerDlgLogic::OnRemoveAll() {
    if (list_.FileCount() <= 0) return;
    if (services_.boxes.Show(kRemoveAllQuestion, kWriterBoxCaption, platform::MB_YESNO) !=
        platform::IDYES)
        return;
    list_.RemoveAll();
    services_.host.ViewChanged();
    if (scan_) scan_->RemoveAll();
}

void CBurnerDlgLogic::OnPlay() {
    if (list_.m_nSelected == -1) return;
    int row = list_.ListSelection();
    if (row < 0) return;
    const std::string path = list_.Rows()[row].Path();
    if (path.empty()) return;
    // A result of 32 or more counts as opened; below that, the player from findPlayer, if any, is
    // started with the path as its one argument.
    if (services_.shell.Open(path) >= 32) return;
    // The player's own failure is not reported.
    std::string player = services_.findPlayer ? services_.findPlayer() : std::string();
    if (!player.empty()) services_.shell.Start(player, {path});
}

void CBurnerDlgLogic::OnMoveUp() {
    // Row 0 cannot go up and the last row, FileCount() - 1, cannot go down; ViewChanged runs only
    // when the list reports a move.
    if (list_.m_nSelected == -1 || list_.m_nSelected == 0) return;
    services_.host.FocusList();
    if (list_.MoveUp()) services_.host.ViewChanged();
}

void CBurnerDlgLogic::OnMoveDown() {
    if (list_.m_nSelected == -1 || list_.m_nSelected >= list_.FileCount() - 1) return;
    services_.host.FocusList();
    if (list_.MoveDown()) services_.host.ViewChanged();
}

void CBurnerDlgLogic::OnListSelectionChanged(int row) {
    list_.SetListSelection(row);
}

void CBurnerDlgLogic::OnListClick(int row) {
    list_.SetListSelection(row);
    list_.OnClick();
    services_.host.ViewChanged();
}

MpegListMenuState CBurnerDlgLogic::OnListContextMenu(int row) {
    OnListClick(row);
    return list_.MenuState();
}

// Each check ends the burn with its own decision, in this order: empty list, running check, size,
// then the Start Burning dialog.
BurnDecision CBurnerDlgLogic::OnBurn() {
    if (list_.Empty()) {
        services_.boxes.Show(kNoFilesMessage, kWriterBoxCaption, platform::MB_OK);
        return BurnDecision::NoFiles;
    }
    // A check that reports while the Start Burning dialog runs would change the list the job
    // has already read, and the scanning project is gone meanwhile.
    if (addFiles_->Busy()) {
        services_.boxes.Show(kChecksRunningMessage, kWriterBoxCaption, platform::MB_OK);
        return BurnDecision::Busy;
    }

    const bool dvd = !Cd();
    // The question comes only above the limit: in CD modes 701 MB asks and 700 MB does not. Yes
    // goes on to the dialog.
    if (list_.TotalMegabytes() > (dvd ? kDvdSizeLimitMb : kCdSizeLimitMb) &&
        services_.boxes.Show(dvd ? kDvdTooLargeQuestion : kCdTooLargeQuestion, kWriterBoxCaption,
                             platform::MB_YESNO) != platform::IDYES)
        return BurnDecision::Declined;

    // The project is told before and after the modal run; after a started burn the main dialog
    // closes, and AfterBurnDialog is not called.
    if (scan_) scan_->BeforeBurnDialog();
    if (services_.host.RunStartBurning()) {
        services_.host.CloseDialog();
        return BurnDecision::Burned;
    }
    if (scan_) scan_->AfterBurnDialog();
    return BurnDecision::Returned;
}

void CBurnerDlgLogic::OnAbout() {
    services_.host.RunAbout(MakeAboutView(services_.title, services_.appFolder));
}

void CBurnerDlgLogic::OnHome() {
    OpenUrl(services_.shell, kHomePageUrl);
}

void CBurnerDlgLogic::OnHelp() {
    services_.shell.Open(HelpIndexPath(services_.appFolder));
}

platform::LRESULT CBurnerDlgLogic::OnMessage(unsigned message, platform::WPARAM wParam,
                                             platform::LPARAM lParam) {
    // Every message goes to the add job, whatever its number, and the result is always 0.
    addFiles_->OnWindowMessage(message, wParam, lParam);
    return 0;
}
