/*
 * Keeps the latest frame reported for a row and finds from these the row at the top of the visible
 * area.
 */
#include "TolmoCommon/Kit/SidebarRowID.h"

namespace tolmo {
namespace {

constexpr double tolerance = 0.5;

} // namespace

void SidebarRowFrames::merge(const SidebarRowFrames& next) {
    for (const auto& [row, frame] : next.frames_)
        report(row, frame);
}

std::optional<Rect> SidebarRowFrames::frame(const SidebarRowID& row) const {
    auto found = frames_.find(row);
    if (found == frames_.end())
        return std::nullopt;
    return found->second;
}

std::optional<SidebarRowID> SidebarRowFrames::topRow(double scrolledBy) const {
    if (!(scrolledBy > tolerance))
        return std::nullopt;
    std::optional<SidebarRowID> top;
    double topEdge = 0;
    for (const auto& [row, frame] : frames_) {
        // Written as a negation so that a NaN edge is skipped too; an edge at -0.5 still counts,
        // one at -0.6 does not.
        if (!(frame.y >= -tolerance))
            continue;
        if (!top || frame.y < topEdge) {
            top = row;
            topEdge = frame.y;
        }
    }
    return top;
}

} // namespace tolmo
