#pragma once

#include "TolmoCommon/Kit/SidebarRowID.h"
#include "TolmoShell/ShellState.h"

#include <optional>

namespace tolmo {

// Brings a rebuilt sidebar list back to the row the user had scrolled to: while the user scrolls the shown
// list, the first uncovered row is remembered per content in the shell state (shared by the docked and the
// floating list); a fresh list of the same content waits for its rows, scrolls the remembered one to its
// top, and records again only once the user moved it by more than half a pixel. One tracker per showing
// of a list (the list's identity is its place's showing count). Main thread only.
class SidebarTopRow {
public:
    enum class Phase { waiting, snapped, recording };

    struct Geometry {
        double offset = 0; // how far the list is scrolled down from its resting top
        bool hasRows = false;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    SidebarTopRow(ShellSidebarPlace place, ShellState& state) : place_(place), state_(state) {}

    // The rows' frames, relative to the top of the area the toolbar band leaves uncovered.
    void framesChanged(SidebarRowFrames frames);
    // Answers the row to scroll to the top now, if any.
    std::optional<SidebarRowID> geometryChanged(Geometry geometry);
    Phase phase() const { return phase_; }

    static constexpr double tolerance = 0.5;

private:
    void record();

    ShellSidebarPlace place_;
    ShellState& state_;
    Phase phase_ = Phase::waiting;
    double snappedFrom_ = 0;
    std::optional<Geometry> geometry_;
    SidebarRowFrames frames_;
};

} // namespace tolmo
