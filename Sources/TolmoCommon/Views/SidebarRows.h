#pragma once

// The sidebar row kit for widget lists: a row widget marked with its identity reports its frame in the
// visible area of the scroll area that holds it, and the scroll area scrolls back to a marked row.

#include "TolmoCommon/Kit/SidebarRowID.h"

#include <optional>

class QScrollArea;
class QWidget;

namespace tolmo::SidebarRows {

// Marks `row` (a widget inside a scroll area's content) with its identity; marking it again replaces it.
void mark(QWidget& row, SidebarRowID identity);
std::optional<SidebarRowID> identity(const QWidget& row);

// The frames of the marked rows, in the scroll area's visible area: scrolling moves every row's top. Rows
// are taken in the order of the widget tree, so of two rows with one identity the later counts.
SidebarRowFrames frames(const QScrollArea& area);

} // namespace tolmo::SidebarRows

namespace tolmo {

// A scroll area of marked rows as the list a SidebarRowID scrolls.
class ScrollAreaRows final : public SidebarScroller {
public:
    explicit ScrollAreaRows(QScrollArea& area) : area_(area) {}

    // A row no longer in the list leaves the scroll position as it is.
    void scrollTo(const SidebarRowID& row, RowAnchor anchor) override;

private:
    QScrollArea& area_;
};

} // namespace tolmo
