/*
 * Draws a QLabel's text elided in the middle to the current contents width, while text() keeps the
 * whole text. The tooltip holds the whole text only while it is cut, and it is refreshed on each
 * text change and resize. The label asks for at most about twelve average characters and a minimum
 * width of zero, so the layout decides the width.
 */
#include "controls/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace {

// Room a label asks for whatever its text: enough for a few words, never the whole text.
constexpr int kHintCharacters = 12;

} // namespace

QString ElideMiddle(const QString& text, const QFontMetrics& metrics, int width) {
    return metrics.elidedText(text, Qt::ElideMiddle, width < 0 ? 0 : width);
}

CElidedLabel::CElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(false);
    // The Ignored horizontal policy lets the layout shrink or stretch the label whatever its size
    // hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    UpdateToolTip();
}

void CElidedLabel::SetFullText(const QString& text) {
    // An unchanged text returns early, so the tooltip is not recomputed.
    if (text == this->text()) return;
    setText(text);
    UpdateToolTip();
}

QString CElidedLabel::Shown() const {
    return ElideMiddle(text(), fontMetrics(), contentsRect().width());
}

bool CElidedLabel::Elided() const {
    return Shown() != text();
}

void CElidedLabel::UpdateToolTip() {
    QString tip = Elided() ? text() : QString();
    if (toolTip() != tip) setToolTip(tip);
}

QSize CElidedLabel::sizeHint() const {
    QSize full = QLabel::sizeHint();
    int room = fontMetrics().averageCharWidth() * kHintCharacters;
    return {std::min(full.width(), room), full.height()};
}

QSize CElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void CElidedLabel::paintEvent(QPaintEvent*) {
    // Painting goes through the style rather than QLabel, so only the elided string is drawn.
    QPainter painter(this);
    QRect area = contentsRect();
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), Shown(), foregroundRole());
}

void CElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}
