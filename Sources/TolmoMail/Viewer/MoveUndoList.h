#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoMail/Engine/Actions/MailActions.h"
#include "TolmoStore/AccountRecord.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolmo {

// One finished move that can be taken back at most once: shared by its entry in the undo list and the
// action of its toast, so whichever is used first spends it.
struct RecentMove {
    RecentMove(MailActions::Move move, AccountRecord account)
        : move(std::move(move)), account(std::move(account)) {}

    const MailActions::Move move;
    const AccountRecord account; // the one the move ran in
    bool isSpent = false;
};

// The mail viewer's own undo list: its finished moves (deletes and archives are moves), newest last, each
// registered with the move it takes back. It is not the window's general undo stack: undo() reaches the
// viewer's last move only, and the toast of a move takes that move's entry out when it undoes it.
// Lives on the main thread.
class MoveUndoList {
public:
    using Handler = std::function<void()>;

    // The handler runs once, when undo() reaches its entry; no redo is kept.
    void add(std::shared_ptr<RecentMove> target, std::string actionName, Handler handler);
    // Every entry of that move; the others keep their order.
    void removeAll(const std::shared_ptr<RecentMove>& target);

    bool canUndo() const { return !entries_.empty(); }
    // The name a menu shows after "Undo" for the newest entry ("Move"); empty when there is none.
    std::string actionName() const;
    // Takes the newest entry out, then runs its handler. Nothing when the list is empty.
    void undo();

    // Told whenever canUndo() or actionName() may read differently.
    ChangeSignal& changes() { return changes_; }

private:
    struct Entry {
        std::shared_ptr<RecentMove> target;
        std::string actionName;
        Handler handler;
    };

    std::vector<Entry> entries_;
    ChangeSignal changes_;
};

} // namespace tolmo
