#pragma once

#include "TolmoShell/ShellToolbar.h"

#include <QToolButton>

class QTimer;

namespace tolmo {

// One icon-only button of the main window's toolbar, 30 by 30, drawn by itself: its icon turns once a
// second while the item says so (Get Mail during a sync), it lies flat or raised as the item's look says,
// and it is disabled, its icon faint, while its command cannot run.
class ToolbarButton : public QToolButton {
public:
    static constexpr int side = 30;

    explicit ToolbarButton(ShellToolbarItem::Kind kind, QWidget* parent = nullptr);

    ShellToolbarItem::Kind kind() const { return kind_; }
    bool turning() const { return turning_; }
    // The item as it is now, its tooltip and whether the button is raised.
    void showItem(const ShellToolbarItem& item, const QString& tooltip, bool raised);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShellToolbarItem::Kind kind_;
    bool turning_ = false;
    QTimer* turn_;
};

} // namespace tolmo
