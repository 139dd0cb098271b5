#pragma once

#include "TolmoCommon/Views/SidebarRows.h"
#include "TolmoShell/ShellSurface.h"
#include "TolmoShell/SidebarTopRow.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractScrollArea;

namespace tolmo {

class ChangeBridge;
class ShellColumnFactory;
class ShellState;

// A sidebar view as the factory makes it, with what the top-row memory follows: the area that scrolls,
// the list its rows scroll (ItemViewRows, ScrollAreaRows) and their frames in its visible area. Without
// an area nothing is followed.
struct SidebarListView {
    QWidget* widget = nullptr;
    QAbstractScrollArea* area = nullptr;
    std::shared_ptr<SidebarScroller> rows;
    std::function<SidebarRowFrames()> frames;
    // Whether the list has laid out any row.
    std::function<bool()> hasRows;
};

// One sidebar place's list, docked or floating. Each new showing of the place builds a fresh list, which
// scrolls back to the row the user had at the top of that content's list (shared by the docked and the
// floating one) and from then on remembers where the user scrolls it.
class ShellSidebarList : public QWidget {
public:
    // Both outlive the list.
    ShellSidebarList(ShellSidebarPlace place, ShellState& state, const ShellColumnFactory& factory,
                     QWidget* parent = nullptr);
    ~ShellSidebarList() override;

    const ShellSidebarPlace& place() const { return place_; }
    QWidget* view() const { return view_.widget; }
    // How many showings of the place the current list was built for.
    int builtFor() const { return builtFor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showingsChanged();
    void build();
    void follow();

    ShellSidebarPlace place_;
    ShellState& state_;
    const ShellColumnFactory& factory_;
    SidebarListView view_;
    QPointer<QWidget> viewport_; // of the list's area, whose first real layout starts the following
    std::unique_ptr<SidebarTopRow> tracker_;
    int builtFor_ = -1;
    ChangeBridge* changes_;
};

} // namespace tolmo
