#pragma once

// What the mail engine programs against: it never speaks IMAP. Failures are thrown, never folded into
// results: a refusal or missing answer is an IMAPSessionError, a lost connection an IMAPConnectionFailure.
// Answers that are merely incomplete come back as absent entries. An empty or all-invalid UID list sends
// nothing and gives the empty answer.

#include "TolmoIMAP/Server/BodySink.h"
#include "TolmoIMAP/Server/MailServerValues.h"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolmo::imap {

// The read operations on one signed-in connection. Message operations act on the folder most recently
// examined in the same session. Used by one task, one operation at a time.
class MailServerSession {
public:
    virtual ~MailServerSession() = default;

    // Every folder the server lists, in the order of its answer.
    virtual boost::asio::awaitable<std::vector<ListedFolder>> listFolders() = 0;
    // An entry for each asked folder the server answered with its message count and UIDVALIDITY; a refused
    // folder is no failure. The folder selected on this connection is left first where the server can
    // unselect, else it has no entry (a status of it is not answered).
    virtual boost::asio::awaitable<std::map<std::string, FolderStatus>> statuses(std::vector<std::string> paths) = 0;
    // Selects the folder read-only; fails with missingUIDValidity when the server names none.
    virtual boost::asio::awaitable<FolderStatus> examine(std::string path) = 0;
    // What this connection's EXAMINE or SELECT of `path` answered, while that folder is still the one
    // selected on it; none otherwise. Sends nothing. A server ends the connection rather than renumber or
    // swap a selected folder, so the answer names the open folder for as long as it stays selected.
    virtual std::optional<FolderStatus> openAnswer(const std::string& path) const = 0;
    // All UIDs without a date, else those whose internal date falls on or after the date's UTC day; empty,
    // sending nothing, when that day's year lies outside 1900 to 2500.
    virtual boost::asio::awaitable<std::vector<std::int64_t>>
    searchUIDs(std::optional<std::chrono::system_clock::time_point> since) = 0;
    // One command for the whole list; one value per answered message, in the order the answers complete.
    virtual boost::asio::awaitable<std::vector<FetchedMessage>> fetchHeaders(std::vector<std::int64_t> uids) = 0;
    using HeaderTaker = std::function<boost::asio::awaitable<void>(std::vector<FetchedMessage>)>;
    // A header fetch per piece that names a wire UID, up to `inFlight` of them asked before the answers to
    // those before them are read; `take` gets each answer in the order of the pieces, and nothing more is
    // asked while it runs. A failure, of `take` too, asks nothing more and comes back once the answers
    // already asked for are read. Here one after another.
    virtual boost::asio::awaitable<void> fetchHeaderPieces(std::vector<std::vector<std::int64_t>> pieces,
                                                           std::size_t inFlight, HeaderTaker take);
    // Flags of the messages whose modification sequence is above the given one; empty for a negative one.
    virtual boost::asio::awaitable<std::map<std::int64_t, MessageFlags>> fetchFlagsChangedSince(std::int64_t modSeq) = 0;
    // Flags of the messages whose UID lies in [first, last]; empty when an end is not a wire UID.
    virtual boost::asio::awaitable<std::map<std::int64_t, MessageFlags>> fetchFlagsIn(std::int64_t first,
                                                                                      std::int64_t last) = 0;
    virtual boost::asio::awaitable<std::vector<FetchedIdentity>> fetchIdentities(std::vector<std::int64_t> uids) = 0;
    // The internal date of each of those messages the server answered with one.
    virtual boost::asio::awaitable<std::map<std::int64_t, std::chrono::system_clock::time_point>>
    fetchArrivals(std::vector<std::int64_t> uids) = 0;
    // The whole message as the server stores it, not marked seen, streamed into the sink as it arrives; false
    // when none came for the UID, whatever the sink was given.
    virtual boost::asio::awaitable<bool> fetchBody(std::int64_t uid, BodySink& sink) = 0;
    // The same message held in memory; absent when none came for the UID.
    boost::asio::awaitable<std::optional<Bytes>> fetchBody(std::int64_t uid);
};

inline boost::asio::awaitable<void>
MailServerSession::fetchHeaderPieces(std::vector<std::vector<std::int64_t>> pieces, std::size_t,
                                     HeaderTaker take) {
    for (auto& piece : pieces) {
        if (!namesWireUID(piece))
            continue;
        auto fetching = fetchHeaders(std::move(piece));
        auto messages = co_await std::move(fetching);
        co_await take(std::move(messages));
    }
}

