#pragma once

// The protocol bookkeeping of one IMAP connection, between its runner (a reader that delivers every
// response, a writer that puts client messages on the wire) and the tasks that run commands. It grants
// the connection to one command at a time in the order asked and tags each ("A1", "A2", ...); routes the
// greeting, then every response to the command that holds the turn until its tagged response; tells each
// sender when its message went out; arms the connection's time-out exactly while an answer is owed; and
// when the connection ends keeps the first failure and fails every waiter with it.
//
// One mutex guards the state; it is never held across a suspension, no waiter is resumed under it, and
// the time-out's lock may be taken inside it (never the other way round).

#include "TolmoIMAP/Command.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoIMAP/Response.h"
#include "TolmoPlatform/AsyncStream.h"
#include "TolmoPlatform/Promise.h"
#include "TolmoTransport/TransportTimeout.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace tolmo::imap {

class IMAPConversation {
public:
    enum class Opening {
        expectsGreeting, // TLS from the first byte: the greeting is still to come
        afterStartTLS,   // the STARTTLS negotiation already read the greeting; none will come
    };

    struct Write {
        std::int64_t number = 0;
        ClientMessage message;
    };

    struct Turn {
        std::string tag;
        AsyncStream<Response> responses; // every response routed to the command, ending after its tagged one
    };

    // The time-out must outlive the conversation; the conversation only starts and stops it.
    IMAPConversation(TransportTimeout& timeout, Opening opening);

    // Read by the runner's writer only, to its end.
    AsyncStream<Write>& writes() { return writes_; }

    // Waits for the turn (first come first served) and gives the command its tag. Fails with the recorded
    // failure once the conversation has ended, and with CancellationError when the caller is cancelled
    // while it waits (the queue keeps its order).
    boost::asio::awaitable<Turn> beginCommand();
    // Always after a successful beginCommand, whatever became of the command.
    void endCommand();

    // Pipelining, the one place it is allowed: the turn, before anything of it is written, becomes one of
    // several tagged commands that need no continuation, each written before the answers to those before
    // it are read; the first carries the turn's tag, each next one a tag from pipelinedTag. A server
    // answers them in order, so every response goes to the turn's stream, which no tagged response ends;
    // an answer is owed while fewer tagged responses came than tagged commands were queued.
    void pipeline();
    std::string pipelinedTag();

    // Queues one client message and returns once the writer reported it written.
    boost::asio::awaitable<void> send(ClientMessage message);
    void wrote(std::int64_t number);

    boost::asio::awaitable<Response> greeting();

    // Returns once the server accepted the running IDLE. A server that answers IDLE with its tagged
    // response instead refused it: then this fails with IMAPSessionError::commandFailed, at once or as soon
    // as that answer arrives, so that nobody waits for a confirmation that cannot come.
    boost::asio::awaitable<void> idleConfirmation();
    void markIdleLeft();
    boost::asio::awaitable<TaggedResponse> completion();

    // From the runner's reader, in arrival order; never waits.
    void deliver(Response response);

    // Ends the conversation with `failure` unless it ended already; the first failure stays.
    void end(IMAPConnectionFailure failure);
    std::optional<IMAPConnectionFailure> failure() const;

private:
    enum class IdlePhase { notStanding, standing, left };

    struct Running {
        std::string tag;
        AsyncStream<Response>::Continuation responses;
        std::optional<TaggedResponse> tagged;
        IdlePhase idle = IdlePhase::notStanding;
        std::optional<Promise<TaggedResponse>> completion;
        std::optional<Promise<void>> confirmation;
        std::optional<int> owed; // in a pipelined turn: tagged responses still to come
    };

    struct Expected {
        std::optional<Promise<Response>> waiter;
    };
    struct NotExpected {};
    using Greeting = std::variant<Expected, Response, NotExpected>;

    struct TurnWaiter {
        std::int64_t number = 0;
        Promise<void> wake;
    };

    using WriteQueue = std::pair<AsyncStream<Write>, AsyncStream<Write>::Continuation>;
    IMAPConversation(TransportTimeout& timeout, Opening opening, WriteQueue queue);

    void armIfOwed();
    bool isOwed() const; // under the lock

    TransportTimeout& timeout_;
    AsyncStream<Write> writes_;
    AsyncStream<Write>::Continuation queue_;

    mutable std::mutex mutex_;
    std::int64_t nextTag_ = 1;
    std::int64_t nextNumber_ = 0;
    Greeting greeting_;
    bool isTaken_ = false;
    std::optional<Running> running_;
    std::deque<TurnWaiter> waiters_;
    std::map<std::int64_t, Promise<void>> unsent_;
    std::optional<IMAPConnectionFailure> ending_;
};

} // namespace tolmo::imap
