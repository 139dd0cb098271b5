#pragma once

// Our two window palettes, drawn by the Fusion style, and the few system colours the views name that a
// QPalette has no role for.

#include "TolmoCommon/Appearance.h"

#include <QColor>
#include <QPalette>

namespace tolmo {

enum class SystemColour {
    separator,         // hairlines between and around panes
    controlBackground, // the ground of lists and slot cards
    quaternaryFill,    // the faintest fill over the ground: key caps
};

namespace WindowPalette {

QPalette of(Appearance appearance);
QColor colour(SystemColour colour, Appearance appearance);

} // namespace WindowPalette
} // namespace tolmo
