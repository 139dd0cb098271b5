/*
 * Lays cards out in equal columns, placing each in the column that ends highest. The width and
 * card count fix the number of columns, that number fixes their width, and the arrangement uses
 * both. Frames come out in the order of the heights given, so a caller can match them by index.
 */
#include "TolmoCommon/Kit/SettingsCardFlow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tolmo {
namespace {

bool isPositiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}

double usableHeight(double height) {
    return std::isfinite(height) && height > 0 ? height : 0;
}

} // namespace

int SettingsCardFlow::columnCount(double width, int cards) const {
    if (cards < 1 || !isPositiveFinite(width))
        return 1;
    // Compared before the conversion to int: a zero denominator or a huge width must not overflow it.
    const double fitting = std::trunc((width + spacing) / (minColumnWidth + spacing));
    // With a minimum of 420 and spacing of 20, a width of 1000 gives 1020 / 440, so 2. The negated
    // test also sends NaN to one column.
    if (!(fitting >= 2))
        return 1;
    return fitting >= double(cards) ? cards : int(fitting);
}

double SettingsCardFlow::columnWidth(double width, int cards) const {
    if (!isPositiveFinite(width))
        return minColumnWidth;
    const int count = columnCount(width, cards);
    double column = (width - spacing * (count - 1)) / count;
    if (!(column > 0))
        column = 0;
    return std::min(column, maxColumnWidth);
}

SettingsCardFlow::Arrangement SettingsCardFlow::arrangement(double width,
                                                            const std::vector<double>& heights) const {
    const int cards =
        int(std::min<std::size_t>(heights.size(), std::size_t(std::numeric_limits<int>::max())));
    const int count = columnCount(width, cards);
    const double column = columnWidth(width, cards);
    double left = 0;
    // Centres the columns when the maximum width leaves room over.
    if (std::isfinite(width))
        left = std::max(0.0, (width - (column * count + spacing * (count - 1))) / 2);

    // An empty entry is a column without cards; a card of height 0 still puts spacing before the
    // next.
    std::vector<std::optional<double>> bottoms(static_cast<std::size_t>(count));
    Arrangement result;
    result.frames.reserve(heights.size());
    for (double rawHeight : heights) {
        const double height = usableHeight(rawHeight);
        std::size_t chosen = 0;
        // The strict comparison gives ties to the leftmost column. Heights 100, 50, 30 in two
        // columns with spacing 20 put the third card in the second column at 70.
        for (std::size_t i = 1; i < bottoms.size(); ++i)
            if (bottoms[i].value_or(0) < bottoms[chosen].value_or(0))
                chosen = i;
        const double top = bottoms[chosen] ? *bottoms[chosen] + spacing : 0;
        result.frames.push_back({left + (column + spacing) * double(chosen), top, column, height});
        bottoms[chosen] = top + height;
        result.height = std::max(result.height, top + height);
    }
    return result;
}

} // namespace tolmo
