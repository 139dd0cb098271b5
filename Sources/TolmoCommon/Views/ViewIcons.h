#pragma once

// The kit's icons and the views' symbols as QIcons. Each draws an embedded Lucide drawing in the palette's
// colour for its mode (IconEngine); the drawings are built into the program, so every icon of the tables
// exists once it builds.

#include "TolmoCommon/Kit/Icon.h"

#include <QColor>
#include <QIcon>
#include <QSize>
#include <string_view>

namespace tolmo::ViewIcons {

// ":/lucide/NAME.svg".
QString resource(std::string_view lucideName);

QIcon icon(Icon icon);
// Drawn in `tint` rather than the text colour (a flag in orange, a done task in the accent).
QIcon icon(Icon icon, const QColor& tint);

// A picture named by a platform symbol ("tray", "flag.fill"); std::invalid_argument for a symbol that the
// symbol table does not name, which is a programming error.
QIcon symbol(std::string_view name);
QIcon symbol(std::string_view name, const QColor& tint);

// The square an icon of that place takes, in logical pixels.
QSize size(IconSize size);

} // namespace tolmo::ViewIcons
