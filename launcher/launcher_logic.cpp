/*
 * Drives the launcher's behaviour through the LauncherHost, BurnerProcess and MessageBoxes it is
 * given, with no widgets of its own. The window feeds it preview timer ticks, which poll the three
 * burner buttons and pick the picture of the first one reported hovered, and commands, which start
 * the burner, show About, or open the help or home page. Starting the burner sets running_ and
 * hides the window until the process's end callback clears it and shows the window again. Failures
 * to start or open anything end in an error box.
 */
#include "launcher/launcher_logic.h"

#include "controls/open_url.h"
#include "platform/about_box.h"
#include "support/translate.h"

#include <utility>

namespace {

// Index i of these two arrays and of states_ is the same burner, in the order DVD, VCD, SVCD.
constexpr const char* kPreviewButtons[] = {"DVD-Burner", "VCD-Burner", "SVCD-Burner"};
constexpr int kPreviewPictures[] = {kPictureDvd, kPictureVcd, kPictureSvcd};
// states_ starts at 3, so no picture is chosen until a read reports this value for some button.
constexpr int kHovered = 0;

} // namespace

CLauncherLogic::CLauncherLogic(LauncherHost& host, BurnerProcess& process,
                               platform::MessageBoxes& boxes, std::string folder)
    : host_(host), process_(process), boxes_(boxes), folder_(std::move(folder)) {}

std::unique_ptr<platform::InstanceLock> CLauncherLogic::AcquireInstance() {
    auto lock = std::make_unique<platform::InstanceLock>(kLauncherLockName);
    if (!lock->Acquired()) return nullptr;
    return lock;
}

void CLauncherLogic::OnPreviewTick(const StateReader& readState) {
    for (int i = 0; i < 3; ++i) {
        int state = states_[i];
        // state starts as the last value and is copied back only on a successful read, so a failed
        // read keeps the old state.
        if (readState(kPreviewButtons[i], &state)) states_[i] = state;
    }
    int chosen = kPictureNone;
    // The first hovered button in DVD, VCD, SVCD order wins; with none hovered the picture falls
    // back to kPictureNone.
    for (int i = 0; i < 3; ++i)
        if (states_[i] == kHovered) {
            chosen = kPreviewPictures[i];
            break;
        }
    // The host is asked to show a picture only when the choice changes, not on every tick.
    if (chosen == picture_) return;
    picture_ = chosen;
    host_.ShowPicture(chosen);
}

void CLauncherLogic::OnCommand(int command) {
    switch (command) {
    case kCmdDvdBurner:
        StartBurner('D');
        return;
    case kCmdVcdBurner:
        StartBurner('V');
        return;
    case kCmdSvcdBurner:
        StartBurner('S');
        return;
    case kCmdAbout:
        host_.ShowAbout();
        return;
    case kCmdHelp:
        OpenHelp();
        return;
    case kCmdHome:
        OpenHome();
        return;
    default:
        // The system menu's About items arrive as any command from 16 to 31; every other unknown
        // command is ignored.
        if (command >= kSysCmdAboutFirst && command <= kSysCmdAboutLast) host_.ShowAbout();
        return;
    }
}

void CLauncherLogic::StartBurner(char modeLetter) {
    // One burner at a time: the window is hidden while it runs, so a second command can only
    // come from a queued click.
    if (running_) return;
    running_ = true;
    host_.HideWindow();
    // folder_ ends in '/', so this is the burner beside the launcher; the argument is '#' and the
    // letter, e.g. 'D' gives "#D".
    const std::string program = folder_ + kBurnerProgram;
    const std::string argument = std::string("#") + modeLetter;
    std::string whyNot;
    bool started = process_.Start(
        program, argument,
        [this] {
            // running_ is cleared before the window shows, so the next command after it comes back
            // can start a burner.
            running_ = false;
            host_.ShowWindow();
        },
        whyNot);
    if (!started) {
        // Nothing to wait for: the window comes back at once, with the reason over it.
        running_ = false;
        host_.ShowWindow();
        ReportError(support::TrFill(PELLAM_TR_NOOP("Pellam", "Can't start the burner:\n%1\n%2"),
                                    {program, whyNot}));
    }
}

void CLauncherLogic::OpenHelp() {
    const std::string path = HelpPath();
    std::intptr_t result = host_.OpenHelp(path);
    // Shell results of 32 or below are failures; the box names the path and the reason for that
    // code.
    if (result <= 32)
        ReportError(support::TrFill(PELLAM_TR_NOOP("Pellam", "Unable to open the help:\n%1\n%2"),
                                    {path, controls::OpenErrorReason(result)}));
}

void CLauncherLogic::OpenHome() {
    std::intptr_t result = host_.OpenHome(HomeUrl());
    // The same rule as for help: 32 or below is a failure and is reported with the shell's own
    // text.
    if (result <= 32) ReportError(controls::OpenErrorText(result));
}

void CLauncherLogic::ReportError(const std::string& text) {
    boxes_.Show(text, kLauncherCaption, platform::MB_OK | platform::MB_ICONERROR);
}

std::string CLauncherLogic::HelpPath() const {
    return HelpIndexPath(folder_);
}

const char* CLauncherLogic::HomeUrl() {
    return kHomePageUrl;
}
