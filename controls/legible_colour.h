// Text colours that stay readable on the background they are drawn on, whatever colours the
// desktop gives: contrast as the web's accessibility guidelines (WCAG 2) measure it.
#pragma once

#include <QColor>

#include <initializer_list>

// Normal-sized text needs this contrast ratio against its background.
constexpr double kTextContrastRatio = 4.5;

// 0 for black to 1 for white.
double RelativeLuminance(const QColor& colour);
// From 1 (the same) to 21 (black on white), whichever way round.
double ContrastRatio(const QColor& a, const QColor& b);
// The first of the choices that reads on the background; else black or white, whichever reads
// better.
QColor LegibleOn(const QColor& background, std::initializer_list<QColor> choices);
