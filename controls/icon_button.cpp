/*
 * Draws a flat icon push button by hand instead of through the style. Mouse, focus, key and change
 * events update the hover state (kept by IconButtonHover) and the keyboard-focus flag, then ask
 * for a repaint. Each paint gathers the widget's state into a plan through CurrentPlan and
 * PlanIconButton, then fills, frames, places the icon and caption and draws the focus rectangle
 * exactly as that plan says. Six colours, a background and a text colour for each of three looks,
 * feed the fill and the caption.
 */
#include "controls/icon_button.h"

#include "controls/art_resources.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

CIconButton::CIconButton(QWidget* parent) : CIconButton(QString(), parent) {}

CIconButton::CIconButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Tracking is needed so that mouseMoveEvent arrives while no button is held, which is when
    // hover is decided.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // No repaint yet, because the widget has not been shown.
    SetDefaultColours(false);
}

bool CIconButton::SetIcon(int iconId) {
    QIcon icon = controls::LoadIconResource(iconId);
    // The current icon stays as it was when the resource is missing.
    if (icon.isNull()) return false;
    SetIcon(icon, controls::IconResourceSize(iconId));
    return true;
}

void CIconButton::SetIcon(const QIcon& icon, QSize size) {
    m_icon = icon;
    m_iconSize = size;
    // sizeHint depends on m_iconSize, so the layout must ask for it again.
    updateGeometry();
    update();
}

void CIconButton::SetTooltipText(const QString& text, bool activate) {
    m_tooltip = text;
    // The text is kept even when it is not activated, so TooltipText still returns it; an empty
    // tooltip turns the tip off.
    setToolTip(activate ? text : QString());
}

int CIconButton::SetAlign(int align, bool redraw) {
    // Negative values are refused as well, and the alignment is left unchanged.
    if (align < 0 || align > ICON_ALIGN_RIGHT) return kIconButtonInvalidAlign;
    m_align = align;
    Redraw(redraw);
    return kIconButtonOk;
}

// The parent paints behind every widget of ours, so the captured background of a transparent
// button is simply what lies underneath; nothing needs to be cached.
void CIconButton::DrawTransparent(bool redraw) {
    m_transparent = true;
    Redraw(redraw);
}

void CIconButton::SetFlat(bool flat, bool redraw) {
    m_hover.flat = flat;
    // MouseMove ignores non-flat buttons, so without this a hover set earlier could never be
    // cleared again.
    if (!flat) m_hover.Clear();
    Redraw(redraw);
}

void CIconButton::SetFlatFocus(bool drawFocus, bool redraw) {
    m_flatFocus = drawFocus;
    Redraw(redraw);
}

void CIconButton::SetColour(ColourIndex index, QColor colour, bool redraw) {
    // An index outside the colour table is ignored without a word.
    if (index < 0 || index >= COLOUR_COUNT) return;
    m_colours[index] = colour;
    Redraw(redraw);
}

void CIconButton::SetDefaultColours(bool redraw) {
    QColor face = palette().color(QPalette::Button);
    QColor text = palette().color(QPalette::ButtonText);
    // The enum pairs each background with the foreground that follows it (BG_IN, FG_IN, and so
    // on), so even slots take the face colour and odd slots the text colour. Any colour set
    // through SetColour is overwritten.
    for (int i = 0; i < COLOUR_COUNT; i += 2) {
        m_colours[i] = face;
        m_colours[i + 1] = text;
    }
    Redraw(redraw);
}

void CIconButton::Redraw(bool redraw) {
    if (redraw) update();
}

IconButtonPlan CIconButton::CurrentPlan() const {
    IconButtonState s;
    s.flat = m_hover.flat;
    s.drawBorder = m_drawBorder;
    s.flatFocus = m_flatFocus;
    s.transparent = m_transparent;
    s.isDefault = isDefault();
    s.checkBoxMode = isCheckable();
    s.checked = isChecked();
    s.down = isDown();
    s.hovered = m_hover.hovered;
    s.focused = hasFocus();
    s.keyboardFocus = m_keyboardFocus;
    s.disabled = !isEnabled();
    return PlanIconButton(s, rect(), m_iconSize, !text().isEmpty(), m_align);
}

QSize CIconButton::sizeHint() const {
    // TextShowMnemonic measures the caption without its '&' markers, the same way paintEvent draws
    // it.
    QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    QSize icon = m_iconSize.isValid() ? m_iconSize : QSize(0, 0);
    // Example: a 16x16 icon with no caption gives 24x24, because each side gets kIconMarginX or
    // kIconMarginY of 3 plus 1 more.
    if (text().isEmpty()) return icon + QSize(2 * kIconMarginX + 2, 2 * kIconMarginY + 2);
    // Example: a 16x16 icon over a 40x14 caption gives 52 by 42, while the same pair side by side
    // (below) gives 68 by 24.
    if (m_align == ICON_ALIGN_ABOVE)
        return QSize(std::max(icon.width(), textSize.width()) + 4 * kIconMarginX,
                     icon.height() + textSize.height() + 4 * kIconMarginY);
    return QSize(icon.width() + textSize.width() + 4 * kIconMarginX,
                 std::max(icon.height(), textSize.height()) + 2 * kIconMarginY + 2);
}

