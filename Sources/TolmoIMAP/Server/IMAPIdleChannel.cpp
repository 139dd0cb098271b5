/*
 * Watches the selected folder by racing three tasks inside one IDLE command: a reader of
 * responses, the caller's wake and a silence timer. The first to finish ends the period, and its
 * result or error decides how. Reader and timer share one time stamp, which the reader moves and
 * the timer follows. IDLE names no folder, so examine has to succeed before idle is called.
 */
#include "TolmoIMAP/Server/IMAPIdleChannel.h"

#include "TolmoIMAP/Connection/IMAPSession.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

asio::awaitable<IdleEnd> firstChange(AsyncStream<Response>& responses, Clock& clock,
                                     Clock::TimePoint& lastHeard) {
    for (;;) {
        auto response = co_await responses.next();
        if (!response)
            throw IMAPConnectionFailure::closed();
        // Moved for any response, not just a change, so a server's keep-alive line also postpones
        // the end by silence.
        lastHeard = clock.now();
        // A tagged response here means the IDLE command itself is over, so no change can follow
        // it.
        if (const auto* tagged = std::get_if<TaggedResponse>(&*response))
            throw IMAPSessionError::commandFailed(statusText(*tagged));
        if (IMAPIdleChannel::isChange(*response))
            co_return IdleEnd::moved;
    }
}

// Returns once nothing has been heard for `linkCheck` since `lastHeard`, which the reader moves.
asio::awaitable<void> silence(Clock& clock, const Clock::TimePoint& lastHeard) {
    for (;;) {
        // Worked out anew after each sleep: heard at 0, due at 50; a response at 30 makes the
        // timer, waking at 50, sleep 30 more until 80.
        auto due = lastHeard + IMAPIdleChannel::linkCheck;
        auto now = clock.now();
        if (now >= due)
            co_return;
        co_await clock.sleep(due - now);
    }
}

} // namespace

// VANISHED (EARLIER) lists messages expunged in the past, so it is no news. The start of a FETCH
// is enough; what it carries is not looked at.
bool IMAPIdleChannel::isChange(const Response& response) {
    if (const auto* vanished = std::get_if<VanishedResponse>(&response))
        return !vanished->earlier;
    return std::holds_alternative<FetchStart>(response) || std::holds_alternative<ExistsResponse>(response) ||
           std::holds_alternative<ExpungeResponse>(response);
}

asio::awaitable<void> IMAPIdleChannel::examine(std::string path) {
    // Cleared first, because a failed EXAMINE leaves no folder selected; the path is recorded only
    // once the command has succeeded.
    held_->setSelected(std::nullopt);
    Command examine = SelectCommand{SelectCommand::Mode::examine, bytesOf(path), false};
    co_await IMAPSession::run(held_->connection(), std::move(examine));
    held_->setSelected(std::move(path));
}

asio::awaitable<IdleEnd> IMAPIdleChannel::idle(std::function<asio::awaitable<void>()> wake) {
    // Stays woken when the wake or the silence ends the period without an error.
    IdleEnd end = IdleEnd::woken;
    bool changedWhileLeaving = false;
    Clock& clock = *held_->clock();
    Clock::TimePoint lastHeard = clock.now();
    co_await held_->connection().idle(
        [&](AsyncStream<Response>& responses) -> asio::awaitable<void> {
            auto executor = co_await asio::this_coro::executor;
            // The first to finish cancels the other two, but the group completes only when all
            // three have ended, so their references to the clock and the time stamp stay valid.
            auto [order, readError, readEnd, wakeError, silenceError] =
                co_await asio::experimental::make_parallel_group(
                    asio::co_spawn(executor, firstChange(responses, clock, lastHeard), asio::deferred),
                    asio::co_spawn(executor, wake(), asio::deferred),
                    asio::co_spawn(executor, silence(clock, lastHeard), asio::deferred))
                    .async_wait(asio::experimental::wait_for_one(), asio::deferred);
            // A change the reader saw even as the waker won still counts.
            if (!readError) {
                end = readEnd;
                co_return;
            }
            // Only the first finisher's error counts. A later one is normally just the
            // cancellation by the group and must not turn a wake into a failure.
            if (order[0] == 0)
                std::rethrow_exception(readError);
            if (order[0] == 1 && wakeError)
                std::rethrow_exception(wakeError);
            if (order[0] == 2 && silenceError)
                std::rethrow_exception(silenceError);
        },
        [&changedWhileLeaving](const Response& response) {
            changedWhileLeaving = changedWhileLeaving || isChange(response);
        });
    if (changedWhileLeaving)
        end = IdleEnd::moved;
    co_return end;
}

asio::awaitable<void> IMAPIdleChannel::close() {
    co_await held_->close(ConnectionCloseReason::goodbye);
}

} // namespace tolmo::imap
