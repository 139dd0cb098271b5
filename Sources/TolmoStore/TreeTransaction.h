#pragma once

#include "TolmoStore/Database/DatabasePool.h"
#include "TolmoStore/MailTree.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeChanges.h"

#include <memory>
#include <type_traits>

namespace tolmo {

// Runs `work(Connection&, const MailTree&)` as one write transaction of the store: the tree it is given
// flushes the directories it changed once each before the commit and removes the names it replaced after it.
template <typename F> auto writeWithTree(const MailDatabase& database, const MailTree& tree, F work) {
    return database.writer().write([work = std::move(work), tree](Connection& db) mutable {
        auto changes = std::make_shared<TreeChanges>(tree.calls(), tree.unflushed());
        db.afterRollback([changes] { changes->rollBack(); });
        const MailTree within = tree.within(*changes);
        const auto beforeCommit = [&] {
            changes->flush();
            db.afterCommit([changes] { changes->finish(); });
        };
        if constexpr (std::is_void_v<std::invoke_result_t<F&, Connection&, const MailTree&>>) {
            work(db, within);
            beforeCommit();
        } else {
            auto result = work(db, within);
            beforeCommit();
            return result;
        }
    });
}

} // namespace tolmo
