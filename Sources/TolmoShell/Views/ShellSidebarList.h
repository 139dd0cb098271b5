#pragma once

#include "TolmoCommon/Views/SidebarRows.h"
#include "TolmoShell/ShellSurface.h"
#include "TolmoShell/SidebarTopRow.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QAbstractItemView;

namespace tolmo {

class ChangeBridge;
class ShellColumnFactory;
class ShellState;

// A sidebar view as the factory makes it, with the rows the top-row memory follows (none: not followed).
struct SidebarListView {
    QWidget* widget = nullptr;
    QAbstractItemView* rows = nullptr;
    ItemViewRows::Identify identify;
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

private:
    void showingsChanged();
    void build();
    void follow();

    ShellSidebarPlace place_;
    ShellState& state_;
    const ShellColumnFactory& factory_;
    SidebarListView view_;
    std::unique_ptr<ItemViewRows> rows_;
    std::unique_ptr<SidebarTopRow> tracker_;
    int builtFor_ = -1;
    ChangeBridge* changes_;
};

} // namespace tolmo