void CIconButton::paintEvent(QPaintEvent*) {
    const IconButtonPlan plan = CurrentPlan();
    const QPalette& pal = palette();
    QPainter p(this);
    QRect r = rect();
    // The colour index is always a background slot, so bg + 1 is the text colour of the same look.
    int bg = plan.colours == ButtonColours::In      ? BG_IN
             : plan.colours == ButtonColours::Focus ? BG_FOCUS
                                                    : BG_OUT;
    if (plan.fillBackground) {
        if (plan.blackFrame) {
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // The fill and every border after it go inside the black frame.
            r.adjust(1, 1, -1, -1);
        }
        p.fillRect(r, m_colours[bg]);
    }

    // Dark, not Shadow, is the shadow of the thin frames; the classic raised frame uses Shadow
    // only for its outer bottom-right edge.
    const QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Dark);
    auto frame = [&](QRect f, QColor topLeft, QColor bottomRight) {
        p.setPen(topLeft);
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    };
    switch (plan.border) {
    case ButtonBorder::None:
        break;
    case ButtonBorder::RaisedThin:
        frame(r, light, shadow);
        break;
    case ButtonBorder::SunkenThin:
        frame(r, shadow, light);
        break;
    case ButtonBorder::ClassicRaised:
        frame(r, light, pal.color(QPalette::Shadow));
        frame(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), shadow);
        break;
    case ButtonBorder::ShadowFrame:
        p.setPen(shadow);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }

    if (!m_icon.isNull())
        m_icon.paint(&p, plan.image, Qt::AlignCenter,
                     plan.greyed ? QIcon::Disabled : QIcon::Normal);

    if (!plan.caption.isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
        // The light copy one pixel right and down, with the shadow copy over it, gives the
        // embossed look of disabled text.
        if (plan.greyed) {
            p.setPen(light);
            p.drawText(plan.caption.translated(1, 1), flags, text());
            p.setPen(shadow);
            p.drawText(plan.caption, flags, text());
        } else {
            p.setPen(m_colours[bg + 1]);
            p.drawText(plan.caption, flags, text());
        }
    }

    if (!plan.focusRect.isEmpty()) {
        // Drawn here: some styles draw no focus frame at all, or only just after a Tab.
        p.setPen(QPen(m_colours[bg + 1], 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(plan.focusRect.adjusted(0, 0, -1, -1));
    }
}

void CIconButton::mouseMoveEvent(QMouseEvent* event) {
    bool over = rect().contains(event->position().toPoint());
    // The plan's hover rules need the left button state, so that a drag begun elsewhere does not
    // light the button, and whether any window of the application is active.
    if (m_hover.MouseMove(event->buttons() & Qt::LeftButton, over,
                          QApplication::activeWindow() != nullptr))
        update();
    QPushButton::mouseMoveEvent(event);
}

void CIconButton::leaveEvent(QEvent* event) {
    if (m_hover.Clear()) update();
    QPushButton::leaveEvent(event);
}

void CIconButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Focus that arrives for any other reason, such as window activation, leaves the flag as it
    // was.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        m_keyboardFocus = true;
    else if (reason == Qt::MouseFocusReason)
        m_keyboardFocus = false;
    QPushButton::focusInEvent(event);
}

void CIconButton::keyPressEvent(QKeyEvent* event) {
    if (!m_keyboardFocus) {
        // Any key counts as keyboard use, so a flat button that hid its click focus shows the
        // focus rectangle from now on.
        m_keyboardFocus = true;
        update();
    }
    QPushButton::keyPressEvent(event);
}

void CIconButton::focusOutEvent(QFocusEvent* event) {
    if (m_hover.Clear()) update();
    QPushButton::focusOutEvent(event);
}

void CIconButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // After a left click the focus rectangle of a flat button is hidden again, unless flat
        // focus is turned on.
        m_keyboardFocus = false;
        setFocus(Qt::MouseFocusReason);
    }
    QPushButton::mousePressEvent(event);
}

void CIconButton::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ActivationChange:
        // Deactivating the window drops the hover, so the button does not stay lit while another
        // window is in front.
        if (!isActiveWindow() && m_hover.Clear()) update();
        break;
    case QEvent::EnabledChange:
        // Qt hands the focus of a disabled widget to the next one in the chain already.
        if (!isEnabled()) m_hover.Clear();
        // Repainting in both directions shows the greyed or the normal image and caption.
        update();
        break;
    case QEvent::PaletteChange:
        // The flag stops a nested palette change from entering SetDefaultColours again while it is
        // running; custom colours give way to the new palette.
        if (!m_settingColours) {
            m_settingColours = true;
            SetDefaultColours();
            m_settingColours = false;
        }
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}
