#pragma once

// The arithmetic of the settings pages' card flow: as many equal columns as the width allows, never more
// than there are cards, each card dropped into the column that is shortest so far, the block centred.

#include "TolmoCommon/Kit/Rect.h"

#include <vector>

namespace tolmo {

struct SettingsCardFlow {
    double minColumnWidth;
    double maxColumnWidth;
    double spacing;

    struct Arrangement {
        std::vector<Rect> frames; // one per card, in card order, relative to the flow's origin
        double height = 0;

        friend bool operator==(const Arrangement&, const Arrangement&) = default;
    };

    // One column when the width is not a positive finite number or there are no cards.
    int columnCount(double width, int cards) const;
    // `minColumnWidth` when the width is not a positive finite number; never above `maxColumnWidth`.
    double columnWidth(double width, int cards) const;
    // A height that is negative or not finite counts as 0.
    Arrangement arrangement(double width, const std::vector<double>& heights) const;
};

} // namespace tolmo
