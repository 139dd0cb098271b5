#pragma once

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoTransport/TransportTimeout.h"

#include <boost/asio/awaitable.hpp>
#include <functional>

namespace tolmo {

// A session whose every command ends within the bound a connection gives an owed answer, counted from the
// command's start: a server that never answers, or trickles its answer for ever, cannot hold a sync and
// everything queued behind it. A command past the bound is cut and fails as a timed-out connection, so the
// pool lets that connection go and the next sync starts on a fresh one.
class BoundedSession final : public imap::MailServerSession {
public:
    static constexpr Clock::Duration bound = TransportTimeout::bound;

    BoundedSession(imap::MailServerSession& inner, Clock& clock) : inner_(inner), clock_(clock) {}

    boost::asio::awaitable<std::vector<imap::ListedFolder>> listFolders() override;
    boost::asio::awaitable<std::map<std::string, imap::FolderStatus>>
    statuses(std::vector<std::string> paths) override;
    boost::asio::awaitable<imap::FolderStatus> examine(std::string path) override;
    // Sends nothing, so it needs no bound.
    std::optional<imap::FolderStatus> openAnswer(const std::string& path) const override {
        return inner_.openAnswer(path);
    }
    boost::asio::awaitable<std::vector<std::int64_t>>
    searchUIDs(std::optional<std::chrono::system_clock::time_point> since) override;
    boost::asio::awaitable<std::vector<imap::FetchedMessage>>
    fetchHeaders(std::vector<std::int64_t> uids) override;
    // Each answer within the bound of the one before it (of the start, for the first); the time `take`
    // spends, waiting for the store, is not the server's.
    boost::asio::awaitable<void> fetchHeaderPieces(std::vector<std::vector<std::int64_t>> pieces,
                                                   std::size_t inFlight, HeaderTaker take) override;
    boost::asio::awaitable<std::map<std::int64_t, MessageFlags>>
    fetchFlagsChangedSince(std::int64_t modSeq) override;
    boost::asio::awaitable<std::map<std::int64_t, MessageFlags>> fetchFlagsIn(std::int64_t first,
                                                                              std::int64_t last) override;
    boost::asio::awaitable<std::vector<imap::FetchedIdentity>>
    fetchIdentities(std::vector<std::int64_t> uids) override;
    boost::asio::awaitable<std::map<std::int64_t, std::chrono::system_clock::time_point>>
    fetchArrivals(std::vector<std::int64_t> uids) override;
    boost::asio::awaitable<bool> fetchBody(std::int64_t uid, imap::BodySink& sink) override;
    using imap::MailServerSession::fetchBody;

private:
    template <class T> boost::asio::awaitable<T> within(std::function<boost::asio::awaitable<T>()> command);

    imap::MailServerSession& inner_;
    Clock& clock_;
};

} // namespace tolmo
