#pragma once

// The write operations inside the folder a lent connection has selected. Each sends at most one command;
// the writer checks no capability, keeps no state between calls and retries nothing.

#include "TolmoIMAP/Connection/IMAPClientConnection.h"
#include "TolmoIMAP/Server/MailServer.h"

#include <cstdint>
#include <map>
#include <optional>

namespace tolmo::imap {

class IMAPWriter final : public MailServerWriter {
public:
    // Valid only while the connection is lent to it.
    IMAPWriter(IMAPClientConnection& connection, std::string path, std::optional<std::int64_t> uidValidity)
        : connection_(connection), path_(std::move(path)), uidValidity_(uidValidity) {}

    std::optional<std::int64_t> uidValidity() const override { return uidValidity_; }
    boost::asio::awaitable<std::vector<std::int64_t>> heldUIDs(std::vector<std::int64_t> uids) override;
    // `path` is not sent: the command acts on the selected folder.
    boost::asio::awaitable<void> setFlag(MessageFlag flag, bool state, std::vector<std::int64_t> uids,
                                         std::string path) override;
    boost::asio::awaitable<std::map<std::int64_t, std::int64_t>>
    move(std::vector<std::int64_t> uids, std::string source, std::string destination) override;
    boost::asio::awaitable<std::optional<std::int64_t>>
    append(Bytes message, std::string destination, MessageFlags flags,
           std::chrono::system_clock::time_point date) override;

    // APPEND's description: the set flags, the date in UTC, the byte count as a plain literal.
    static AppendDescription appendMessage(std::uint64_t byteCount, MessageFlags flags,
                                           std::chrono::system_clock::time_point date);
    static std::optional<InternalDate> internalDate(std::chrono::system_clock::time_point date);
    // The new UID of an APPENDUID that names exactly one UID under the folder's UIDVALIDITY; a UID of a
    // folder with another UIDVALIDITY is none. (append also asks that the message went to the writer's own
    // folder, since another folder may share its UIDVALIDITY.)
    static std::optional<std::int64_t> appendedUID(const TaggedResponse& status,
                                                   std::optional<std::int64_t> uidValidity);
    // Source UID to destination UID, position by position, at most `moved` pairs: the server cannot have
    // moved more than it was asked to, so a hostile set of four billion UIDs costs nothing.
    static void mapping(const CopyUIDCode& code, std::size_t moved,
                        std::map<std::int64_t, std::int64_t>& into);

private:
    IMAPClientConnection& connection_;
    std::string path_;
    std::optional<std::int64_t> uidValidity_;
};

} // namespace tolmo::imap
