#pragma once

// Places a window's shortcut target in its widget tree: an invisible child object of the window's root
// widget that holds the target weakly, so a closed composer's model is never kept alive by its window.

#include "TolmoCommon/Keyboard/ShortcutTarget.h"

#include <QObject>
#include <memory>

class QWidget;

namespace tolmo {

class ShortcutTargetAnchor : public QObject {
public:
    ShortcutTargetAnchor(std::weak_ptr<ShortcutTarget> target, QWidget* root);

    void setTarget(std::weak_ptr<ShortcutTarget> target) { target_ = std::move(target); }
    std::shared_ptr<ShortcutTarget> target() const { return target_.lock(); }

    // The target of the window: a breadth-first search from the window for an anchor whose target is
    // still alive, so the anchor nearest the window wins, and among equals the earlier child. Nothing when
    // no anchor holds a live target.
    static std::shared_ptr<ShortcutTarget> target(const QWidget* window);

private:
    std::weak_ptr<ShortcutTarget> target_;
};

} // namespace tolmo
