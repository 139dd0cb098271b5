#pragma once

// The read operations of one lent connection, each at most one command (statuses one per folder without
// LIST-STATUS), and the command routine every sender of commands shares once a connection is open: a
// refusal becomes an error, capabilities are asked for, and UID lists become the sets commands carry.

#include "TolmoIMAP/Command.h"
#include "TolmoIMAP/Connection/IMAPClientConnection.h"
#include "TolmoIMAP/SequenceSet.h"
#include "TolmoIMAP/Server/HeldIMAPConnection.h"
#include "TolmoIMAP/Server/MailServer.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tolmo::imap {

struct FetchAssembler;

class IMAPSession final : public MailServerSession {
public:
    // Valid only while the held connection is lent to it.
    explicit IMAPSession(HeldIMAPConnection& held) : held_(held) {}

    boost::asio::awaitable<std::vector<ListedFolder>> listFolders() override;
    boost::asio::awaitable<std::map<std::string, FolderStatus>>
    statuses(std::vector<std::string> paths) override;
    boost::asio::awaitable<FolderStatus> examine(std::string path) override;
    std::optional<FolderStatus> openAnswer(const std::string& path) const override;
    boost::asio::awaitable<std::vector<std::int64_t>>
    searchUIDs(std::optional<std::chrono::system_clock::time_point> since) override;
    boost::asio::awaitable<std::vector<FetchedMessage>> fetchHeaders(std::vector<std::int64_t> uids) override;
    // Pipelined on the connection.
    boost::asio::awaitable<void> fetchHeaderPieces(std::vector<std::vector<std::int64_t>> pieces,
                                                   std::size_t inFlight, HeaderTaker take) override;
    boost::asio::awaitable<std::map<std::int64_t, MessageFlags>>
    fetchFlagsChangedSince(std::int64_t modSeq) override;
    boost::asio::awaitable<std::map<std::int64_t, MessageFlags>> fetchFlagsIn(std::int64_t first,
                                                                              std::int64_t last) override;
    boost::asio::awaitable<std::vector<FetchedIdentity>>
    fetchIdentities(std::vector<std::int64_t> uids) override;
    boost::asio::awaitable<std::map<std::int64_t, std::chrono::system_clock::time_point>>
    fetchArrivals(std::vector<std::int64_t> uids) override;
    boost::asio::awaitable<bool> fetchBody(std::int64_t uid, BodySink& sink) override;
    using MailServerSession::fetchBody;

    // Runs the command; `handler` sees each response but the tagged status, which is returned when OK. A
    // NO or BAD fails with IMAPSessionError::commandFailed; a lost connection or a cancellation passes
    // through. A response that could not be read is logged, with `folder` when the command acts in one.
    static boost::asio::awaitable<TaggedResponse> run(IMAPClientConnection& connection, Command command,
                                                      IMAPClientConnection::ResponseHandler handler = {},
                                                      std::string folder = {});

    // CAPABILITY: the names of the last untagged CAPABILITY response, upper-cased; empty when none came.
    static boost::asio::awaitable<std::set<std::string>> capabilities(IMAPClientConnection& connection);

    // The UIDs that are valid on the wire (1 to 4294967295), as ascending ranges; none when none is.
    static std::optional<SequenceSet> uidSet(const std::vector<std::int64_t>& uids);

    // Runs a UID FETCH in `folder`, the one selected, with an assembler made for it and fed every FETCH
    // event of it, its bodies streamed into `sink`. Each message answer that could not be read is logged.
    static boost::asio::awaitable<FetchAssembler> fetch(IMAPClientConnection& connection, Command command,
                                                        std::string folder, BodySink* sink = nullptr);
    // The day a SEARCH SINCE names for an instant, in UTC; none outside the years 1900 to 2500.
    static std::optional<SearchDate> searchDate(std::chrono::system_clock::time_point since);

private:
    // Logs a response that could not be read, with `folder` when the command acts in one.
    static void noteUnreadable(const Response& response, const std::string& folder);
    // One STATUS; none when refused or answered without a readable status.
    boost::asio::awaitable<std::optional<FolderStatus>> status(const std::string& path);
    // Leaves the selected folder; false, the folder still selected, when the server refused.
    boost::asio::awaitable<bool> unselect(std::string selected);
    boost::asio::awaitable<std::map<std::int64_t, MessageFlags>> flags(std::optional<Command> command);
    // The folder the commands act in, for the log; empty when none is selected.
    std::string selectedPath() const { return held_.selected().value_or(""); }

    HeldIMAPConnection& held_;
};

// Capability names as the client compares them.
std::set<std::string> capabilityNames(const std::vector<std::string>& announced);

} // namespace tolmo::imap
