#pragma once

// How the main window gives up room as it narrows: first a stand-alone side panel is dropped, then the
// docked sidebar stops docking and floats over the content. Pure rules over widths in logical pixels.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoShell/ShellSurface.h"

#include <optional>
#include <vector>

namespace tolmo {

class ShellState;

// In order of narrowing.
enum class ShellRung { full, asideDropped, sidebarOverlaid };

struct ShellArrangement {
    ShellRung rung = ShellRung::full;
    bool asideStandalone = false; // the regions have a region of the aside slot alone
    bool asideDetachable = false; // and it may be dropped by width
    bool sidebarFloats = false;   // the user asked for an always-overlaid sidebar
    bool asideWanted = true;
    bool sidebarOpen = false; // wanted, and the surface has one

    bool sidebarOverlays() const { return rung == ShellRung::sidebarOverlaid || sidebarFloats; }
    // Docked as a column.
    bool sidebarBeside() const { return sidebarOpen && !sidebarFloats && rung != ShellRung::sidebarOverlaid; }
    bool showsAside() const;
    friend bool operator==(const ShellArrangement&, const ShellArrangement&) = default;
};

// Which slots one column card spans, and whether it begins or ends the row of cards.
struct ShellPlacement {
    ShellSlot slot;
    int span = 1;
    ShellContent content;
    bool atStart = false;
    bool atEnd = false;
    friend bool operator==(const ShellPlacement&, const ShellPlacement&) = default;
};

struct ShellLayout {
    static constexpr double mainMinimumWidth = 900;
    static constexpr double windowMinimumWidth = 900;
    // Reserved for a docked sidebar by the rule; the column itself is narrower.
    static constexpr double sidebarWidth = 279;
    static constexpr double asideWidth = 348;

    // Every threshold admits equality: a width equal to it is enough.
    static ShellArrangement arrange(double width, bool sidebarOpen, bool sidebarFloats,
                                    const std::vector<ShellRegion>& regions, bool asideWanted);
    // The shown regions, each as a placement, in order.
    static std::vector<ShellPlacement> place(const std::vector<ShellRegion>& regions,
                                             const ShellArrangement& arrangement);
    static std::optional<ShellRegion> standaloneAside(const std::vector<ShellRegion>& regions);
    // A stand-alone aside that no region spanning the first two slots holds in place.
    static bool asideDetaches(const std::vector<ShellRegion>& regions);

    // The rule fed from the shell state for the active surface.
    static ShellArrangement arrange(const ActiveSurface& active, double width, const ShellState& state);
    // Whether a sidebar is visible now, docked or floating; an unknown width counts as wide enough.
    static bool sidebarOnScreen(const ActiveSurface& active, std::optional<double> width,
                                const ShellState& state);
};

// The placements of the last layout, written by the split view and read by the column cards.
class ShellPlacements {
public:
    const std::vector<ShellPlacement>& placements() const { return placements_; }
    // Notifies only when the list differs.
    void setPlacements(std::vector<ShellPlacement> placements);
    std::optional<ShellPlacement> placement(ShellContent content) const;
    ChangeSignal& changes() { return changes_; }

private:
    std::vector<ShellPlacement> placements_;
    ChangeSignal changes_;
};

} // namespace tolmo
