/*
 * Implements a clickable link label that paints its own text. The colour is picked from the hover
 * and visited state and then passed to LegibleOn against the parent's background; the underline
 * follows the underline mode and hover. Hover begins on the first mouse move and ends on a timer
 * tick that finds the mouse gone. Setup waits for the first show, when an empty text or address is
 * filled from the other, the tooltip is set and, with auto-size on, the geometry is fitted to the
 * text. A left-button release inside the label opens the address and marks it visited on success.
 */
#include "controls/hyperlink_label.h"

#include "controls/legible_colour.h"

#include "platform/message_boxes.h"

#include <QMouseEvent>
#include <QPainter>

LinkTexts ResolveLinkTexts(const QString& text, const QString& address) {
    LinkTexts t{text, address};
    // For example, a text of "Home" with no address makes the address "Home", and an empty text
    // shows the address; when both are empty, both stay empty.
    if (t.address.isEmpty()) t.address = t.text;
    if (t.text.isEmpty()) t.text = t.address;
    return t;
}

QColor LinkColour(bool hovered, bool visited, QColor link, QColor visitedColour, QColor hover) {
    if (hovered) return hover;
    return visited ? visitedColour : link;
}

bool LinkUnderlined(int underline, bool hovered) {
    // Any mode value other than these two never underlines.
    return underline == LINK_UNDERLINE_ALWAYS || (underline == LINK_UNDERLINE_HOVER && hovered);
}

QRect FitLinkRect(QRect current, QSize textSize, Qt::Alignment alignment) {
    QRect r(current.topLeft(), textSize);
    // Right alignment takes precedence over centring. With neither, the left edge stays, and
    // without AlignVCenter the top stays. Example: a current width of 100, a text width of 40 and
    // AlignHCenter give a left edge of current.left() + 30.
    if (alignment & Qt::AlignRight)
        r.moveRight(current.right());
    else if (alignment & Qt::AlignHCenter)
        r.moveLeft(current.left() + (current.width() - textSize.width()) / 2);
    if (alignment & Qt::AlignVCenter)
        r.moveTop(current.top() + (current.height() - textSize.height()) / 2);
    return r;
}

CHyperLinkLabel::CHyperLinkLabel(QWidget* parent) : CHyperLinkLabel(QString(), parent) {}

CHyperLinkLabel::CHyperLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setMouseTracking(true);
    m_hoverTimer.setInterval(kHoverTimerMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CHyperLinkLabel::HoverTick);
}

void CHyperLinkLabel::SetUp() {
    m_setUp = true;
    LinkTexts t = ResolveLinkTexts(text(), m_address);
    m_address = t.address;
    // setText is called only when the resolved text differs, which happens when an empty text has
    // taken the address.
    if (text() != t.text) setText(t.text);
    UseFont(LinkUnderlined(m_underline, m_hovered));
    Fit();
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_address);
}

void CHyperLinkLabel::SetURL(const QString& address) {
    m_address = address;
    // Before the first show only the address is stored; SetUp applies it later.
    if (m_setUp) {
        Fit();
        setToolTip(m_address);
    }
}

void CHyperLinkLabel::SetUnderline(int underline) {
    if (underline == m_underline) return;
    m_underline = underline;
    UseFont(LinkUnderlined(m_underline, m_hovered));
    update();
}

void CHyperLinkLabel::SetAutoSize(bool adjustToFit) {
    m_adjustToFit = adjustToFit;
    if (m_setUp) Fit();
}

void CHyperLinkLabel::SetColours(QColor link, QColor visited, QColor hover) {
    m_link = link;
    m_visitedColour = visited;
    m_hover = hover;
    update();
}

void CHyperLinkLabel::SetVisited(bool visited) {
    m_visited = visited;
    update();
}

QColor CHyperLinkLabel::CurrentColour() const {
    return LinkColour(m_hovered, m_visited, m_link, m_visitedColour, m_hover);
}

QColor CHyperLinkLabel::ShownColour() const {
    // The label paints no background of its own: what lies behind it is its parent's.
    const QWidget* behind = parentWidget() ? parentWidget() : this;
    const QColor background = behind->palette().color(behind->backgroundRole());
    const QPalette& own = palette();
    // LegibleOn gets, in this order, the state colour, the palette's link or visited-link colour,
    // and the window text colour.
    return LegibleOn(background, {CurrentColour(),
                                  own.color(m_visited ? QPalette::LinkVisited : QPalette::Link),
                                  own.color(QPalette::WindowText)});
}

void CHyperLinkLabel::UseFont(bool underlined) {
    m_underlinedNow = underlined;
    update();
}

// Measured with the underlined font, which is never narrower than the plain one.
void CHyperLinkLabel::Fit() {
    if (!m_adjustToFit) return;
    QFont underlined = font();
    underlined.setUnderline(true);
    QFontMetrics metrics(underlined);
    int frame = 2 * frameWidth();
    QSize size(metrics.horizontalAdvance(text()) + frame + 1, metrics.height() + frame);
    QRect place = FitLinkRect(geometry(), size, alignment());
    // Clearing the minimum size first lets setGeometry shrink the label below a minimum set
    // earlier.
    setMinimumSize(0, 0);
    setGeometry(place);
}

std::intptr_t CHyperLinkLabel::OpenUrl(const QString& address, int showCommand) {
    return controls::OpenUrl(m_form, address.toStdString(), showCommand);
}

void CHyperLinkLabel::ReportOpenError(std::intptr_t code) {
    platform::GetMessageBoxes().Show(controls::OpenErrorText(code), "",
                                     platform::MB_OK | platform::MB_ICONWARNING);
}

void CHyperLinkLabel::OnClicked() {
    // Hover state and the timer are reset before opening, so the label is redrawn without hover.
    m_hovered = false;
    m_hoverTimer.stop();
    UseFont(LinkUnderlined(m_underline, false));
    std::intptr_t result = OpenUrl(m_address, controls::SW_SHOWNORMAL);
    // A result above 32 counts as opened; any other result beeps and is reported through
    // OpenErrorText.
    m_visited = result > 32;
    update();
    if (!m_visited) {
        platform::GetMessageBoxes().Beep(platform::MB_ICONWARNING);
        ReportOpenError(result);
    }
}

void CHyperLinkLabel::HoverTick() {
    // While the mouse stays over the label the timer keeps running; once it has left, the
    // underline reverts to what the ALWAYS mode alone gives.
    if (underMouse()) return;
    m_hovered = false;
    m_hoverTimer.stop();
    UseFont(m_underline == LINK_UNDERLINE_ALWAYS);
    update();
}

void CHyperLinkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont f = font();
    f.setUnderline(m_underlinedNow);
    painter.setFont(f);
    painter.setPen(ShownColour());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

void CHyperLinkLabel::mouseMoveEvent(QMouseEvent* event) {
    // Only the first move of a hover changes state and starts the timer; every move still passes
    // on to QLabel.
    if (!m_hovered) {
        m_hovered = true;
        if (m_underline == LINK_UNDERLINE_HOVER) UseFont(true);
        update();
        m_hoverTimer.start();
    }
    QLabel::mouseMoveEvent(event);
}

void CHyperLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label, or with another button, goes to QLabel and opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        OnClicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CHyperLinkLabel::showEvent(QShowEvent* event) {
    // SetUp runs only once, so the text, address and auto-size set between construction and the
    // first show are all in place when it does.
    if (!m_setUp) SetUp();
    QLabel::showEvent(event);
}
