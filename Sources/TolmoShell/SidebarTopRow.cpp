/*
 * Runs a small state machine in which row frames and scroll geometry both lead to record, which
 * writes the top row just while recording.
 */
#include "TolmoShell/SidebarTopRow.h"

#include <cmath>

namespace tolmo {

void SidebarTopRow::framesChanged(SidebarRowFrames frames) {
    frames_ = std::move(frames);
    record();
}

std::optional<SidebarRowID> SidebarTopRow::geometryChanged(Geometry geometry) {
    if (geometry_ == geometry)
        return std::nullopt;
    geometry_ = geometry;
    std::optional<SidebarRowID> snap;
    switch (phase_) {
    case Phase::snapped:
        // After a snap at 120, an offset of 120.4 is still the snap and 121 starts recording, so
        // small settling does not overwrite the remembered row.
        if (std::abs(geometry.offset - snappedFrom_) > tolerance)
            phase_ = Phase::recording;
        break;
    case Phase::recording:
        break;
    case Phase::waiting:
        // Without rows there is nothing to scroll to, so the phase stays waiting for a later
        // geometry.
        if (!geometry.hasRows)
            break;
        snap = state_.sidebarTopRow(place_.content);
        if (snap) {
            phase_ = Phase::snapped;
            snappedFrom_ = geometry.offset;
        } else {
            phase_ = Phase::recording;
        }
        break;
    }
    record();
    return snap;
}

void SidebarTopRow::record() {
    // The place check stops a list that is no longer shown from overwriting the shown one's row.
    if (phase_ != Phase::recording || state_.shownSidebar() != place_ || !geometry_)
        return;
    // At the resting top the remembered row is cleared.
    if (geometry_->offset <= tolerance) {
        state_.keepSidebarTopRow(std::nullopt, place_.content);
        return;
    }
    if (auto top = frames_.topRow(geometry_->offset))
        state_.keepSidebarTopRow(*top, place_.content);
}

} // namespace tolmo
