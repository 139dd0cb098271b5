/*
 * Tries to read the text as a colour and turns to the widget's accent colour only when that yields
 * nothing.
 */
#include "TolmoCalendars/Views/CalendarColour.h"

#include "TolmoCommon/Kit/DataColour.h"
#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/ViewTokens.h"

namespace tolmo::CalendarColour {

QColor of(std::string_view hex, const QWidget& widget) {
    if (const auto colour = DataColour::hex(hex))
        return ViewTokens::colour(*colour);
    return SystemStyle::accent(widget);
}

} // namespace tolmo::CalendarColour
