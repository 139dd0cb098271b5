/*
 * Parks each asking coroutine in a queue until its answer comes: ask stores the caller's
 * completion handler beside the question, and answer removes the head entry and resumes its
 * caller. Both notify changes_ when the head changes, after the queue is updated, so an observer
 * can read question() at once.
 */
#include "TolmoCommon/Confirmations.h"

#include "TolmoPlatform/HandOver.h"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>

namespace tolmo {
namespace asio = boost::asio;

asio::awaitable<ConfirmationOutcome> Confirmations::ask(ConfirmationRequest request) {
    // Numbers start at 1, so a default Question, with id 0, matches no queued one.
    int id = ++nextNumber_;
    // The handler's cancellation slot is left unconnected on purpose: a question waits for its answer.
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>, void(ConfirmationOutcome)>(
        [this, id, &request](auto handler) {
            using Handler = asio::any_completion_handler<void(ConfirmationOutcome)>;
            // Counted as outstanding work, so the caller's event loop does not run dry while it waits.
            auto work = asio::prefer(asio::get_associated_executor(handler),
                                     asio::execution::outstanding_work.tracked);
            // std::function needs a copyable closure and the handler can only be moved, hence the
            // shared pointer.
            auto held = std::make_shared<Handler>(std::move(handler));
            waiting_.push_back({Question{id, std::move(request)}, [work, held](ConfirmationOutcome outcome) {
                                    detail::handOver(work, std::move(*held), std::move(outcome));
                                }});
            // A question queued behind another leaves the head as it was, so nobody is notified.
            if (waiting_.size() == 1)
                changes_.notify();
        },
        asio::use_awaitable);
}

std::optional<Confirmations::Question> Confirmations::question() const {
    if (waiting_.empty())
        return std::nullopt;
    return waiting_.front().question;
}

void Confirmations::answer(int id, ConfirmationAnswer answer, bool stopsAsking) {
    if (waiting_.empty() || waiting_.front().question.id != id)
        return;
    // Taken out before the notification, so observers already see the next question or none.
    Waiting head = std::move(waiting_.front());
    waiting_.pop_front();
    changes_.notify();
    // Stays absent when no check box was offered, whatever stopsAsking says.
    std::optional<bool> stops;
    if (head.question.request.stopAskingLabel)
        stops = stopsAsking;
    head.resume(ConfirmationOutcome{answer, stops});
}

} // namespace tolmo
