#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoShell/ShellToolbar.h"
#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoShell/TitleBarLayout.h"

#include <QToolBar>
#include <map>

namespace tolmo {

class ChangeBridge;
class SearchPillHost;
class ToolbarButton;
class ViewSwitch;
class WindowCommands;

// The main window's fixed, icon-only toolbar: the sidebar toggle where the surface has a sidebar, the
// search pill centred on the window, the view switch while it fits, and the buttons of new message, get
// mail, side panel, theme and shortcuts. Each item is made once; the state of the moment decides which
// show, their titles, tooltips and whether they can be pressed.
class ShellToolbarView : public QToolBar {
public:
    // All outlive the toolbar; `syncChanges` may be null (no sync to follow).
    ShellToolbarView(WindowCommands& commands, const ShortcutRegistry& shortcuts, ChangeSignal* syncChanges,
                     QWidget* parent = nullptr);
    ~ShellToolbarView() override;

    // The kinds on show, in order.
    std::vector<ShellToolbarItem::Kind> shownKinds() const;
    ToolbarButton* button(ShellToolbarItem::Kind kind) const;
    SearchPillHost& search() const { return *search_; }
    ViewSwitch& viewSwitch() const { return *switch_; }
    TitleBarFit fit() const;
    const TitleBarGroups& groups() const { return groups_; }

    void refresh();

private:
    WindowCommands& commands_;
    const ShortcutRegistry& shortcuts_;
    ShortcutHints hints_;
    SearchPillHost* search_;
    ViewSwitch* switch_;
    TitleBarGroups groups_;
    std::map<ShellToolbarItem::Kind, QAction*> actions_;
    std::map<ShellToolbarItem::Kind, ToolbarButton*> buttons_;
    std::vector<ChangeBridge*> changes_;
};

} // namespace tolmo
