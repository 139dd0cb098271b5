/*
 * Finds a window's shortcut target by searching its object tree, so no separate register of
 * windows is needed.
 */
#include "TolmoCommon/Views/ShortcutTargetAnchor.h"

#include <QWidget>
#include <deque>

namespace tolmo {

// The root is the QObject parent and deletes the anchor with itself.
ShortcutTargetAnchor::ShortcutTargetAnchor(std::weak_ptr<ShortcutTarget> target, QWidget* root)
    : QObject(root), target_(std::move(target)) {}

std::shared_ptr<ShortcutTarget> ShortcutTargetAnchor::target(const QWidget* window) {
    if (!window)
        return nullptr;
    std::deque<const QObject*> queue{window};
    while (!queue.empty()) {
        const QObject* object = queue.front();
        queue.pop_front();
        // An anchor whose target has expired does not end the search; its children and the rest of
        // the queue still follow.
        if (auto* anchor = dynamic_cast<const ShortcutTargetAnchor*>(object))
            if (auto target = anchor->target())
                return target;
        for (const QObject* child : object->children())
            // Another window's tree (a dialog parented to this window) has its own target.
            if (!child->isWidgetType() || !static_cast<const QWidget*>(child)->isWindow())
                queue.push_back(child);
    }
    return nullptr;
}

} // namespace tolmo
