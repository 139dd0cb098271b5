#pragma once

// The title bar's arithmetic, in logical pixels: whether the view switch has room beside the centred
// search pill, how wide the pill is, and where the pill goes inside the room its toolbar item was given.

#include "TolmoShell/ViewKind.h"

#include <optional>
#include <vector>

namespace tolmo {

struct TitleBarFit {
    bool showsViewSwitch = true;
    double pillWidth = 460;
    friend bool operator==(const TitleBarFit&, const TitleBarFit&) = default;
};

// The widths the fit reserves beside the pill.
struct TitleBarGroups {
    double leading = 0;
    double trailingWithSwitch = 0;
    double trailingWithoutSwitch = 0;
    friend bool operator==(const TitleBarGroups&, const TitleBarGroups&) = default;

    // The shipped toolbar's groups, given the view switch's own width.
    static TitleBarGroups toolbar(double switchWidth);
};

struct TitleBarLayout {
    static constexpr double pillNarrow = 220;
    static constexpr double pillWide = 460;

    // The pill is centred on the window, so the wider group is reserved on both sides of it; an unknown
    // width shows the switch and the wide pill.
    static TitleBarFit fit(std::optional<double> width, const TitleBarGroups& groups);

    struct Span {
        double x = 0;
        double width = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // Inside bounds [minX, maxX], within 8 of its edges: centred on the window's centre as wide as it can
    // be up to `width`; never narrower than pillNarrow, moved only as far from the centre as that needs.
    static Span pill(double minX, double maxX, double windowCentreX, double width);
};

// The segments of the view switch: mail, calendar, tasks, the shown one chosen.
struct ViewSwitchChoice {
    ViewKind view;
    bool isChosen = false;
    friend bool operator==(const ViewSwitchChoice&, const ViewSwitchChoice&) = default;

    static std::vector<ViewSwitchChoice> choices(ViewKind shown);
};

// The floating sidebar's first row starts below the toolbar band although its card begins 8 pixels from
// the top. A band lower than that gives no inset rather than a negative one.
double floatingSidebarTopInset(double toolbarBand);

} // namespace tolmo
