#pragma once

#include <QRectF>
#include <cstddef>

namespace tolmo::DayColumns {

// The column of day `index` of `count` in a row `width` wide whose first `gutter` pixels hold no day: the
// day heads, the all-day row and the hour grid share it, so their columns line up.
QRectF column(std::size_t index, std::size_t count, double width, double gutter, double top, double height);

} // namespace tolmo::DayColumns
