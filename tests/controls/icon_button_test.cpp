/*
 * Tests the icon button at three levels. The pure function PlanIconButton turns an
 * IconButtonState, a client rectangle, an icon size, a caption flag and an alignment into an
 * IconButtonPlan. That plan holds the image and caption rectangles, the border, the colours, the
 * focus rectangle and the grey and fill flags. IconButtonHover decides from mouse moves whether a
 * button counts as hovered. The CIconButton widget is driven by Qt events and rendered into
 * images, so its pixels and its CurrentPlan can be checked against the live state. Widget tests
 * run under a fixture that calls ControlsTestApp first, because they need an application object.
 */
#include "controls/icon_button.h"

#include "controls_test_app.h"

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Client area shared by the plan tests. With no caption the 32x32 icon is centred at ((80-32)/2,
// (60-32)/2) = (24, 14). With a caption it keeps a 3-pixel margin from its side, for example x =
// 80 - 3 - 32 = 45 when aligned right.
const QRect kClient(0, 0, 80, 60);
const QSize kIcon(32, 32);

// Pressing shifts both image and caption one pixel right and down, so (24,3) becomes (25,4). In
// check-box mode only the caption moves and the image stays where it was.
TEST(IconButtonPlan, PlacesTheImageByAlignAndMovesItWhilePressed) {
    struct Case {
        const char* what;
        bool caption;
        int align;
        bool down;
        bool checkBox;
        QRect image;
        // Expected caption rectangle; an empty QRect when the button has no caption.
        QRect caption_;
    } cases[] = {
        {"no caption: centred", false, ICON_ALIGN_ABOVE, false, false, QRect(24, 14, 32, 32), {}},
        {"left", true, ICON_ALIGN_LEFT, false, false, QRect(3, 14, 32, 32),
         QRect(QPoint(38, 0), QPoint(79, 59))},
        {"above", true, ICON_ALIGN_ABOVE, false, false, QRect(24, 3, 32, 32),
         QRect(QPoint(0, 38), QPoint(79, 59))},
        {"right", true, ICON_ALIGN_RIGHT, false, false, QRect(45, 14, 32, 32),
         QRect(QPoint(0, 0), QPoint(41, 59))},
        {"pressed", true, ICON_ALIGN_ABOVE, true, false, QRect(25, 4, 32, 32),
         QRect(QPoint(1, 39), QPoint(80, 60))},
        {"pressed check box: the image stays", true, ICON_ALIGN_ABOVE, true, true,
         QRect(24, 3, 32, 32), QRect(QPoint(1, 39), QPoint(80, 60))},
    };
    for (const Case& c : cases) {
        // Starts from the default state, which the next test shows to be a flat button at rest;
        // only down and checkBoxMode vary here.
        IconButtonState s;
        s.down = c.down;
        s.checkBoxMode = c.checkBox;
        IconButtonPlan plan = PlanIconButton(s, kClient, kIcon, c.caption, c.align);
        EXPECT_EQ(plan.image, c.image) << c.what;
        EXPECT_EQ(plan.caption, c.caption_) << c.what;
    }
}

// Flat buttons show no border at rest, a thin raised one when hovered and a thin sunken one when
// pressed or ticked. Classic buttons are ClassicRaised unless down, when they get ShadowFrame. A
// flat button gets a focus rectangle only with keyboard focus or flatFocus, while a classic one
// gets it whenever focused.
TEST(IconButtonPlan, BordersColoursAndFocusFollowTheState) {
    struct Case {
        const char* what;
        IconButtonState s;
        ButtonBorder border;
        ButtonColours colours;
        bool blackFrame;
        bool focusRect;
    } cases[] = {
        {"flat at rest", {}, ButtonBorder::None, ButtonColours::Out, false, false},
        {"flat hovered",
         {.hovered = true},
         ButtonBorder::RaisedThin,
         ButtonColours::In,
         false,
         false},
        {"flat pressed", {.down = true}, ButtonBorder::SunkenThin, ButtonColours::In, false, false},
        {"ticked check box",
         {.checkBoxMode = true, .checked = true},
         ButtonBorder::SunkenThin,
         ButtonColours::In,
         false,
         false},
        {"flat focused", {.focused = true}, ButtonBorder::None, ButtonColours::Focus, false, false},
        {"flat focused by the keyboard",
         {.focused = true, .keyboardFocus = true},
         ButtonBorder::None,
         ButtonColours::Focus,
         false,
         true},
        {"flat focused, focus drawn",
         {.flatFocus = true, .focused = true},
         ButtonBorder::None,
         ButtonColours::Focus,
         false,
         true},
        {"classic at rest",
         {.flat = false},
         ButtonBorder::ClassicRaised,
         ButtonColours::Out,
         false,
         false},
        {"classic pressed",
         {.flat = false, .down = true},
         ButtonBorder::ShadowFrame,
         ButtonColours::In,
         false,
         false},
        {"classic default",
         {.flat = false, .isDefault = true},
         ButtonBorder::ClassicRaised,
         ButtonColours::Out,
         true,
         false},
        {"classic focused",
         {.flat = false, .focused = true},
         ButtonBorder::ClassicRaised,
         ButtonColours::Focus,
         true,
         true},
        {"transparent classic focused",
         {.flat = false, .transparent = true, .focused = true},
         ButtonBorder::ClassicRaised,
         ButtonColours::Focus,
         false,
         true},
        {"no border",
         {.drawBorder = false, .hovered = true},
         ButtonBorder::None,
         ButtonColours::In,
         false,
         false},
    };
    // Every case uses the same client, icon and alignment, so only the state decides border,
    // colours, black frame and focus.
    for (const Case& c : cases) {
        IconButtonPlan plan = PlanIconButton(c.s, kClient, kIcon, true, ICON_ALIGN_ABOVE);
        EXPECT_EQ(plan.border, c.border) << c.what;
        EXPECT_EQ(plan.colours, c.colours) << c.what;
        EXPECT_EQ(plan.blackFrame, c.blackFrame) << c.what;
        EXPECT_EQ(!plan.focusRect.isEmpty(), c.focusRect) << c.what;
        // The background is filled exactly when the button is not transparent, in every case.
        EXPECT_EQ(plan.fillBackground, !c.s.transparent) << c.what;
    }
    IconButtonPlan focus =
        PlanIconButton({.flat = false, .focused = true}, kClient, kIcon, true, ICON_ALIGN_ABOVE);
    // The focus rectangle is the client inset by 3 pixels on each side: 80 - 6 = 74 wide, 60 - 6 =
    // 54 high.
    EXPECT_EQ(focus.focusRect, QRect(3, 3, 74, 54));
    // A disabled state alone is enough for the plan to grey the image.
    EXPECT_TRUE(PlanIconButton({.disabled = true}, kClient, kIcon, true, 1).greyed);
}

// MouseMove returns true only when the hovered flag changes, so callers repaint only then. The
// first flag is set when a button is held and the second when the pointer is over the button. The
// third flag matters only when alwaysTrack is false.
TEST(IconButtonHover, FollowsTheMouseOnlyForFlatButtons) {
    IconButtonHover hover;
    EXPECT_FALSE(hover.MouseMove(true, true, true)) << "a drag onto the button does not hover it";
    EXPECT_TRUE(hover.MouseMove(false, true, false)) << "always tracked";
    EXPECT_TRUE(hover.hovered);
    EXPECT_FALSE(hover.MouseMove(true, true, true)) << "still hovered while pressed";
    EXPECT_TRUE(hover.MouseMove(true, false, true)) << "dragged off";
    EXPECT_FALSE(hover.hovered);

    // With alwaysTrack off, a move counts only when the third flag is set. Clear reports whether
    // there was a hover to drop, so a second Clear returns false.
    IconButtonHover onlyActive{.alwaysTrack = false};
    EXPECT_FALSE(onlyActive.MouseMove(false, true, false));
    EXPECT_TRUE(onlyActive.MouseMove(false, true, true));
    EXPECT_TRUE(onlyActive.Clear());
    EXPECT_FALSE(onlyActive.Clear());

    // A classic (non-flat) button never becomes hovered, whatever the mouse does.
    IconButtonHover classic{.flat = false};
    EXPECT_FALSE(classic.MouseMove(false, true, true));
    EXPECT_FALSE(classic.hovered);
}

class IconButtonWidget : public ::testing::Test {
  protected:
    void SetUp() override { ControlsTestApp(); }
};

// The image is filled white first, so pixels the widget leaves unpainted compare as white rather
// than as uninitialised memory.
QImage Render(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    w.render(&image);
    return image;
}

// SetIcon reports failure for an unknown id and keeps the icon already loaded. IconSize follows
// whichever icon was loaded last: 32x32 for 133, 16x16 for 140.
TEST_F(IconButtonWidget, LoadsItsIconInItsOwnSizeAndRefusesBadAligns) {
    CIconButton button("Burn", nullptr);
    EXPECT_TRUE(button.SetIcon(133));
    EXPECT_EQ(button.IconSize(), QSize(32, 32));
    EXPECT_TRUE(button.SetIcon(140));
    EXPECT_EQ(button.IconSize(), QSize(16, 16));
    EXPECT_FALSE(button.SetIcon(999));
    EXPECT_EQ(button.IconSize(), QSize(16, 16)) << "a missing icon keeps the one there";
    EXPECT_EQ(button.SetAlign(ICON_ALIGN_ABOVE), kIconButtonOk);
    // An alignment of 3 is refused with an error code, and GetAlign still returns the previous
    // value.
    EXPECT_EQ(button.SetAlign(3), kIconButtonInvalidAlign);
    EXPECT_EQ(button.GetAlign(), ICON_ALIGN_ABOVE);
    // Passing false as the second argument leaves the widget's tool tip unset.
    button.SetTooltipText("Start Burning...", false);
    EXPECT_TRUE(button.toolTip().isEmpty());
    button.SetTooltipText("Start Burning...");
    EXPECT_EQ(button.toolTip(), "Start Burning...");
}

TEST_F(IconButtonWidget, DrawsARaisedFrameWhileHoveredAndASunkenOneWhilePressed) {
    QWidget window;
    auto* button = new CIconButton("Add Files", &window);
    button->SetIcon(131);
    button->SetAlign(ICON_ALIGN_ABOVE);
    // The button occupies window pixels 10..99 by 10..79, so window point (50,40) falls inside it.
    button->setGeometry(10, 10, 90, 70);
    window.resize(120, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QColor light = button->palette().color(QPalette::Light);
    const QColor shadow = button->palette().color(QPalette::Dark);
    const QColor face = button->palette().color(QPalette::Button);

    // A flat button at rest draws no border, so even its corner pixels show the face colour.
    QImage rest = Render(*button);
    EXPECT_EQ(rest.pixel(0, 0), face.rgb());
    EXPECT_EQ(rest.pixel(89, 69), face.rgb());

    QTest::mouseMove(&window, QPoint(50, 40));
    ASSERT_TRUE(button->IsHovered());
    QImage hovered = Render(*button);
    // The thin raised frame draws its left edge in the Light colour and its right edge in Dark.
    // Pressing swaps the two, giving the sunken look.
    EXPECT_EQ(hovered.pixel(0, 30), light.rgb());
    EXPECT_EQ(hovered.pixel(89, 30), shadow.rgb());

    button->setDown(true);
    QImage pressed = Render(*button);
    EXPECT_EQ(pressed.pixel(0, 30), shadow.rgb());
    EXPECT_EQ(pressed.pixel(89, 30), light.rgb());
    button->setDown(false);

    // Transparent: what lies behind shows where a resting button would fill.
    window.setAutoFillBackground(true);
    QPalette back = window.palette();
    back.setColor(QPalette::Window, QColor(10, 200, 30));
    window.setPalette(back);
    button->DrawTransparent();
    // Moving the pointer to (110,95), outside the button, unhovers it. Window pixel (12,12), which
    // is button pixel (2,2), must then show the window's green fill through the transparent
    // button.
    QTest::mouseMove(&window, QPoint(110, 95));
    QImage image(window.size(), QImage::Format_RGB32);
    window.render(&image);
    EXPECT_EQ(image.pixel(12, 12), qRgb(10, 200, 30));
}

// The first button is given keyboard focus, then disabled. It must hand the focus to the next
// button in the layout.
TEST_F(IconButtonWidget, ADisabledButtonGreysItsIconEmbossesItsCaptionAndGivesTheFocusAway) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new CIconButton("Remove", &window);
    auto* second = new CIconButton("Burn", &window);
    first->SetIcon(132);
    first->SetAlign(ICON_ALIGN_ABOVE);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());

    QImage enabled = Render(*first);
    first->setEnabled(false);
    EXPECT_FALSE(first->hasFocus());
    EXPECT_TRUE(second->hasFocus());
    EXPECT_TRUE(first->CurrentPlan().greyed);
    QImage disabled = Render(*first);
    // The caption's emboss uses the highlight colour, which the enabled caption never does.
    const QColor light = first->palette().color(QPalette::Light);
    const QRect caption = first->CurrentPlan().caption;
    // Counts Light-coloured pixels in the caption before and after disabling, and counts icon
    // pixels that change. More than 20 changed pixels is taken as a greyed icon.
    int lightBefore = 0, lightAfter = 0, iconDiffers = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x) {
            lightBefore += enabled.pixel(x, y) == light.rgb();
            lightAfter += disabled.pixel(x, y) == light.rgb();
        }
    const QRect icon = first->CurrentPlan().image;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            iconDiffers += enabled.pixel(x, y) != disabled.pixel(x, y);
    EXPECT_GT(lightAfter, lightBefore);
    EXPECT_GT(iconDiffers, 20);
}

