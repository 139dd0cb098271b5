#pragma once

// Gestures whose writes the server holds back: what the store shows meanwhile, then, once each write is
// through, what the server and the store hold.

#include "LoopWaiting.h"
#include "ScriptedMailServer.h"

#include <functional>
#include <string>
#include <vector>

namespace tolmo::testing {

struct HeldGesture {
    std::string name;
    ScriptedMailServer::Operation write; // held back until shownAtOnce has looked
    std::function<Task<void>()> start;
    std::function<void()> shownAtOnce;
    std::function<void()> doneOnServer;
};

inline void runHeldGestures(boost::asio::io_context& context, ScriptedMailServer& server,
                            const std::vector<HeldGesture>& gestures) {
    for (const auto& each : gestures) {
        SCOPED_TRACE(each.name);
        server.hang(each.write, ScriptedMailServer::When::beforeDoing);
        Task<void> task = each.start();
        runUntil(context, [&server] { return server.isHanging(); });
        each.shownAtOnce();
        server.release();
        settle(context, task.value());
        each.doneOnServer();
    }
}

// The task's end without its value, for gestures of several kinds in one table.
template <class T> Task<void> ending(const boost::asio::any_io_executor& executor, Task<T> task) {
    return Task<void>::start(executor, [task]() -> boost::asio::awaitable<void> { co_await task.value(); });
}

} // namespace tolmo::testing
