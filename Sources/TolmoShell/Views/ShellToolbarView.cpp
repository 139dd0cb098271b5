/*
 * Builds the toolbar's widgets once and then only updates them. A change of the commands, the
 * shell state or, where given, the sync comes in through a bridge and ends in refresh, which fits
 * the bar to the window's width, asks for the items due now and pushes their state into the
 * widgets. A button press runs its command and then refreshes as well.
 */
#include "TolmoShell/Views/ShellToolbarView.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/SearchPill.h"
#include "TolmoShell/Views/ToolbarButton.h"
#include "TolmoShell/Views/ViewSwitch.h"
#include "TolmoShell/WindowCommands.h"

#include <algorithm>

namespace tolmo {

using Kind = ShellToolbarItem::Kind;

// The order of the members counts here: the pill and the switch both take hints_, and groups_
// measures the finished switch, so each must be built before the next.
ShellToolbarView::ShellToolbarView(WindowCommands& commands, const ShortcutRegistry& shortcuts,
                                   ChangeSignal* syncChanges, QWidget* parent)
    : QToolBar(parent), commands_(commands), shortcuts_(shortcuts), hints_(shortcuts, commands),
      search_(new SearchPillHost(new SearchPill(commands, hints_))),
      switch_(new ViewSwitch(commands, hints_)),
      groups_(TitleBarGroups::toolbar(switch_->sizeHint().width())) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // This action would otherwise let the main window's own menu of toolbars hide the bar.
    toggleViewAction()->setVisible(false);
    setContentsMargins(6, 4, 6, 4);
    for (Kind kind : ShellToolbarItem::allKinds) {
        QWidget* widget = nullptr;
        if (kind == Kind::search) {
            widget = search_;
        } else if (kind == Kind::viewSwitch) {
            widget = switch_;
        } else {
            auto* button = new ToolbarButton(kind);
            connect(button, &QToolButton::clicked, this, [this, kind] {
                (void)ShellToolbar::press(kind, commands_, shortcuts_);
                refresh();
            });
            buttons_[kind] = button;
            widget = button;
        }
        // Qt shows or hides a widget in a toolbar through the action returned here, not through
        // the widget itself, so the action is what gets kept.
        actions_[kind] = addWidget(widget);
    }
    changes_.push_back(new ChangeBridge(commands.changes(), this));
    changes_.push_back(new ChangeBridge(commands.shell().changes(), this));
    if (syncChanges)
        changes_.push_back(new ChangeBridge(*syncChanges, this));
    for (auto* bridge : changes_)
        connect(bridge, &ChangeBridge::changed, this, &ShellToolbarView::refresh);
    refresh();
}

ShellToolbarView::~ShellToolbarView() = default;

TitleBarFit ShellToolbarView::fit() const {
    return TitleBarLayout::fit(commands_.shell().windowWidth(), groups_);
}

void ShellToolbarView::refresh() {
    const TitleBarFit fit = this->fit();
    search_->setFieldWidth(fit.pillWidth);
    const auto items = ShellToolbar::items(commands_, fit, false);
    for (Kind kind : ShellToolbarItem::allKinds) {
        // A kind missing from the items is hidden, and its button keeps its former look until the
        // kind returns.
        const auto item =
            std::find_if(items.begin(), items.end(), [kind](const auto& i) { return i.kind == kind; });
        actions_[kind]->setVisible(item != items.end());
        if (auto found = buttons_.find(kind); found != buttons_.end() && item != items.end())
            found->second->showItem(*item,
                                    QString::fromStdString(ShellToolbar::tooltip(kind, commands_, hints_)),
                                    ShellToolbar::raised(kind, commands_));
    }
    search_->pill().refresh();
    search_->placePill();
}

// Asks the actions, so the answer does not depend on the window being on screen.
std::vector<Kind> ShellToolbarView::shownKinds() const {
    std::vector<Kind> shown;
    for (Kind kind : ShellToolbarItem::allKinds)
        if (actions_.at(kind)->isVisible())
            shown.push_back(kind);
    return shown;
}

// Null for the search and view switch kinds, which have widgets of their own.
ToolbarButton* ShellToolbarView::button(Kind kind) const {
    const auto found = buttons_.find(kind);
    return found == buttons_.end() ? nullptr : found->second;
}

} // namespace tolmo
