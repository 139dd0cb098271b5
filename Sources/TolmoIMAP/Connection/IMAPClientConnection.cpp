/*
 * Runs one IMAP connection over a network channel and offers its commands as coroutines. A reader,
 * a writer and a timeout watcher run side by side, and the first to finish ends the connection. A
 * command takes a turn in the conversation and sends its messages there; the writer passes them
 * through the codec to the channel, and the reader delivers the parsed responses back to the
 * stream of the turn. Each command goes through one wrapper that gives the turn back however the
 * command ends, and closes the connection if it was cancelled.
 */
#include "TolmoIMAP/Connection/IMAPClientConnection.h"

#include "TolmoCommon/Log.h"
#include "TolmoIMAP/ClientCodec.h"
#include "TolmoIMAP/IMAPError.h"
#include "TolmoPlatform/Cancellation.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <map>

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

const Log logger{"IMAPClientConnection"};

constexpr std::size_t readBufferBytes = 64 * 1024;

// A message the encoder refuses fails its own command before anything is queued, instead of breaking the
// connection when the writer meets it.
void checkEncodable(const ClientMessage& message) {
    // Only validity counts, so a throwaway encoder in its default mode will do. The other message
    // types hold nothing the encoder refuses.
    if (std::holds_alternative<TaggedCommand>(message) || std::holds_alternative<AppendStart>(message) ||
        std::holds_alternative<AppendBeginMessage>(message))
        CommandEncoder().encode(message);
}

} // namespace

// The state shared by the connection object and its running coroutines. Both hold it through a
// shared pointer, so it outlives the connection object for as long as the runner needs it.
struct IMAPClientConnection::Pieces {
    Pieces(std::shared_ptr<NetworkChannel> channel, std::shared_ptr<Clock> clock,
           IMAPConversation::Opening opening, ParserLimits limits, CommandTrace trace)
        : channel(std::move(channel)), clock(std::move(clock)),
          timeout(*this->clock, TransportTimeout::bound),
          conversation(std::make_shared<IMAPConversation>(timeout, opening)), codec(limits),
          trace(std::move(trace)) {}

    std::shared_ptr<NetworkChannel> channel;
    std::shared_ptr<Clock> clock;
    // Members are initialised in the order of declaration: the timeout is built from the clock and
    // the conversation from the timeout, so these three must keep their order.
    TransportTimeout timeout;
    std::shared_ptr<IMAPConversation> conversation;
    ClientCodec codec; // touched only on the channel's strand
    CommandTrace trace;
    bool flushing = false;

    asio::awaitable<void> flush();
    asio::awaitable<void> reader();
    asio::awaitable<void> writer();
    asio::awaitable<void> watcher();
    asio::awaitable<void> run();
};

// Writes whatever the codec lets out now. Both the writer (a new message) and the reader (a go-ahead that
// releases held literal bytes) call it; one loop writes at a time and takes up what the other queued.
asio::awaitable<void> IMAPClientConnection::Pieces::flush() {
    // Returning here does not mean the bytes are written; the loop already running picks them up
    // on its next pass.
    if (flushing)
        co_return;
    flushing = true;
    for (;;) {
        Bytes bytes = codec.takeOutbound();
        // There is no suspension between finding the queue empty and clearing the flag, so on the
        // strand no other coroutine can queue bytes that both loops miss.
        if (bytes.empty())
            break;
        try {
            co_await channel->write(bytes);
        } catch (const boost::system::system_error& error) {
            throw IMAPConnectionFailure::broken(error.code().message());
        }
    }
    flushing = false;
}

