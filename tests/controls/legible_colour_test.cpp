/*
 * Checks ContrastRatio against known values to within 0.01, and LegibleOn, which picks the first
 * candidate colour that reads on a background or falls back to black or white.
 */
#include "controls/legible_colour.h"

#include <gtest/gtest.h>

namespace {

// Reference values of the contrast formula: black on white is 21:1, #767676 on white the
// lightest grey that passes 4.5:1, #777777 just fails.
TEST(LegibleColour, ContrastRatioMatchesTheReferenceValues) {
    struct Case {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor("#767676"), Qt::white, 4.54},
        {QColor("#777777"), Qt::white, 4.48},
        {QColor("#0000ee"), Qt::white, 9.40},
        {QColor("#0000ee"), QColor("#31363b"), 1.30},
        {QColor("#31363b"), QColor("#31363b"), 1.0},
    };
    // The first two cases show the ratio does not depend on argument order. Identical colours give
    // the minimum of 1.
    for (const Case& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
}

// On #31363b the first link colour reaches only 1.30 and is passed over. When no candidate reads,
// the result is white on the dark background and black on #eeeeee.
TEST(LegibleColour, TakesTheFirstChoiceThatReadsElseBlackOrWhite) {
    const QColor dark("#31363b"), link("#0000ee"), desktopLink("#6cb6ff");
    EXPECT_EQ(LegibleOn(Qt::white, {link, desktopLink}), link);
    EXPECT_EQ(LegibleOn(dark, {link, desktopLink}), desktopLink);
    EXPECT_EQ(LegibleOn(dark, {link, QColor()}), QColor(Qt::white));
    EXPECT_EQ(LegibleOn(QColor("#eeeeee"), {QColor("#dddddd")}), QColor(Qt::black));
}

} // namespace
