#pragma once

// One live IMAP connection over a channel that is open (and secured where asked). A background runner
// reads every response into the conversation, writes every queued client message, and ends the
// connection when the server stays silent while it owes an answer; the first of the three to finish
// decides how the connection ended. The runner holds the channel, the codec, the conversation and the
// time-out, never the connection, so dropping the last reference cancels it.
//
// Every command of the client goes through run, authenticate, append or idle; any number of tasks may
// call them at once and the conversation runs them one at a time. A NO or BAD is a normal result (idle
// excepted); a lost connection fails with IMAPConnectionFailure, a cancelled caller with
// CancellationError, and cancelling a caller whose command runs closes the connection.

#include "TolmoIMAP/Command.h"
#include "TolmoIMAP/Connection/CommandTrace.h"
#include "TolmoIMAP/Connection/IMAPConversation.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/ResponseParser.h"
#include "TolmoPlatform/AsyncStream.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTransport/NetworkChannel.h"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tolmo::imap {

class IMAPClientConnection {
public:
    using Failure = IMAPConnectionFailure;
    using ResponseHandler = std::function<void(const Response&)>;
    // From a challenge's bytes to the answer's; an empty answer is an empty line.
    using SASLAnswer = std::function<Bytes(const Bytes&)>;
    using IdleBody = std::function<boost::asio::awaitable<void>(AsyncStream<Response>&)>;
    using NextCommand = std::function<std::optional<Command>()>;
    // The position of the command answered among those written, from 0, and its answer.
    using TaggedHandler = std::function<boost::asio::awaitable<void>(std::size_t, const TaggedResponse&)>;

    // Starts the runner at once. With expectsGreeting the time-out runs from now, so the greeting must
    // come within the bound. `trace`, when given, sees each command as it is written.
    static std::shared_ptr<IMAPClientConnection> start(std::shared_ptr<NetworkChannel> channel,
                                                       std::shared_ptr<Clock> clock,
                                                       IMAPConversation::Opening opening,
                                                       ParserLimits limits = {}, CommandTrace trace = {});
    ~IMAPClientConnection();

    IMAPClientConnection(const IMAPClientConnection&) = delete;
    IMAPClientConnection& operator=(const IMAPClientConnection&) = delete;

    // The tagged command; `handler` sees every response of it, the tagged one last, which is returned.
    boost::asio::awaitable<TaggedResponse> run(Command command, ResponseHandler handler);

    // Commands that need no continuation (UID FETCH and the like) in one turn, up to `depth` on the wire at
    // once: each is written before the answers to those before it are read. `next` gives them one at a
    // time, none once there are no more. A server may answer such commands side by side, so `handler` sees
    // every untagged response, for the caller to tell by UID whose it is, and `answered` each tagged one as
    // it comes, told by its tag (one of an unknown tag answers the oldest command unanswered); no command
    // is written while `answered` runs, so at most `depth` answers wait unread. A failure of `next` or
    // `answered` writes nothing more, reads the answers still owed and passes them over, so the connection
    // serves on, then comes back; a lost connection and a cancellation end as for run.
    boost::asio::awaitable<void> pipeline(NextCommand next, std::size_t depth, ResponseHandler handler,
                                          TaggedHandler answered);

    // AUTHENTICATE with the initial response on the command line when given (SASL-IR); `answer` gives the
    // answer to each challenge. Other untagged responses are passed over.
    boost::asio::awaitable<TaggedResponse>
    authenticate(std::string mechanism, std::optional<Bytes> initialResponse, SASLAnswer answer);

    boost::asio::awaitable<TaggedResponse> append(Bytes message, AppendDescription description,
                                                  Bytes mailbox);

    // IDLE for as long as `body`, watching the command's responses, runs; then DONE once the server has
    // accepted IDLE. A refused IDLE or a NO after DONE fails with IMAPSessionError::commandFailed. Once
    // IDLE is left, `leftOver` sees what came after the body stopped reading, up to DONE's answer, so that
    // nothing the server said in that moment is lost.
    boost::asio::awaitable<void> idle(IdleBody body, ResponseHandler leftOver = {});

    // Ends the connection (no LOGOUT: that is the caller's) and returns once the runner has finished.
    boost::asio::awaitable<void> close();

    IMAPConversation& conversation();

    struct Pieces; // what the runner holds

private:
    explicit IMAPClientConnection(std::shared_ptr<Pieces> pieces);

    template <class Body> auto exchange(Body body) -> std::invoke_result_t<Body&, IMAPConversation::Turn&>;
    boost::asio::awaitable<void> leaveIdle();

    std::shared_ptr<Pieces> pieces_;
    std::mutex runnerMutex_;
    std::optional<Task<void>> runner_;
};

} // namespace tolmo::imap