// Returns normally at the end of the stream, which run() treats as a plain close; any other read
// error is thrown as a broken connection.
asio::awaitable<void> IMAPClientConnection::Pieces::reader() {
    std::vector<std::uint8_t> buffer(readBufferBytes);
    std::vector<Response> responses;
    for (;;) {
        std::size_t count;
        try {
            count = co_await channel->readSome(buffer);
        } catch (const boost::system::system_error& error) {
            if (isEndOfStream(error.code()))
                co_return;
            throw IMAPConnectionFailure::broken(error.code().message());
        }
        // The codec appends to this vector, so the moved-from responses of the last round have to
        // go first.
        responses.clear();
        codec.read(std::span(buffer.data(), count), responses);
        // Reading waits while these are delivered; delivery itself never waits.
        for (auto& response : responses)
            conversation->deliver(std::move(response));
        // A go-ahead in these bytes may have released held literal bytes. Without this call they
        // would sit in the codec until the next command was written.
        co_await flush();
    }
}

asio::awaitable<void> IMAPClientConnection::Pieces::writer() {
    while (auto write = co_await conversation->writes().next()) {
        if (trace)
            if (auto command = tracedCommand(write->message))
                trace(*command);
        codec.write(write->message);
        co_await flush();
        // Literal bytes may still be held in the codec at this point, so the report means the
        // message was handed over, not that the server has all of it.
        conversation->wrote(write->number);
    }
}

// Has no normal return: it throws when the timeout expires, or is cancelled once the reader or
// writer has finished.
asio::awaitable<void> IMAPClientConnection::Pieces::watcher() {
    co_await timeout.expiry();
    throw IMAPConnectionFailure::timedOut();
}

