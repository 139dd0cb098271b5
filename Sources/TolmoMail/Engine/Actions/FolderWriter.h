#pragma once

#include "TolmoIMAP/Server/MailServer.h"
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/FolderRecord.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// The asked UIDs split by what the server still holds, each list in the asked order (a UID asked twice
// lands in its list twice).
struct ConfirmedUIDs {
    std::vector<std::int64_t> confirmed;
    std::vector<std::int64_t> missing;

    ConfirmedUIDs(const std::vector<std::int64_t>& asked, const std::vector<std::int64_t>& answered);
};

// One change on the server inside one folder, then the store brought in line with it. Every write first
// holds the folder's UIDVALIDITY on the server against the stored one, so a renumbered folder never gets a
// write meant for another message. Failures come out as ActionError carrying `action`, the gesture's name;
// a cancellation stays a cancellation. A plain value, usable from any task.
class FolderWriter {
public:
    using ServerLookup = std::function<std::shared_ptr<imap::MailServer>(const AccountRecord&)>;
    using WriterBody = imap::MailServer::WriterBody;

    FolderWriter(MailStore store, ServerLookup server)
        : store_(std::move(store)), server_(std::move(server)) {}

    // Fails with gone, the stale copy removed, when the server no longer holds the UID afterwards.
    boost::asio::awaitable<void> setFlag(imap::MessageFlag flag, bool value, std::int64_t uid,
                                         FolderRecord folder, AccountRecord account,
                                         std::string action) const;
    // Fails with gone, the copy (leaving or not) removed, when the server no longer holds the UID.
    boost::asio::awaitable<void> held(std::int64_t uid, FolderRecord folder, AccountRecord account,
                                      std::string action) const;
    // The message's new UID in `to`, when the server named one; the store has followed the move.
    boost::asio::awaitable<std::optional<std::int64_t>> move(std::int64_t uid, bool isSeen, FolderRecord from,
                                                             FolderRecord to, AccountRecord account,
                                                             std::string action) const;
    // The new message's UID, when the server named one; the folder's counts then take it in.
    boost::asio::awaitable<std::optional<std::int64_t>>
    append(std::vector<std::uint8_t> bytes, MessageFlags flags, std::chrono::system_clock::time_point date,
           FolderRecord to, AccountRecord account, std::string action) const;

    // Runs `body` in `folder` selected, once the UIDVALIDITY guard let it.
    boost::asio::awaitable<void> write(FolderRecord folder, AccountRecord account, std::string action,
                                       WriterBody body) const;
    // Fails with folderChanged unless the server's UIDVALIDITY is the stored one; adopts it when none is
    // stored yet.
    static boost::asio::awaitable<void> check(imap::MailServerWriter& writer, const FolderRecord& folder,
                                              const std::string& action, const MailStore& store);

private:
    using Removal = boost::asio::awaitable<void> (MailStore::*)(std::vector<std::int64_t>,
                                                                std::int64_t) const;

    // Asks whether the selected folder still holds `uid`; when not, logs it, removes the copy with
    // `removal` and fails with gone.
    boost::asio::awaitable<void> confirmHeld(imap::MailServerWriter& writer, std::int64_t uid,
                                             const FolderRecord& folder, Removal removal) const;

    MailStore store_;
    ServerLookup server_;
};

} // namespace tolmo
