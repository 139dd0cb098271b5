/*
 * Runs single commands on a connection and turns a refusal into an error, with the helpers that
 * callers share for capability names and UID sets. Every response passes through noteUnreadable
 * before it reaches the caller's handler.
 */
#include "TolmoIMAP/Connection/IMAPSession.h"

#include "TolmoCommon/Log.h"
#include "TolmoIMAP/WireReader.h"

namespace tolmo::imap {

namespace {

const Log logger{"IMAPSession"};

} // namespace

boost::asio::awaitable<TaggedResponse> IMAPSession::run(IMAPClientConnection& connection, Command command,
                                                        IMAPClientConnection::ResponseHandler handler,
                                                        std::string folder) {
    // Capturing by reference holds because handler and folder live in this coroutine's frame until
    // the awaited run ends.
    auto tagged = co_await connection.run(std::move(command), [&handler, &folder](const Response& response) {
        noteUnreadable(response, folder);
        if (handler && !std::holds_alternative<TaggedResponse>(response))
            handler(response);
    });
    if (tagged.status != Status::ok)
        throw IMAPSessionError::commandFailed(statusText(tagged));
    co_return tagged;
}

void IMAPSession::noteUnreadable(const Response& response, const std::string& folder) {
    const auto* unreadable = std::get_if<ParseError>(&response);
    if (!unreadable)
        return;
    if (folder.empty())
        logger.warning({"unreadable response: ", logPrivate(unreadable->reason)});
    else
        logger.warning({"unreadable response in ", logPrivate(folder), ": ", logPrivate(unreadable->reason)});
}

boost::asio::awaitable<std::set<std::string>> IMAPSession::capabilities(IMAPClientConnection& connection) {
    std::set<std::string> names;
    co_await run(connection, CapabilityCommand{}, [&names](const Response& response) {
        // Assigned, not merged, so a later CAPABILITY response replaces an earlier one.
        if (const auto* capability = std::get_if<CapabilityResponse>(&response))
            names = capabilityNames(capability->names);
    });
    co_return names;
}

std::optional<SequenceSet> IMAPSession::uidSet(const std::vector<std::int64_t>& uids) {
    std::vector<std::uint32_t> valid;
    // The upper limit is the largest 32-bit value. Without the check the cast would wrap
    // 4294967296 to 0; {0, 7, 4294967296} leaves only 7.
    for (auto uid : uids)
        if (uid >= 1 && uid <= 4294967295)
            valid.push_back(std::uint32_t(uid));
    return SequenceSet::of(std::move(valid));
}

std::set<std::string> capabilityNames(const std::vector<std::string>& announced) {
    // Upper-casing makes "idle" and "IDLE" one entry.
    std::set<std::string> names;
    for (const auto& name : announced)
        names.insert(wire::upper(name));
    return names;
}

} // namespace tolmo::imap
