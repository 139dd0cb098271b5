#pragma once

#include "TolmoShell/ShellSurface.h"

#include <QWidget>

namespace tolmo {

class FloatingDismissal;
class ShellColumnFactory;
class ShellSidebarList;
class ShellState;

// The sidebar floating over the left of the window's content when it may not dock: the sidebar's list
// (the same wrapper the docked one uses, so it keeps its top row) in a raised rounded frame, 260
// pixels wide, 8 pixels in from the leading, top and bottom edges. While it shows, the dismissal watches
// clicks outside it.
class FloatingSidebarPanel : public QWidget {
public:
    static constexpr int panelWidth = 260;
    static constexpr int margin = 8;

    // All outlive the panel; `parent` is the window's root view.
    FloatingSidebarPanel(ShellSidebarContent content, ShellState& state, const ShellColumnFactory& factory,
                         FloatingDismissal& dismissal, double toolbarBand, QWidget* parent);
    ~FloatingSidebarPanel() override;

    ShellSidebarList& list() const { return *list_; }
    // Above the first row, below the toolbar band; never negative.
    int topInset() const { return topInset_; }

    // Along the parent's leading edge, its full height less the margins.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reportFrame();

    FloatingDismissal& dismissal_;
    ShellSidebarList* list_;
    int topInset_;
};

} // namespace tolmo
