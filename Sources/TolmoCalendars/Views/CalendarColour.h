#pragma once

#include <QColor>
#include <string_view>

class QWidget;

namespace tolmo::CalendarColour {

// A calendar's colour as Google gives it ("#3b6bf0"), opaque sRGB; the accent colour when it does not read
// as six hexadecimal digits.
QColor of(std::string_view hex, const QWidget& widget);

} // namespace tolmo::CalendarColour
