/*
 * Runs one folder watch as a single task that opens a channel, examines, repeats IDLE periods and
 * reports, with every way out leading through the same closing steps. A stop needs two signals:
 * the flag under the mutex keeps the loop from starting another period and marks the end as
 * wanted, while the promise breaks the period in progress. The task handle is guarded by the same
 * mutex and is copied out before it is awaited.
 */
#include "TolmoIMAP/Server/IMAPIdleSession.h"

#include "TolmoCommon/Log.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoShared/Error.h"
#include "TolmoTransport/BoundedWait.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

const Log logger{"IMAPIdleSession"};

// Throws the error again to learn its type, so it must not be null; run() calls this only with a
// failure in hand.
std::string typeNameOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& known) {
        return known.typeName();
    } catch (...) {
        return "Error";
    }
}

std::string descriptionOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& known) {
        return known.userMessage();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "an unknown failure";
    }
}

} // namespace

std::shared_ptr<IMAPIdleSession> IMAPIdleSession::make(std::string path, Open open,
                                                       std::shared_ptr<Clock> clock, Report report,
                                                       asio::any_io_executor executor) {
    // The constructor is private, so make_shared cannot reach it. The session must be owned by a
    // shared_ptr, as start() calls shared_from_this.
    return std::shared_ptr<IMAPIdleSession>(new IMAPIdleSession(
        std::move(path), std::move(open), std::move(clock), std::move(report), std::move(executor)));
}

IMAPIdleSession::IMAPIdleSession(std::string path, Open open, std::shared_ptr<Clock> clock, Report report,
                                 asio::any_io_executor executor)
    : path_(std::move(path)), open_(std::move(open)), clock_(std::move(clock)), report_(std::move(report)),
      executor_(std::move(executor)) {}

void IMAPIdleSession::start() {
    std::lock_guard lock(mutex_);
    if (loop_ || isStopping_)
        return;
    // The task holds the session itself, so it lives until run() returns even if its owner lets go
    // earlier.
    loop_ = Task<void>::start(
        executor_, [self = shared_from_this()]() -> asio::awaitable<void> { co_await self->run(); });
}

bool IMAPIdleSession::isStopping() const {
    std::lock_guard lock(mutex_);
    return isStopping_;
}

// Returns alike for renewal and stop; the loop tells them apart by asking isStopping() afterwards.
// The 28 minutes keep within the 29 after which RFC 2177 wants IDLE renewed, and are only an upper
// bound, since the channel ends a silent period much sooner.
asio::awaitable<void> IMAPIdleSession::renewalOrStop() {
    auto executor = co_await asio::this_coro::executor;
    auto stopAsked = stopAsked_;
    auto clock = clock_;
    auto [order, sleepError, stopError] = co_await asio::experimental::make_parallel_group(
                                              asio::co_spawn(executor, clock->sleep(renewal), asio::deferred),
                                              asio::co_spawn(executor, stopAsked.value(), asio::deferred))
                                              .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    // The loser was cancelled by the group, so its error says nothing and is dropped.
    auto first = order[0] == 0 ? sleepError : stopError;
    if (first)
        std::rethrow_exception(first);
}

asio::awaitable<void> IMAPIdleSession::run() {
    std::unique_ptr<IdleChannel> channel;
    std::exception_ptr failure;
    bool idling = false;
    try {
        channel = co_await open_();
        co_await channel->examine(path_);
        logger.info({"watching ", logPrivate(path_), " over IDLE"});
        IdleReport watching{IdleReport::Watching{}};
        // The loop waits for the receiver, and a report that throws ends the watch like any other
        // failed step.
        co_await report_(watching);
        idling = true;
        while (!isStopping()) {
            auto end = co_await channel->idle([this]() { return renewalOrStop(); });
            // A change that arrives together with a stop is not reported.
            if (end == IdleEnd::moved && !isStopping()) {
                IdleReport moved{IdleReport::Moved{}};
                co_await report_(moved);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    IdleReport::Ended ended;
    // Once a stop was asked for, whatever error the loop ran into counts as a wanted end and the
    // report carries none.
    if (!failure || isCancellation(failure) || isStopping()) {
        if (idling)
            logger.info({"let ", logPrivate(path_), " go; it is no longer watched"});
    } else {
        logger.notice({"IDLE over ", logPrivate(path_), " ended: ", logPublic(typeNameOf(failure)), " ",
                       logPrivate(descriptionOf(failure))});
        ended.error = failure;
    }
    // Null when opening failed. The result of the bounded wait is not looked at: a slow goodbye
    // does not change what is reported.
    if (channel) {
        IdleChannel* open = channel.get();
        co_await BoundedWait::run(goodbyeBound, *clock_, [open]() { return open->close(); });
    }
    // Sent after the channel's goodbye, so the receiver hears of the end when the closing is
    // behind it.
    IdleReport report{ended};
    co_await report_(report);
}

// Not to be awaited from inside the report callback: the loop waits for that callback, so neither
// would move until the bound runs out.
asio::awaitable<bool> IMAPIdleSession::stop() {
    std::optional<Task<void>> loop;
    {
        std::lock_guard lock(mutex_);
        // Set before the promise is resolved; the other way round, the woken loop could still read
        // false and begin one more period.
        isStopping_ = true;
        loop = loop_;
    }
    stopAsked_.resolve();
    if (!loop)
        co_return true;
    // Named and awaited outside the condition: g++ 12 mishandles both shapes in a coroutine.
    auto ending = [loop]() { return loop->value(); };
    // These five seconds cover leaving IDLE, the channel's goodbye and the last report together:
    // if DONE takes 2, only 3 remain for the rest.
    bool ended = co_await BoundedWait::run(goodbyeBound, *clock_, std::move(ending));
    if (ended)
        co_return true;
    loop->cancel();
    // Waits for the real end, so the loop no longer runs once this returns. The error expected
    // here is the cancellation just asked for.
    try {
        co_await loop->value();
    } catch (...) {
    }
    logger.notice({"IDLE over ", logPrivate(path_), " did not stop in time; the socket was dropped"});
    co_return false;
}

} // namespace tolmo::imap