inline boost::asio::awaitable<std::optional<Bytes>> MailServerSession::fetchBody(std::int64_t uid) {
    CollectedBodies collected;
    // Named before it is awaited: g++ 12 destroys temporaries of a co_await twice.
    auto fetching = fetchBody(uid, collected);
    if (!co_await std::move(fetching))
        co_return std::nullopt;
    co_return std::move(collected.bodies[uid]);
}

// The write operations inside one folder selected for reading and writing.
class MailServerWriter {
public:
    virtual ~MailServerWriter() = default;

    // The UIDVALIDITY the server named when the folder was selected.
    virtual std::optional<std::int64_t> uidValidity() const = 0;
    // Those of the UIDs the folder still holds.
    virtual boost::asio::awaitable<std::vector<std::int64_t>> heldUIDs(std::vector<std::int64_t> uids) = 0;
    // Sets or clears one flag on those messages; other flags stay.
    virtual boost::asio::awaitable<void> setFlag(MessageFlag flag, bool state, std::vector<std::int64_t> uids,
                                                 std::string path) = 0;
    // Old UID to new UID, as far as the server reported them.
    virtual boost::asio::awaitable<std::map<std::int64_t, std::int64_t>>
    move(std::vector<std::int64_t> uids, std::string source, std::string destination) = 0;
    // The new message's UID when the server reported one for the destination folder.
    virtual boost::asio::awaitable<std::optional<std::int64_t>>
    append(Bytes message, std::string destination, MessageFlags flags, std::chrono::system_clock::time_point date) = 0;
};

// One separate signed-in connection watching one folder: examine once, idle any number of times, close once.
class IdleChannel {
public:
    virtual ~IdleChannel() = default;

    virtual boost::asio::awaitable<void> examine(std::string path) = 0;
    // One IDLE period: moved when the server reports a change in the folder, woken when `wake` returns first.
    virtual boost::asio::awaitable<IdleEnd> idle(std::function<boost::asio::awaitable<void>()> wake) = 0;
    // Never fails.
    virtual boost::asio::awaitable<void> close() = 0;
};

// One account's server, shared between tasks: it lends sessions and writers for the length of a body and
// queues borrowers on its connections.
class MailServer {
public:
    using SessionBody = std::function<boost::asio::awaitable<void>(MailServerSession&)>;
    using WriterBody = std::function<boost::asio::awaitable<void>(MailServerWriter&)>;

    virtual ~MailServer() = default;

    // The session must not be used after the body returns; the body's failure, or a failure to get a
    // connection, reaches the caller unchanged.
    virtual boost::asio::awaitable<void> withSession(SessionBody body) = 0;
    // Selects `path` for reading and writing before the body runs.
    virtual boost::asio::awaitable<void> withWriter(std::string path, WriterBody body) = 0;
    // A connection outside the lent ones, owned and closed by the caller; fails with idleUnavailable when the
    // server offers no IDLE.
    virtual boost::asio::awaitable<std::unique_ptr<IdleChannel>> openIdleChannel() = 0;
    // Ends the server's connections; later lending fails with closed. Never fails.
    virtual boost::asio::awaitable<void> close() = 0;

    // The body's value handed back: `body` is a callable taking MailServerSession& and returning awaitable<T>.
    template <typename T, typename Body> boost::asio::awaitable<T> withSessionValue(Body body);
    template <typename T, typename Body> boost::asio::awaitable<T> withWriterValue(std::string path, Body body);
};

template <typename T, typename Body> boost::asio::awaitable<T> MailServer::withSessionValue(Body body) {
    std::optional<T> value;
    SessionBody run = [&value, &body](MailServerSession& session) -> boost::asio::awaitable<void> {
        value.emplace(co_await body(session));
    };
    co_await withSession(std::move(run));
    co_return std::move(*value);
}

template <typename T, typename Body>
boost::asio::awaitable<T> MailServer::withWriterValue(std::string path, Body body) {
    std::optional<T> value;
    WriterBody run = [&value, &body](MailServerWriter& writer) -> boost::asio::awaitable<void> {
        value.emplace(co_await body(writer));
    };
    co_await withWriter(std::move(path), std::move(run));
    co_return std::move(*value);
}

} // namespace tolmo::imap
