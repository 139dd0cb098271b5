/*
 * Computes title bar sizes from plain numbers without keeping state: fit decides the switch and
 * the pill's width, and pill places a pill within given bounds.
 */
#include "TolmoShell/TitleBarLayout.h"

#include <algorithm>

namespace tolmo {

TitleBarGroups TitleBarGroups::toolbar(double switchWidth) {
    return {292, switchWidth + 16.5 + 11 + 217, 236};
}

TitleBarFit TitleBarLayout::fit(std::optional<double> width, const TitleBarGroups& groups) {
    if (!width)
        return {true, pillWide};
    // With a switch 100 wide the trailing group is 344.5, so the switch needs a width of 2 * 344.5
    // + 220 = 909. At 900 it goes, the leading 292 becomes the wider side, and the pill gets 900 -
    // 584 = 316.
    double side = std::max(groups.leading, groups.trailingWithSwitch);
    const bool showsSwitch = 2 * side <= *width - pillNarrow;
    if (!showsSwitch)
        side = std::max(groups.leading, groups.trailingWithoutSwitch);
    const double pill = std::min(std::max(*width - 2 * side, pillNarrow), pillWide);
    return {showsSwitch, pill};
}

TitleBarLayout::Span TitleBarLayout::pill(double minX, double maxX, double windowCentreX, double width) {
    const double left = minX + 8;
    const double right = maxX - 8;
    const double half = std::min(right - windowCentreX, windowCentreX - left);
    const double span = std::min(2 * half, width);
    // For bounds 0 to 300 and centre 60, the centred span is 2 * 52 = 104, too narrow. The pill
    // becomes 220 wide and starts at 8, the left margin, instead of at -50.
    if (span < pillNarrow)
        return {std::min(std::max(left, right - pillNarrow), std::max(left, windowCentreX - pillNarrow / 2)),
                pillNarrow};
    return {windowCentreX - span / 2, span};
}

std::vector<ViewSwitchChoice> ViewSwitchChoice::choices(ViewKind shown) {
    std::vector<ViewSwitchChoice> choices;
    for (auto view : ViewKinds::allCases)
        choices.push_back({view, view == shown});
    return choices;
}

double floatingSidebarTopInset(double toolbarBand) {
    return std::max(toolbarBand - 8, 0.0);
}

} // namespace tolmo
