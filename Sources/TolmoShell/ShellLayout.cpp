/*
 * Works out which regions of the shell fit a given width and which slots they take. The
 * arrangement is computed first, from the width and the sidebar and aside choices; placing then
 * uses it to drop regions and number the rest. ShellPlacements keeps the latest result and tells
 * its listeners when it changes.
 */
#include "TolmoShell/ShellLayout.h"

#include "TolmoShell/ShellState.h"

#include <algorithm>

namespace tolmo {

namespace {

bool spansTheFirstTwo(const std::vector<ShellRegion>& regions) {
    return std::any_of(regions.begin(), regions.end(), [](const ShellRegion& region) {
        return region.first == ShellSlot::primary && region.last != ShellSlot::primary;
    });
}

} // namespace

// A wanted aside that can detach shows only on the full rung. One that cannot detach shows
// whenever it is wanted, at any width.
bool ShellArrangement::showsAside() const {
    if (asideStandalone && asideDetachable && asideWanted)
        return rung == ShellRung::full;
    // Without a stand-alone aside the slot, if used, belongs to a content that spans into it.
    return !asideStandalone || asideWanted;
}

ShellArrangement ShellLayout::arrange(double width, bool sidebarOpen, bool sidebarFloats,
                                      const std::vector<ShellRegion>& regions, bool asideWanted) {
    // Only a docked sidebar takes width from the main area; a floating one lies over it.
    const double base = sidebarOpen && !sidebarFloats ? mainMinimumWidth + sidebarWidth : mainMinimumWidth;
    const bool standalone = standaloneAside(regions).has_value();
    const bool detachable = asideDetaches(regions);
    // Say the main minimum is 600, a docked sidebar 200 and a wanted aside 300: base is 800 and
    // needed 1100. A width of 1100 is full, 900 drops the aside and 700 overlays the sidebar. With
    // the aside not wanted, needed equals base, so the middle rung cannot occur.
    const double needed = base + (detachable && asideWanted ? asideWidth : 0);
    ShellRung rung = ShellRung::sidebarOverlaid;
    if (width >= needed)
        rung = ShellRung::full;
    else if (detachable && width >= base)
        rung = ShellRung::asideDropped;
    return {rung, standalone, detachable, sidebarFloats, asideWanted, sidebarOpen};
}

std::vector<ShellPlacement> ShellLayout::place(const std::vector<ShellRegion>& regions,
                                               const ShellArrangement& arrangement) {
    std::vector<ShellRegion> kept;
    for (const auto& region : regions)
        if (region.last != ShellSlot::aside || arrangement.showsAside())
            kept.push_back(region);
    std::vector<ShellPlacement> placements;
    // First and last are judged among the kept regions, so when the aside is dropped, the region
    // before it becomes the last.
    for (std::size_t index = 0; index < kept.size(); ++index) {
        const auto& region = kept[index];
        placements.push_back({region.first, int(region.last) - int(region.first) + 1, region.content,
                              index == 0, index + 1 == kept.size()});
    }
    return placements;
}

std::optional<ShellRegion> ShellLayout::standaloneAside(const std::vector<ShellRegion>& regions) {
    for (const auto& region : regions)
        if (region.first == ShellSlot::aside && region.last == ShellSlot::aside)
            return region;
    return std::nullopt;
}

// A region reaching from the first slot into a later one keeps the aside from detaching.
bool ShellLayout::asideDetaches(const std::vector<ShellRegion>& regions) {
    return standaloneAside(regions).has_value() && !spansTheFirstTwo(regions);
}

ShellArrangement ShellLayout::arrange(const ActiveSurface& active, double width, const ShellState& state) {
    const auto& surface = active.surface();
    return arrange(width, state.sidebarOpen() && active.sidebar().has_value(), state.alwaysOverlay(),
                   surface.regions, state.asideWanted(surface.id));
}

bool ShellLayout::sidebarOnScreen(const ActiveSurface& active, std::optional<double> width,
                                  const ShellState& state) {
    if (!active.sidebar() || !state.sidebarOpen())
        return false;
    // Before a width is known, the user's overlay choice alone decides. A docked sidebar ignores
    // an earlier dismissal, which counts only while it floats.
    const bool docked = width ? !arrange(active, *width, state).sidebarOverlays() : !state.alwaysOverlay();
    return docked || !state.floatingSidebarDismissed();
}

void ShellPlacements::setPlacements(std::vector<ShellPlacement> placements) {
    // Equal placements stop here, so repeated layout passes do not wake the listeners. New ones
    // are stored before the notice, so listeners read the new state.
    if (placements == placements_)
        return;
    placements_ = std::move(placements);
    changes_.notify();
}

std::optional<ShellPlacement> ShellPlacements::placement(ShellContent content) const {
    for (const auto& placement : placements_)
        if (placement.content == content)
            return placement;
    return std::nullopt;
}

} // namespace tolmo
