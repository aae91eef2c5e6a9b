// What the capacity bar paints for a scale at a size, as a list of shapes in painting order, so
// that the geometry and the colours can be checked without a window.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

struct SizeRangeMarker {
    int position;
    QColor colour;
    unsigned char solid; // 0 dotted, otherwise solid
};

struct SizeRangeBand {
    int from;
    QColor colour;
};

// Not named SizeRangeScale: the burner's logic has a class of that name, and two types of one
// name in one program share their implicit members.
struct SizeRangeSpec {
    int max = 0;
    int minorStep = 0;
    int labelStep = 0;
    QString unit;
    std::vector<SizeRangeMarker> markers;
    std::vector<SizeRangeBand> bands;
    int value = 0;
};

struct SizeRangeShape {
    enum Kind { Fill, Line, Label } kind;
    QColor colour;
    QRect rect;          // Fill; Label: where its text goes
    QPoint from, to;     // Line, both ends drawn
    int penWidth = 1;    // Line
    bool dotted = false; // Line
    QString text;        // Label
    QPoint anchor;       // Label: its long tick's x and the top of the text
};

constexpr int kSizeRangeLabelPixels = 15;
// Free pixels kept between a label and a marker or the next label.
constexpr int kSizeRangeLabelGap = 3;

// The pixel width of a label's text; without one, a width wide enough for the bar's font.
using SizeRangeTextWidth = std::function<int(const QString&)>;

// x of a value is value * width / max, truncated; so is every other coordinate. A scale whose
// max or steps are not positive draws only what does not divide by them. Labels hang from
// 0.6 of the height, centred on their long tick; none overlaps another or a marker: where they
// would, only every second (third, ...) tick is labelled, and a label that meets a marker moves
// beside it, or is left out where there is no room.
std::vector<SizeRangeShape> PlanSizeRange(const SizeRangeSpec& scale, int width, int height,
                                          const SizeRangeTextWidth& textWidth = nullptr);

// Where a label of the given text size is drawn: centred on its anchor, but moved inside the bar
// where centring would cut it at an edge (the "0MB" at x 0 would lose its left half).
QRect SizeRangeLabelRect(const SizeRangeShape& label, int textWidth, int textHeight, int barWidth);
