/*
 * Splits the width beyond the gutter evenly: width 760, gutter 60 and 7 columns put index 2 at x
 * 260, 100 wide.
 */
#include "TolmoCalendars/Views/DayColumns.h"

namespace tolmo::DayColumns {

QRectF column(std::size_t index, std::size_t count, double width, double gutter, double top, double height) {
    if (count == 0)
        return {};
    const double share = (width - gutter) / static_cast<double>(count);
    return {gutter + share * static_cast<double>(index), top, share, height};
}

} // namespace tolmo::DayColumns
