/*
 * Paints the capacity scale from a SizeRangeSpec that the setters fill in. The setters only store
 * values and do not repaint, except SetValue, which repaints straight away. Each paint passes the
 * spec, the widget's size and a text-width measure to PlanSizeRange, then draws the returned
 * fills, lines and labels in order.
 */
#include "controls/size_range.h"

#include <QPainter>

CSizeRange::CSizeRange(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background before painting, so any area the shapes leave uncovered
    // keeps what was there before.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSizeRange::SetMax(int max) {
    m_scale.max = max;
}

void CSizeRange::SetMinorStep(int step) {
    m_scale.minorStep = step;
}

void CSizeRange::SetLabelStep(int step) {
    m_scale.labelStep = step;
}

void CSizeRange::SetUnit(const QString& unit) {
    m_scale.unit = unit;
}

void CSizeRange::ClearMarkers() {
    m_scale.markers.clear();
}

void CSizeRange::AddMarker(int position, QColor colour, unsigned char solid) {
    m_scale.markers.push_back({position, colour, solid});
}

void CSizeRange::ClearBands() {
    m_scale.bands.clear();
}

void CSizeRange::AddBand(int from, QColor colour) {
    m_scale.bands.push_back({from, colour});
}

void CSizeRange::SetValue(int value) {
    m_scale.value = value;
    // repaint() draws at once rather than waiting for the event loop; repainting the parent also
    // repaints this child inside it.
    if (QWidget* parent = parentWidget())
        parent->repaint();
    else
        repaint();
}

void CSizeRange::paintEvent(QPaintEvent*) {
    m_nWidth = width();
    m_nHeight = height();
    QPainter painter(this);
    const QFont font = SizeRangeLabelFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // One extra pixel is added to each label width the plan measures.
    auto textWidth = [&](const QString& text) { return metrics.horizontalAdvance(text) + 1; };
    for (const SizeRangeShape& s : PlanSizeRange(m_scale, m_nWidth, m_nHeight, textWidth)) {
        switch (s.kind) {
        case SizeRangeShape::Fill:
            painter.fillRect(s.rect, s.colour);
            break;
        case SizeRangeShape::Line: {
            QPen pen(s.colour, s.penWidth, s.dotted ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(s.from, s.to);
            break;
        }
        case SizeRangeShape::Label:
            painter.setPen(s.colour);
            // TextDontClip lets a label run past the rectangle it was given.
            painter.drawText(s.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, s.text);
            break;
        }
    }
}

QFont SizeRangeLabelFont() {
    QFont font("Arial");
    // A pixel size keeps the labels the same height whatever the screen's DPI.
    font.setPixelSize(kSizeRangeLabelPixels);
    return font;
}
