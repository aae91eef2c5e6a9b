/*
 * Turns a snapshot of button state into drawing decisions without needing a widget, and decides
 * when a flat button counts as hovered. PlanIconButton picks the pressed look, fill, frame, colour
 * set, border kind, the places of image and caption, and the focus rectangle. IconButtonHover
 * holds the hover flag that the widget's mouse, leave, focus and activation handlers update; each
 * of its calls reports whether the flag changed, so callers repaint only then.
 */
#include "controls/icon_button_plan.h"

IconButtonPlan PlanIconButton(const IconButtonState& s, QRect client, QSize icon, bool hasCaption,
                              int align) {
    IconButtonPlan plan;
    // In check-box mode a checked button stays drawn pressed after the mouse lets go.
    plan.pressed = s.checkBoxMode ? (s.checked || s.down) : s.down;
    plan.fillBackground = !s.transparent;
    plan.blackFrame = !s.transparent && !s.flat && (s.isDefault || s.focused);
    // Hover or press comes before focus, so a focused button under the mouse uses the In colours.
    if (s.hovered || plan.pressed)
        plan.colours = ButtonColours::In;
    else if (s.focused)
        plan.colours = ButtonColours::Focus;
    else
        plan.colours = ButtonColours::Out;

    if (s.drawBorder) {
        if (s.flat)
            plan.border = plan.pressed ? ButtonBorder::SunkenThin
                          : s.hovered  ? ButtonBorder::RaisedThin
                                       : ButtonBorder::None;
        else
            plan.border = plan.pressed ? ButtonBorder::ShadowFrame : ButtonBorder::ClassicRaised;
    }

    const int w = icon.width(), h = icon.height();
    QRect image, caption;
    if (!hasCaption) {
        image = QRect(client.left() + (client.width() - w) / 2,
                      client.top() + (client.height() - h) / 2, w, h);
    } else if (align == ICON_ALIGN_ABOVE) {
        image = QRect(client.left() + (client.width() - w) / 2, client.top() + kIconMarginY, w, h);
        caption =
            QRect(QPoint(client.left(), image.bottom() + 1 + kIconMarginY), client.bottomRight());
    } else if (align == ICON_ALIGN_RIGHT) {
        image = QRect(client.right() + 1 - kIconMarginX - w,
                      client.top() + (client.height() - h) / 2, w, h);
        caption = QRect(client.topLeft(), QPoint(image.left() - 1 - kIconMarginX, client.bottom()));
    } else {
        // Example, left alignment: for a client area of 100x24 and a 16x16 icon, the image is at
        // (3,4) and the caption runs from x = 22 to the right edge.
        image = QRect(client.left() + kIconMarginX, client.top() + (client.height() - h) / 2, w, h);
        caption =
            QRect(QPoint(image.right() + 1 + kIconMarginX, client.top()), client.bottomRight());
    }
    // A check-box-mode image stays still while the caption still shifts, so checked and unchecked
    // buttons keep their icon in place.
    if (plan.pressed && !s.checkBoxMode) image.translate(kPressedOffset, kPressedOffset);
    if (plan.pressed && hasCaption) caption.translate(kPressedOffset, kPressedOffset);
    plan.image = image;
    plan.caption = hasCaption ? caption : QRect();
    plan.greyed = s.disabled;
    // A flat button hides the focus a click gives it, but never the focus the keyboard moved:
    // that is the only way to see which button Space will press.
    if (s.focused && (!s.flat || s.flatFocus || s.keyboardFocus))
        plan.focusRect = client.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    return plan;
}

bool IconButtonHover::MouseMove(bool leftButtonDown, bool overThisButton, bool applicationActive) {
    // A press that started off the button does not make it hovered as the mouse moves onto it.
    if (leftButtonDown && !hovered) return false;
    if (!flat) return false;
    // With alwaysTrack set, hover follows the mouse even while the application is inactive.
    bool now = overThisButton && (alwaysTrack || applicationActive);
    bool changed = now != hovered;
    hovered = now;
    return changed;
}

bool IconButtonHover::Clear() {
    bool changed = hovered;
    hovered = false;
    return changed;
}
