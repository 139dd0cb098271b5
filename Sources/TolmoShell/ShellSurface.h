#pragma once

// The main window's surfaces as plain data: the column slots, what fills them, which sidebar each surface
// has, and the split-view items that follow. The width rules that decide what is visible are ShellLayout's.

#include "TolmoShell/ViewKind.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// The three column slots, left to right; they compare in that order.
enum class ShellSlot { primary = 0, secondary = 1, aside = 2 };

// What a column shows. dayColumn and invitations are named for later surfaces; no surface places them yet.
enum class ShellContent { messageList, readingPane, dayColumn, weekGrid, invitations, tasks, settings };

// One content laid over the slots from `first` to `last`, both included.
struct ShellRegion {
    ShellSlot first;
    ShellSlot last;
    ShellContent content;
    friend bool operator==(const ShellRegion&, const ShellRegion&) = default;
};

// What a sidebar lists.
enum class ShellSidebarContent { folders, calendars, settings };

// One sidebar list on screen: the docked and the floating list of one content are different places.
struct ShellSidebarPlace {
    enum class Placement { docked, floating };
    ShellSidebarContent content;
    Placement placement;
    friend bool operator==(const ShellSidebarPlace&, const ShellSidebarPlace&) = default;
    friend auto operator<=>(const ShellSidebarPlace&, const ShellSidebarPlace&) = default;
};

struct ShellSurface {
    std::string id;
    std::vector<ShellRegion> regions; // left to right
    std::optional<ShellSidebarContent> sidebar;
    friend bool operator==(const ShellSurface&, const ShellSurface&) = default;

    static const ShellSurface& mail();
    static const ShellSurface& calendar();
    static const ShellSurface& tasks();
    static const ShellSurface& settings();
    // The four, in that order.
    static const std::array<ShellSurface, 4>& all();
    // Their identifiers, in that order.
    static std::vector<std::string> allIDs();
};

// One split-view item.
struct ShellItem {
    enum class Kind { sidebar, contentList, detail, inspector };
    Kind kind;
    // The sidebar's content for `sidebar`, else absent.
    std::optional<ShellSidebarContent> sidebar;
    // The column's content for the other kinds, else absent.
    std::optional<ShellContent> content;

    static ShellItem sidebarOf(ShellSidebarContent content) { return {Kind::sidebar, content, std::nullopt}; }
    static ShellItem of(Kind kind, ShellContent content) { return {kind, std::nullopt, content}; }
    friend bool operator==(const ShellItem&, const ShellItem&) = default;
};

// The surface in force: the chosen view, or settings over it.
struct ActiveSurface {
    ViewKind view = ViewKind::mail;
    bool settingsShown = false;
    friend bool operator==(const ActiveSurface&, const ActiveSurface&) = default;

    const ShellSurface& surface() const;
    std::optional<ShellSidebarContent> sidebar() const;
    // Whether the surface has a side panel that may be shown or hidden on its own: none of today's has.
    bool hasPanel() const;
};

struct ShellItems {
    // The optional sidebar; of the regions other than the first stand-alone aside, the first as content
    // list and the last as detail (one alone is the detail); the stand-alone aside as inspector last.
    static std::vector<ShellItem> items(const std::vector<ShellRegion>& regions,
                                        std::optional<ShellSidebarContent> sidebar);
    static std::vector<ShellItem> items(const ActiveSurface& active);
};

} // namespace tolmo

template <> struct std::hash<tolmo::ShellSidebarPlace> {
    std::size_t operator()(const tolmo::ShellSidebarPlace& place) const noexcept {
        return std::size_t(place.content) * 2 + std::size_t(place.placement);
    }
};
