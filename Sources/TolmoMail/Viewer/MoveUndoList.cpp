/*
 * Keeps the finished moves in a vector used as a stack, telling listeners after each change to it.
 */
#include "TolmoMail/Viewer/MoveUndoList.h"

#include <algorithm>

namespace tolmo {

void MoveUndoList::add(std::shared_ptr<RecentMove> target, std::string actionName, Handler handler) {
    entries_.push_back({std::move(target), std::move(actionName), std::move(handler)});
    changes_.notify();
}

void MoveUndoList::removeAll(const std::shared_ptr<RecentMove>& target) {
    const auto removed =
        std::erase_if(entries_, [&target](const Entry& entry) { return entry.target == target; });
    if (removed > 0)
        changes_.notify();
}

std::string MoveUndoList::actionName() const {
    return entries_.empty() ? std::string() : entries_.back().actionName;
}

void MoveUndoList::undo() {
    if (entries_.empty())
        return;
    // The entry leaves the list before its handler runs, so a handler may call add() or
    // removeAll() without disturbing the function being run.
    Entry newest = std::move(entries_.back());
    entries_.pop_back();
    changes_.notify();
    newest.handler();
}

} // namespace tolmo
