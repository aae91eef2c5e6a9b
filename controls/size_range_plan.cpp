/*
 * Turns a scale spec into the shapes the capacity bar paints, in painting order: a grey
 * background, short minor ticks, long ticks, their labels, the markers, and then shadowed bands
 * filled up to the value. PlaceLabels measures each label text with the given width function or an
 * estimate, and centres it with SizeRangeLabelRect. It then keeps only the smallest stride of
 * labels that stay apart, and moves a label that meets a marker to the marker's right or left,
 * dropping it when neither place fits.
 */
#include "controls/size_range_plan.h"

#include <algorithm>
#include <cstdint>

namespace {

SizeRangeShape Line(QPoint from, QPoint to, QColor colour, int width = 1, bool dotted = false) {
    // The braces follow SizeRangeShape's member order: kind, colour, rect, from, to, penWidth,
    // dotted, text, anchor.
    SizeRangeShape s{SizeRangeShape::Line, colour, {}, from, to, width, dotted, {}, {}};
    return s;
}

SizeRangeShape Fill(QRect rect, QColor colour) {
    SizeRangeShape s{SizeRangeShape::Fill, colour, rect, {}, {}, 1, false, {}, {}};
    return s;
}

// A marker's two-pixel line covers x - 1 to x + 1.
bool HitsMarker(const QRect& box, const std::vector<int>& markerXs) {
    // The box, widened by the gap on both sides, must overlap the marker's columns; a box spanning
    // 10..20 hits a marker at 24 (20 + 3 >= 23) but not one at 25.
    for (int mx : markerXs)
        if (box.left() - kSizeRangeLabelGap <= mx + 1 && mx - 1 <= box.right() + kSizeRangeLabelGap)
            return true;
    return false;
}

// True when every box keeps the gap to the next one (boxes in order, left to right).
bool Apart(const std::vector<QRect>& boxes) {
    // Only neighbours are compared, so the boxes must be sorted by left edge; fewer than two boxes
    // are always apart.
    for (std::size_t i = 1; i < boxes.size(); ++i)
        if (boxes[i].left() <= boxes[i - 1].right() + kSizeRangeLabelGap) return false;
    return true;
}

std::vector<SizeRangeShape> PlaceLabels(const std::vector<SizeRangeShape>& labels,
                                        const std::vector<int>& markerXs, int W,
                                        const SizeRangeTextWidth& textWidth) {
    // About the widest glyph of the bar's font, for plans made without one.
    auto widthOf = [&](const QString& text) {
        // For example, "300MB" estimates to 5 * 9 + 1 = 46 pixels.
        return textWidth ? textWidth(text) : static_cast<int>(text.size()) * 9 + 1;
    };
    // 15 + 3 = 18 pixels.
    const int textHeight = kSizeRangeLabelPixels + 3;
    std::vector<QRect> centred;
    for (const SizeRangeShape& label : labels)
        centred.push_back(SizeRangeLabelRect(label, widthOf(label.text), textHeight, W));

    // The smallest stride whose labels keep apart from each other, centred on their ticks.
    std::size_t stride = 1;
    // Strides 1 up to size - 1 are tried; when none works the loop ends at stride == size, which
    // labels only the first tick. With zero or one label the stride stays 1.
    for (; stride < labels.size(); ++stride) {
        std::vector<QRect> every;
        for (std::size_t i = 0; i < labels.size(); i += stride)
            every.push_back(centred[i]);
        if (Apart(every)) break;
    }

    std::vector<SizeRangeShape> placed;
    for (std::size_t i = 0; i < labels.size(); i += stride) {
        const QRect box = centred[i];
        // A label wider than the bar fits nowhere and is left out.
        if (box.width() > W) continue;
        std::vector<QRect> tries = {box};
        // Beside the marker it meets: right of it, else left of it.
        for (int mx : markerXs) {
            if (!HitsMarker(box, {mx})) continue;
            // With a gap of 3, the right shift puts the left edge at mx + 5 and the left shift
            // puts the right edge at mx - 5, each just clear of HitsMarker's widened test.
            tries.push_back(box.translated(mx + 2 + kSizeRangeLabelGap - box.left(), 0));
            tries.push_back(box.translated(mx - 2 - kSizeRangeLabelGap - box.right(), 0));
            break;
        }
        // previous is the last label actually placed, possibly moved; next is the following label
        // of the stride at its centred place.
        const QRect* previous = placed.empty() ? nullptr : &placed.back().rect;
        const QRect* next = i + stride < labels.size() ? &centred[i + stride] : nullptr;
        for (const QRect& t : tries) {
            // Tries run in order: the centred place, then right of the marker, then left of it;
            // the first that passes every test wins.
            if (t.left() < 0 || t.right() >= W || HitsMarker(t, markerXs)) continue;
            if (previous && t.left() <= previous->right() + kSizeRangeLabelGap) continue;
            // A label moved right must leave the next one its own place.
            if (next && t != box && t.right() + kSizeRangeLabelGap >= next->left()) continue;
            // When no try passes, this tick goes without a label.
            SizeRangeShape label = labels[i];
            label.rect = t;
            placed.push_back(label);
            break;
        }
    }
    return placed;
}

} // namespace

