#pragma once

// The design tokens as Qt draws them. Colours are resolved when a widget paints, from the palette in force
// (each of our two window palettes is light or dark), so a palette change repaints every widget in the
// other appearance without any widget knowing of the change.

#include "TolmoCommon/Kit/DataColour.h"
#include "TolmoCommon/Kit/DesignTokens.h"

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

namespace tolmo::ViewTokens {

QColor colour(std::uint32_t argb);
QColor colour(DesignTokens::Palette colour, Appearance appearance);
// In the appearance of the widget's palette.
QColor colour(DesignTokens::Palette colour, const QWidget& widget);
QColor colour(const DataColour& colour);

// The role's pixel size, weight and letter spacing over the application's font family.
QFont font(DesignTokens::TypeRole role);

Appearance appearance(const QPalette& palette);
Appearance appearance(const QWidget& widget);

// One device pixel, in the widget's logical pixels.
double hairline(const QWidget& widget);

} // namespace tolmo::ViewTokens