// Waits for the first of the three coroutines; the group then cancels the other two and resumes
// here when all have stopped, so nothing uses the channel or the codec any longer.
asio::awaitable<void> IMAPClientConnection::Pieces::run() {
    auto executor = co_await asio::this_coro::executor;
    auto [order, readError, writeError, watchError] =
        co_await asio::experimental::make_parallel_group(asio::co_spawn(executor, reader(), asio::deferred),
                                                         asio::co_spawn(executor, writer(), asio::deferred),
                                                         asio::co_spawn(executor, watcher(), asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::deferred);
    channel->close();
    std::exception_ptr errors[] = {readError, writeError, watchError};
    // The order lists the coroutines by completion, as indexes into the group, so the array must
    // name the errors in the same sequence. If the watcher finished first, order[0] is 2 and its
    // timeout error is chosen. The errors of the others come only from being cancelled or from
    // failing later.
    auto first = errors[order[0]];
    // This stands for a coroutine that returned without error and for a cancelled one; only a real
    // error replaces it.
    auto failure = IMAPConnectionFailure::closed();
    if (first && !isCancellation(first)) {
        try {
            std::rethrow_exception(first);
        } catch (const IMAPConnectionFailure& recorded) {
            failure = recorded;
        } catch (const std::exception& other) {
            failure = IMAPConnectionFailure::broken(other.what());
        }
    }
    conversation->end(failure);
    // The log prefers the failure the conversation reports, as close() or a cancelled command may
    // have ended it before this point.
    auto winning = conversation->failure().value_or(failure);
    if (winning.kind() == IMAPConnectionFailure::Kind::closed)
        logger.info("an IMAP connection closed");
    else
        logger.notice({"an IMAP connection ended: ", logPrivate(winning.logForm())});
}

std::shared_ptr<IMAPClientConnection> IMAPClientConnection::start(std::shared_ptr<NetworkChannel> channel,
                                                                  std::shared_ptr<Clock> clock,
                                                                  IMAPConversation::Opening opening,
                                                                  ParserLimits limits, CommandTrace trace) {
    auto pieces =
        std::make_shared<Pieces>(std::move(channel), std::move(clock), opening, limits, std::move(trace));
    // When a greeting is expected the server must speak first, so the wait is timed from the
    // start, before any command is written.
    if (opening == IMAPConversation::Opening::expectsGreeting)
        pieces->timeout.start();
    std::shared_ptr<IMAPClientConnection> connection(new IMAPClientConnection(pieces));
    // The runner holds the pieces and not the connection. Otherwise the connection would be kept
    // alive by its own runner, and its destructor, which cancels the runner, could not run.
    auto runner = Task<void>::start(pieces->channel->executor(),
                                    [pieces]() -> asio::awaitable<void> { co_await pieces->run(); });
    std::lock_guard lock(connection->runnerMutex_);
    connection->runner_ = runner;
    return connection;
}

IMAPClientConnection::IMAPClientConnection(std::shared_ptr<Pieces> pieces) : pieces_(std::move(pieces)) {}

IMAPConversation& IMAPClientConnection::conversation() {
    return *pieces_->conversation;
}

// Cancels the runner without waiting for it, as a destructor cannot suspend; close() is the way to
// wait for the end.
IMAPClientConnection::~IMAPClientConnection() {
    std::lock_guard lock(runnerMutex_);
    if (runner_)
        runner_->cancel();
    pieces_->channel->close();
}

// Runs one command body inside a turn and ends the turn on success, error and cancellation alike.
// The body's result is stored before the turn ends, so it must be a value: bodies with nothing to
// return give true.
template <class Body>
auto IMAPClientConnection::exchange(Body body) -> std::invoke_result_t<Body&, IMAPConversation::Turn&> {
    auto& conversation = *pieces_->conversation;
    auto turn = co_await conversation.beginCommand();
    std::exception_ptr error;
    try {
        auto value = co_await body(turn);
        conversation.endCommand();
        co_return value;
    } catch (...) {
        error = std::current_exception();
    }
    // No co_await from here on: in a cancelled coroutine it would throw.
    if (isCancellation(error)) {
        // The command was abandoned half-way: what the server still sends for it would be taken for the
        // next command's answer, so the connection ends here.
        conversation.end(IMAPConnectionFailure::closed());
        pieces_->channel->close();
        // The turn is given back only after the conversation has ended, so that no waiting command
        // starts on a stream that still owes old answers.
        conversation.endCommand();
        throw CancellationError{};
    }
    // Other errors leave the channel open. A message refused by checkEncodable, for example, sent
    // nothing, so the next command can use the connection.
    conversation.endCommand();
    std::rethrow_exception(error);
}

namespace {

// The next response of the command, or the stream's failure; a stream that ends without a tagged
// response ends only for a cancelled caller.
asio::awaitable<Response> nextOf(AsyncStream<Response>& responses) {
    // A response that has already arrived is taken without suspending.
    if (auto waiting = responses.tryNext())
        co_return std::move(*waiting);
    auto response = co_await responses.next();
    if (!response)
        throw CancellationError{};
    co_return std::move(*response);
}

// Drops the untagged responses on the way, for commands whose caller needs only the outcome.
asio::awaitable<TaggedResponse> taggedOf(AsyncStream<Response>& responses) {
    for (;;) {
        auto response = co_await nextOf(responses);
        if (auto* tagged = std::get_if<TaggedResponse>(&response))
            co_return *tagged;
    }
}

} // namespace

// The handler sees each response in order, the tagged one included, before the call returns. The
// status is not judged here: NO and BAD come back as ordinary results for the caller to check.
asio::awaitable<TaggedResponse> IMAPClientConnection::run(Command command, ResponseHandler handler) {
    auto& conversation = *pieces_->conversation;
    co_return co_await exchange([&](IMAPConversation::Turn& turn) -> asio::awaitable<TaggedResponse> {
        ClientMessage message = TaggedCommand{turn.tag, std::move(command)};
        checkEncodable(message);
        co_await conversation.send(std::move(message));
        for (;;) {
            auto response = co_await nextOf(turn.responses);
            if (handler)
                handler(response);
            if (auto* tagged = std::get_if<TaggedResponse>(&response))
                co_return *tagged;
        }
    });
}

// Keeps up to `depth` commands unanswered at once. With a depth of 3 and five commands, three are
// written at the start, the first two answers each let one more out, and the remaining answers are
// only read. After a failure no new command is written, but the answers still owed are read before
// the error is thrown.
asio::awaitable<void> IMAPClientConnection::pipeline(NextCommand next, std::size_t depth,
                                                     ResponseHandler handler, TaggedHandler answered) {
    auto& conversation = *pieces_->conversation;
    // Nothing to ask takes no turn, and so no tag.
    std::optional<Command> first = next();
    if (!first)
        co_return;
    co_await exchange([&](IMAPConversation::Turn& turn) -> asio::awaitable<bool> {
        conversation.pipeline();
        std::size_t written = 0;
        std::size_t read = 0;
        bool more = true;
        std::exception_ptr failure;
        std::map<std::string, std::size_t> unanswered; // tag: position among the commands written
        auto writeNext = [&]() -> asio::awaitable<void> {
            std::optional<ClientMessage> message;
            try {
                // The first command was fetched before the turn began and uses the turn's own tag;
                // later ones are fetched here and draw a new tag.
                if (auto command = written == 0 ? std::move(first) : next()) {
                    const std::string tag = written == 0 ? turn.tag : conversation.pipelinedTag();
                    message = TaggedCommand{tag, std::move(*command)};
                    checkEncodable(*message);
                }
            } catch (...) {
                // The message is already set when checkEncodable throws, and would be sent if it
                // were not cleared.
                message.reset();
                failure = std::current_exception();
            }
            if (!message) {
                more = false;
                co_return;
            }
            // The tag is stored before the message is moved into send(), and with the position the
            // command has before the count goes up.
            unanswered.emplace(std::get<TaggedCommand>(*message).tag, written);
            co_await conversation.send(std::move(*message));
            ++written;
        };
        // A depth of 0 counts as 1; otherwise nothing would be written and the command already
        // fetched would be lost.
        while (more && written < std::max<std::size_t>(depth, 1))
            co_await writeNext();
        // Runs until each written command has its answer, also after a failure, because an answer
        // left unread could be taken for the next turn's.
        while (read < written) {
            auto response = co_await nextOf(turn.responses);
            const auto* tagged = std::get_if<TaggedResponse>(&response);
            if (!tagged) {
                if (!failure && handler)
                    handler(response);
                continue;
            }
            ++read;
            auto command = unanswered.find(tagged->tag);
            // A tag that matches no command is credited to the one written earliest. Positions are
            // compared because the map is sorted by tag text, where "A10" comes before "A2".
            if (command == unanswered.end())
                command = std::min_element(unanswered.begin(), unanswered.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
            if (command == unanswered.end())
                continue;
            const std::size_t position = command->second;
            unanswered.erase(command);
            if (failure)
                continue;
            try {
                co_await answered(position, *tagged);
            } catch (...) {
                failure = std::current_exception();
            }
            // Cancelled: no co_await may follow, and the connection ends with the turn.
            if (failure && isCancellation(failure))
                std::rethrow_exception(failure);
            // An answer handled without error makes room for one more command, which keeps the
            // number unanswered at the depth.
            if (failure)
                more = false;
            else if (more)
                co_await writeNext();
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return true;
    });
}

// Sends the command, then answers each challenge with what the callback makes of its decoded
// bytes, until the tagged response ends the exchange. Other responses are passed over. The encoder
// puts the answers into base64, so the callback deals in raw bytes.
asio::awaitable<TaggedResponse> IMAPClientConnection::authenticate(std::string mechanism,
                                                                   std::optional<Bytes> initialResponse,
                                                                   SASLAnswer answer) {
    auto& conversation = *pieces_->conversation;
    co_return co_await exchange([&](IMAPConversation::Turn& turn) -> asio::awaitable<TaggedResponse> {
        ClientMessage message =
            TaggedCommand{turn.tag, AuthenticateCommand{std::move(mechanism), std::move(initialResponse)}};
        checkEncodable(message);
        co_await conversation.send(std::move(message));
        for (;;) {
            auto response = co_await nextOf(turn.responses);
            if (auto* challenge = std::get_if<AuthenticationChallenge>(&response)) {
                ClientMessage reply = ContinuationAnswer{answer(challenge->bytes)};
                co_await conversation.send(std::move(reply));
            } else if (auto* tagged = std::get_if<TaggedResponse>(&response)) {
                co_return *tagged;
            }
        }
    });
}

asio::awaitable<TaggedResponse> IMAPClientConnection::append(Bytes message, AppendDescription description,
                                                             Bytes mailbox) {
    auto& conversation = *pieces_->conversation;
    co_return co_await exchange([&](IMAPConversation::Turn& turn) -> asio::awaitable<TaggedResponse> {
        ClientMessage start = AppendStart{turn.tag, std::move(mailbox)};
        ClientMessage begin = AppendBeginMessage{std::move(description)};
        // Both parts are checked before either is sent. If a bad flag or date came to light after
        // the start had gone out, the server would be left with half a command line.
        checkEncodable(start);
        checkEncodable(begin);
        co_await conversation.send(std::move(start));
        co_await conversation.send(std::move(begin));
        ClientMessage bytes = AppendBytes{std::move(message)};
        // The header has already announced description.byteCount, so the message must have exactly
        // that many bytes.
        co_await conversation.send(std::move(bytes));
        co_await conversation.send(AppendEndMessage{});
        co_await conversation.send(AppendFinish{});
        co_return co_await taggedOf(turn.responses);
    });
}

asio::awaitable<void> IMAPClientConnection::leaveIdle() {
    auto& conversation = *pieces_->conversation;
    // DONE goes out only after the server accepted IDLE; a refusal fails here and no DONE is written.
    co_await conversation.idleConfirmation();
    conversation.markIdleLeft(); // before the write, so that its report finds an answer owed
    co_await conversation.send(IdleDone{});
    // The answer is awaited apart from the turn's stream, which may still hold untagged responses
    // that idle() passes on afterwards.
    auto tagged = co_await conversation.completion();
    if (tagged.status != Status::ok)
        throw IMAPSessionError::commandFailed(statusText(tagged));
}

// The body reads responses while the server idles, and its return is the signal to leave. If it
// throws anything but a cancellation, IDLE is still left properly, so the connection can serve the
// next command, and the body's error is then thrown on.
asio::awaitable<void> IMAPClientConnection::idle(IdleBody body, ResponseHandler leftOver) {
    auto& conversation = *pieces_->conversation;
    co_await exchange([&](IMAPConversation::Turn& turn) -> asio::awaitable<bool> {
        ClientMessage idle = TaggedCommand{turn.tag, IdleCommand{}};
        co_await conversation.send(std::move(idle));
        // Kept in a variable because C++ allows no co_await inside a catch handler, and leaving
        // IDLE has to wait for the server.
        std::exception_ptr bodyError;
        try {
            co_await body(turn.responses);
        } catch (...) {
            bodyError = std::current_exception();
        }
        if (!bodyError) {
            co_await leaveIdle();
            // DONE's answer has been delivered, so everything before it is already in the stream.
            while (leftOver) {
                auto response = co_await turn.responses.next();
                // The tagged response is the last one of this command, and an empty result means
                // the stream has ended.
                if (!response || std::holds_alternative<TaggedResponse>(*response))
                    break;
                leftOver(*response);
            }
            co_return true;
        }
        // After a cancellation no DONE is sent; exchange() closes the connection instead.
        if (!isCancellation(bodyError)) {
            try {
                co_await leaveIdle();
            } catch (const IMAPSessionError&) {
                // A refusal leaves the connection as usable as it was.
            } catch (...) {
                // Leaving failed for another reason than a refusal, so it is unclear whether the
                // server still idles, and the channel cannot be used again.
                pieces_->channel->close();
            }
        }
        std::rethrow_exception(bodyError);
    });
}

// Ends the conversation before the channel, so that a plain close is on record before the closing
// channel makes the reader fail. Then it waits for the runner to stop.
asio::awaitable<void> IMAPClientConnection::close() {
    pieces_->conversation->end(IMAPConnectionFailure::closed());
    pieces_->channel->close();
    std::optional<Task<void>> runner;
    {
        // The handle is copied so that the mutex is not held across the co_await below.
        std::lock_guard lock(runnerMutex_);
        runner = runner_;
    }
    if (runner) {
        try {
            // Only the end of the runner matters here, so its outcome is ignored.
            co_await runner->value();
        } catch (...) {
        }
    }
}

} // namespace tolmo::imap