std::vector<SizeRangeShape> PlanSizeRange(const SizeRangeSpec& scale, int width, int height,
                                          const SizeRangeTextWidth& textWidth) {
    std::vector<SizeRangeShape> shapes;
    const int W = width, H = height;
    shapes.push_back(Fill(QRect(0, 0, W, H), QColor(240, 240, 240)));
    if (scale.max <= 0) return shapes; // no scale to place anything on
    // Multiplies before dividing in 64 bits so value * W cannot overflow; value 350, W 400, max
    // 700 gives 200.
    auto x = [&](std::int64_t value) { return static_cast<int>(value * W / scale.max); };
    const QColor black(0, 0, 0);
    if (scale.minorStep > 0) {
        // i stops below max / minorStep, so no minor tick is drawn at max: max 700, step 100 draws
        // ticks at 0 to 600.
        for (int i = 0; i < scale.max / scale.minorStep; ++i) {
            int px = x(std::int64_t(i) * scale.minorStep);
            shapes.push_back(Line(QPoint(px, 0), QPoint(px, static_cast<int>(H * 0.2)), black));
        }
    }
    if (scale.labelStep > 0) {
        std::vector<SizeRangeShape> labels;
        // Unlike the minor ticks, this includes the multiple at or just below max.
        for (int i = 0; i <= scale.max / scale.labelStep; ++i) {
            int px = x(std::int64_t(i) * scale.labelStep);
            // Ticks at or past 95% of the width get neither line nor label: with W 400, px 380 and
            // beyond are dropped, so the tick at max (px = W) never shows.
            if (!(px < W * 0.95)) continue;
            shapes.push_back(Line(QPoint(px, 0), QPoint(px, static_cast<int>(H * 0.5)), black));
            SizeRangeShape label{SizeRangeShape::Label, black, {}, {}, {}, 1, false, {}, {}};
            // The value and unit side by side, e.g. 200 and "MB" give "200MB".
            label.text = QString("%1%2").arg(i * scale.labelStep).arg(scale.unit);
            label.anchor = QPoint(px, static_cast<int>(H * 0.6));
            labels.push_back(label);
        }
        std::vector<int> markerXs;
        for (const SizeRangeMarker& m : scale.markers)
            markerXs.push_back(x(m.position));
        // Labels follow all long ticks, so they are painted over them.
        for (SizeRangeShape& label : PlaceLabels(labels, markerXs, W, textWidth))
            shapes.push_back(label);
    }
    for (const SizeRangeMarker& m : scale.markers) {
        int px = x(m.position);
        // Two pixels wide and full height; dotted when solid is 0.
        shapes.push_back(Line(QPoint(px, 0), QPoint(px, H), m.colour, 2, m.solid == 0));
    }
    // Clamping keeps bands from running past the right edge.
    const int value = std::min(scale.value, scale.max);
    const int top = static_cast<int>(H * 0.1);
    const int bandHeight = static_cast<int>(H * 0.3);
    for (const SizeRangeBand& band : scale.bands) {
        // A band starting beyond the value is skipped; each other band runs from its start to the
        // value, so a later band paints over the part it shares with an earlier one.
        if (band.from > value) continue;
        int left = x(band.from);
        int w = x(value) - left;
        // The dark shadow sits one pixel down and right and one pixel larger, painted first so the
        // band covers all but its lower and right edges.
        shapes.push_back(Fill(QRect(left + 1, top + 1, w + 1, bandHeight + 1), QColor(50, 50, 50)));
        shapes.push_back(Fill(QRect(left, top, w, bandHeight), band.colour));
    }
    return shapes;
}

// The right edge is clamped before the left, so text wider than the bar starts at 0; anchor x 0
// and width 28 give left -14, then 0; anchor 395, bar 400 give min(381, 372) = 372.
QRect SizeRangeLabelRect(const SizeRangeShape& label, int textWidth, int textHeight, int barWidth) {
    int left = label.anchor.x() - textWidth / 2;
    left = std::min(left, barWidth - textWidth);
    left = std::max(left, 0);
    return QRect(left, label.anchor.y(), textWidth, textHeight);
}