TEST_F(IconButtonWidget, AtMostOneOfSeveralFlatButtonsIsHovered) {
    QWidget window;
    std::vector<CIconButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        // Four uncaptioned 30x30 buttons side by side cover window x 0..119 and y 0..29, with no
        // gaps between them.
        auto* b = new CIconButton(&window);
        b->SetIcon(138 + i);
        b->setGeometry(i * 30, 0, 30, 30);
        buttons.push_back(b);
    }
    window.resize(120, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Sampling every 7 pixels along y = 15 puts the pointer over exactly one button each time.
    // Hovering a new button must therefore unhover the one left behind.
    for (int x = 2; x < 120; x += 7) {
        QTest::mouseMove(&window, QPoint(x, 15));
        int hovered = 0;
        for (CIconButton* b : buttons)
            hovered += b->IsHovered();
        EXPECT_EQ(hovered, 1) << x;
    }
    // The point (60,50) lies below every button, so none may stay hovered.
    QTest::mouseMove(&window, QPoint(60, 50));
    for (CIconButton* b : buttons)
        EXPECT_FALSE(b->IsHovered());
}

// The event sequence press, release, double click, release must count as two clicks. That works
// only if the double-click event is treated as a second press.
TEST_F(IconButtonWidget, FastClicksAllCountAndACheckBoxToggles) {
    CIconButton button("Play", nullptr);
    button.resize(60, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicks(&button, &QPushButton::clicked);
    // What a fast double click delivers: down, up, double click, up.
    const QPointF at(30, 20);
    const QPointF global = button.mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // Release events carry no held buttons, because the left button is up by then.
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
    }
    EXPECT_EQ(clicks.count(), 2);
    const int afterDouble = clicks.count();
    // The clicks also give the button the focus.
    EXPECT_TRUE(button.hasFocus());

    // Once checkable, each click toggles the checked state and still emits clicked. While checked,
    // CurrentPlan reports the button as pressed.
    button.setCheckable(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(button.CurrentPlan().pressed);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(clicks.count(), afterDouble + 2);
}

// The toolbar is usable without a mouse: Tab shows which flat button has the focus, Space presses
// it; a click's focus stays unmarked until a key is used.
TEST_F(IconButtonWidget, TabShowsTheFocusAndSpacePresses) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new CIconButton("Add Files", &window);
    auto* second = new CIconButton("Burn", &window);
    for (CIconButton* b : {first, second}) {
        b->SetIcon(133);
        b->SetAlign(ICON_ALIGN_ABOVE);
        b->setFixedSize(80, 60);
        layout->addWidget(b);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(second, &QPushButton::clicked);
    const QImage resting = Render(*second);

    // Focus given with a mouse reason shows no frame. The Tab that follows moves the focus to the
    // second button by keyboard, which must make its focus rectangle non-empty.
    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    const IconButtonPlan plan = second->CurrentPlan();
    ASSERT_FALSE(plan.focusRect.isEmpty());
    const QImage focused = Render(*second);
    // Compares the top row of the focus rectangle between the resting and the focused render. More
    // than a quarter of that row must differ.
    int changed = 0;
    for (int x = plan.focusRect.left(); x <= plan.focusRect.right(); ++x)
        changed += focused.pixel(x, plan.focusRect.top()) != resting.pixel(x, plan.focusRect.top());
    EXPECT_GT(changed, plan.focusRect.width() / 4) << "the focus frame is drawn";

    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);

    // A mouse click moves the focus back to the first button without a frame. The next key press
    // on it, Space, brings the frame up.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_TRUE(first->CurrentPlan().focusRect.isEmpty()) << "a click shows no focus frame";
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_FALSE(first->CurrentPlan().focusRect.isEmpty()) << "until the keyboard is used";
}

} // namespace
