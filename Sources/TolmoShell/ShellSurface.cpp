/*
 * Defines the fixed table of surfaces and derives from it the surface in force and its split-view
 * items. ActiveSurface picks a table entry, and its regions and sidebar then feed ShellItems.
 * Whether a region counts as a side panel of its own is left to ShellLayout, so hasPanel and items
 * agree on it.
 */
#include "TolmoShell/ShellSurface.h"

#include "TolmoShell/ShellLayout.h"

namespace tolmo {

namespace {

using Slot = ShellSlot;
using Content = ShellContent;

// The accessors below index this table by position, so reordering entries means changing them too.
// Tasks and settings stretch one region from primary to aside, which leaves no region holding the
// aside slot alone.
const std::array<ShellSurface, 4> surfaces{{
    {"mail",
     {{Slot::primary, Slot::primary, Content::messageList},
      {Slot::secondary, Slot::secondary, Content::readingPane}},
     ShellSidebarContent::folders},
    {"calendar", {{Slot::primary, Slot::secondary, Content::weekGrid}}, ShellSidebarContent::calendars},
    {"tasks", {{Slot::primary, Slot::aside, Content::tasks}}, std::nullopt},
    {"settings", {{Slot::primary, Slot::aside, Content::settings}}, ShellSidebarContent::settings},
}};

} // namespace

const ShellSurface& ShellSurface::mail() {
    return surfaces[0];
}
const ShellSurface& ShellSurface::calendar() {
    return surfaces[1];
}
const ShellSurface& ShellSurface::tasks() {
    return surfaces[2];
}
const ShellSurface& ShellSurface::settings() {
    return surfaces[3];
}
const std::array<ShellSurface, 4>& ShellSurface::all() {
    return surfaces;
}

std::vector<std::string> ShellSurface::allIDs() {
    std::vector<std::string> ids;
    for (const auto& surface : surfaces)
        ids.push_back(surface.id);
    return ids;
}

const ShellSurface& ActiveSurface::surface() const {
    // Settings win over any view; view itself is untouched, so the same surface returns once
    // settingsShown is false.
    if (settingsShown)
        return ShellSurface::settings();
    switch (view) {
    case ViewKind::mail:
        return ShellSurface::mail();
    case ViewKind::calendar:
        return ShellSurface::calendar();
    case ViewKind::tasks:
        return ShellSurface::tasks();
    }
    // Reached when view matches no case above; mail is the fallback.
    return ShellSurface::mail();
}

std::optional<ShellSidebarContent> ActiveSurface::sidebar() const {
    return surface().sidebar;
}

bool ActiveSurface::hasPanel() const {
    return ShellLayout::standaloneAside(surface().regions).has_value();
}

std::vector<ShellItem> ShellItems::items(const std::vector<ShellRegion>& regions,
                                         std::optional<ShellSidebarContent> sidebar) {
    std::vector<ShellItem> items;
    if (sidebar)
        items.push_back(ShellItem::sidebarOf(*sidebar));
    const auto aside = ShellLayout::standaloneAside(regions);
    std::vector<ShellRegion> others;
    for (const auto& region : regions)
        if (!aside || region != *aside)
            others.push_back(region);
    // With three or more regions left, the middle ones get no item. Mail has two, giving folders
    // as sidebar, messageList as content list and readingPane as detail; calendar's single
    // weekGrid becomes the detail.
    if (others.size() >= 2) {
        items.push_back(ShellItem::of(ShellItem::Kind::contentList, others.front().content));
        items.push_back(ShellItem::of(ShellItem::Kind::detail, others.back().content));
    } else if (others.size() == 1) {
        items.push_back(ShellItem::of(ShellItem::Kind::detail, others.front().content));
    }
    if (aside)
        items.push_back(ShellItem::of(ShellItem::Kind::inspector, aside->content));
    return items;
}

std::vector<ShellItem> ShellItems::items(const ActiveSurface& active) {
    return items(active.surface().regions, active.sidebar());
}

} // namespace tolmo
