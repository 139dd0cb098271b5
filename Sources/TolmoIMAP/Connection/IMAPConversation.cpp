/*
 * Keeps the state of one conversation under mutex_: who holds the turn, which messages are unsent,
 * what the server still owes and how the connection ended. A command takes a turn with
 * beginCommand, queues messages with send, reads its answers from the turn's stream or completion,
 * and hands the turn on with endCommand. On the other side wrote reports finished writes, deliver
 * feeds in responses and end fails whoever waits. Promises are picked out under the lock and
 * settled after its release, so a resumed caller can take it again.
 */
#include "TolmoIMAP/Connection/IMAPConversation.h"

#include "TolmoPlatform/Cancellation.h"

#include <algorithm>

namespace tolmo::imap {

IMAPConversation::IMAPConversation(TransportTimeout& timeout, Opening opening)
    : IMAPConversation(timeout, opening, AsyncStream<Write>::make()) {}

IMAPConversation::IMAPConversation(TransportTimeout& timeout, Opening opening, WriteQueue queue)
    : timeout_(timeout), writes_(std::move(queue.first)), queue_(std::move(queue.second)),
      greeting_(opening == Opening::expectsGreeting ? Greeting(Expected{}) : Greeting(NotExpected{})) {}

// Tells whether the time-out should run; the caller holds mutex_. A pipelined turn counts
// unanswered commands, another turn owes until its tagged response, and an accepted IDLE owes
// nothing until it is left.
bool IMAPConversation::isOwed() const {
    if (!running_ || running_->idle == IdlePhase::standing)
        return false;
    return running_->owed ? *running_->owed > 0 : !running_->tagged;
}

void IMAPConversation::armIfOwed() {
    if (isOwed())
        timeout_.start();
}

boost::asio::awaitable<IMAPConversation::Turn> IMAPConversation::beginCommand() {
    // A caller cancelled already takes no turn, not even a free one.
    co_await checkCancellation();
    std::optional<Promise<void>> wait;
    std::int64_t number;
    {
        std::lock_guard lock(mutex_);
        number = ++nextNumber_;
        if (ending_)
            throw *ending_;
        if (isTaken_) {
            waiters_.push_back({number, Promise<void>()});
            wait = waiters_.back().wake;
        } else {
            isTaken_ = true;
        }
    }
    if (wait) {
        bool cancelled = false;
        try {
            co_await wait->value();
        } catch (const CancellationError&) {
            cancelled = true;
        }
        if (cancelled) {
            std::lock_guard lock(mutex_);
            auto found = std::find_if(waiters_.begin(), waiters_.end(),
                                      [number](const TurnWaiter& waiter) { return waiter.number == number; });
            // A caller that was handed the turn in the meantime keeps it and goes on.
            if (found != waiters_.end()) {
                waiters_.erase(found);
                throw CancellationError{};
            }
        }
    }
    auto [responses, producer] = AsyncStream<Response>::make();
    std::lock_guard lock(mutex_);
    // The connection may have ended between the hand-over and here. Throwing leaves isTaken_ set,
    // which strands no one, as later callers fail on ending_ above.
    if (ending_)
        throw *ending_;
    std::string tag = "A" + std::to_string(nextTag_++);
    running_ = Running{tag,          producer,     std::nullopt, IdlePhase::notStanding,
                       std::nullopt, std::nullopt, std::nullopt};
    co_return Turn{std::move(tag), std::move(responses)};
}

// Hands the turn straight to the oldest waiter. isTaken_ stays true across the hand-over, so a
// newcomer cannot slip in: with 5 and 7 waiting, 5 goes next and a caller numbered 8 queues behind
// 7.
void IMAPConversation::endCommand() {
    std::optional<Promise<void>> next;
    {
        std::lock_guard lock(mutex_);
        running_.reset();
        if (!waiters_.empty()) {
            next = waiters_.front().wake;
            waiters_.pop_front();
        } else {
            isTaken_ = false;
        }
    }
    if (next)
        next->resolve();
}

// Turns the running turn into a counted one. Call it before the first command is sent, since send
// counts only once owed holds a number; a second call keeps the count.
void IMAPConversation::pipeline() {
    std::lock_guard lock(mutex_);
    if (running_ && !running_->owed)
        running_->owed = 0;
}

// Draws from the same counter as beginCommand, so tags do not repeat within a conversation: after
// a turn given A4 comes A5 here, then A6.
std::string IMAPConversation::pipelinedTag() {
    std::lock_guard lock(mutex_);
    return "A" + std::to_string(nextTag_++);
}

boost::asio::awaitable<void> IMAPConversation::send(ClientMessage message) {
    Promise<void> written;
    {
        std::lock_guard lock(mutex_);
        if (ending_)
            throw *ending_;
        // Counted before armIfOwed below, so the first pipelined command already makes the turn
        // owed (0 becomes 1) and starts the time-out.
        if (running_ && running_->owed && std::holds_alternative<TaggedCommand>(message))
            ++*running_->owed;
        auto number = ++nextNumber_;
        // Registering and queueing under one lock keeps the queue in number order and lets wrote
        // find the promise however soon the write is done.
        unsent_.emplace(number, written);
        queue_.yield(Write{number, std::move(message)});
        armIfOwed();
    }
    co_await written.value();
}

// Wakes the sender of a written message. A number no longer in unsent_ is passed over, as when end
// has failed its sender already.
void IMAPConversation::wrote(std::int64_t number) {
    std::optional<Promise<void>> sender;
    {
        std::lock_guard lock(mutex_);
        armIfOwed();
        if (auto found = unsent_.find(number); found != unsent_.end()) {
            sender = found->second;
            unsent_.erase(found);
        }
    }
    if (sender)
        sender->resolve();
}

boost::asio::awaitable<Response> IMAPConversation::greeting() {
    Promise<Response> arrival;
    {
        std::lock_guard lock(mutex_);
        if (auto* arrived = std::get_if<Response>(&greeting_))
            co_return *arrived;
        if (ending_)
            throw *ending_;
        greeting_ = Expected{arrival};
    }
    co_return co_await arrival.value();
}

boost::asio::awaitable<void> IMAPConversation::idleConfirmation() {
    Promise<void> confirmed;
    {
        std::lock_guard lock(mutex_);
        if (ending_)
            throw *ending_;
        if (!running_)
            throw IMAPConnectionFailure::closed();
        if (running_->tagged)
            throw IMAPSessionError::commandFailed(statusText(*running_->tagged));
        if (running_->idle != IdlePhase::notStanding)
            co_return;
        running_->confirmation = confirmed;
    }
    co_await confirmed.value();
}

// Makes the turn owed again, as DONE still has to be answered. It belongs before the send of DONE,
// so that armIfOwed there starts the time-out.
void IMAPConversation::markIdleLeft() {
    std::lock_guard lock(mutex_);
    if (running_)
        running_->idle = IdlePhase::left;
}

boost::asio::awaitable<TaggedResponse> IMAPConversation::completion() {
    Promise<TaggedResponse> answered;
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            if (ending_)
                throw *ending_;
            throw IMAPConnectionFailure::closed();
        }
        // Checked before ending_, so an answer that came just before the connection was lost still
        // counts.
        if (running_->tagged)
            co_return *running_->tagged;
        if (ending_)
            throw *ending_;
        running_->completion = answered;
    }
    co_return co_await answered.value();
}

// Routes one response by the state it meets. The choice is made under the lock but the yield comes
// after it, so the order in the stream rests on one caller delivering at a time.
void IMAPConversation::deliver(Response response) {
    std::optional<Promise<Response>> greetingWaiter;
    std::optional<AsyncStream<Response>::Continuation> stream;
    std::optional<Promise<void>> confirmation;
    std::optional<Promise<TaggedResponse>> completion;
    std::optional<TaggedResponse> tagged;
    bool isGreeting = false;
    {
        std::lock_guard lock(mutex_);
        if (auto* expected = std::get_if<Expected>(&greeting_)) {
            greetingWaiter = std::move(expected->waiter);
            greeting_ = response;
            timeout_.stop();
            isGreeting = true;
        } else if (!running_ || running_->tagged) {
            return; // unsolicited, or after the command's answer: dropped
        } else if (std::holds_alternative<IdleStarted>(response)) {
            running_->idle = IdlePhase::standing;
            confirmation = std::exchange(running_->confirmation, std::nullopt);
            timeout_.stop();
            stream = running_->responses;
        } else if (running_->owed && std::holds_alternative<TaggedResponse>(response)) {
            // Whatever its tag: each answers the oldest command of the turn still unanswered.
            if (*running_->owed > 0)
                --*running_->owed;
            // With 3 commands unanswered, one answer leaves 2 and the time-out runs on; the answer
            // that brings the count to 0 stops it. tagged stays empty, so the stream is not
            // finished here and the reader has to count answers.
            if (!isOwed())
                timeout_.stop();
            stream = running_->responses;
        } else if (auto* answer = std::get_if<TaggedResponse>(&response)) {
            // Whatever its tag: any tagged response completes the command that runs.
            running_->tagged = *answer;
            tagged = *answer;
            completion = std::exchange(running_->completion, std::nullopt);
            confirmation = std::exchange(running_->confirmation, std::nullopt);
            timeout_.stop();
            stream = running_->responses;
        } else {
            armIfOwed();
            stream = running_->responses;
        }
    }
    if (isGreeting) {
        if (greetingWaiter)
            greetingWaiter->resolve(std::move(response));
        return;
    }
    stream->yield(std::move(response));
    if (tagged) {
        stream->finish();
        if (completion)
            completion->resolve(*tagged);
        // IDLE answered without being accepted: refused.
        if (confirmation)
            confirmation->fail(std::make_exception_ptr(IMAPSessionError::commandFailed(statusText(*tagged))));
    } else if (confirmation) {
        confirmation->resolve();
    }
}

void IMAPConversation::end(IMAPConnectionFailure failure) {
    std::optional<Promise<Response>> greetingWaiter;
    std::optional<Running> running;
    std::deque<TurnWaiter> waiters;
    std::map<std::int64_t, Promise<void>> unsent;
    {
        std::lock_guard lock(mutex_);
        if (ending_)
            return;
        ending_ = failure;
        if (auto* expected = std::get_if<Expected>(&greeting_)) {
            greetingWaiter = std::move(expected->waiter);
            greeting_ = NotExpected{};
        }
        if (running_) {
            // running_ stays in place for completion, which may still find an answer there. Its
            // promises are cleared because the copy settles them below, and a late deliver must
            // not settle them again.
            running = running_;
            running_->completion.reset();
            running_->confirmation.reset();
        }
        waiters.swap(waiters_);
        unsent.swap(unsent_);
    }
    timeout_.stop();
    queue_.finish();
    auto error = std::make_exception_ptr(failure);
    if (greetingWaiter)
        greetingWaiter->fail(error);
    if (running) {
        running->responses.finish(error);
        if (running->completion)
            running->completion->fail(error);
        if (running->confirmation)
            running->confirmation->fail(error);
    }
    for (auto& waiter : waiters)
        waiter.wake.fail(error);
    for (auto& [number, sender] : unsent)
        sender.fail(error);
}

std::optional<IMAPConnectionFailure> IMAPConversation::failure() const {
    std::lock_guard lock(mutex_);
    return ending_;
}

} // namespace tolmo::imap
