#pragma once

#include "TolmoMail/Engine/Actions/FolderWriter.h"
#include "TolmoStore/MessageEntry.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolmo::Transfer {

// The attempted source UIDs whose copies were confirmed, in attempted order: only these may be let go.
std::vector<std::int64_t> removable(const std::vector<std::int64_t>& attempted,
                                    const std::vector<std::int64_t>& confirmed);

} // namespace tolmo::Transfer

namespace tolmo {

// Moves one message into a folder of another account: a confirmed copy appended there first, then the
// original moved into its own account's Trash; when the original will not go, the copy is moved into the
// destination account's Trash, so the message is never lost and, where it can be helped, not doubled.
class TransferWriter {
public:
    // The whole message, or none when it cannot be had.
    using RawReader =
        std::function<boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>>(MessageEntry)>;

    // Told just before the copy is sent: from then on a transfer cut short may have left it made.
    using Copying = std::function<void()>;

    // What letting the original go came to: 1 when it went into the Trash, else 0; `vanished` when its
    // server no longer held it.
    struct LetGo {
        int count = 0;
        bool vanished = false;
    };

    TransferWriter(MailStore store, FolderWriter folders, RawReader raw)
        : store_(std::move(store)), folders_(std::move(folders)), raw_(std::move(raw)) {}

    boost::asio::awaitable<void> transfer(MessageEntry entry, FolderRecord source, FolderRecord destination,
                                          AccountRecord account, std::string action,
                                          Copying copying = {}) const;

    // The copy's UID; none when it was not confirmed.
    boost::asio::awaitable<std::optional<std::int64_t>> append(std::vector<std::uint8_t> bytes,
                                                               MessageEntry entry, FolderRecord destination,
                                                               AccountRecord account,
                                                               std::string action) const;
    // Fails only when cancelled.
    boost::asio::awaitable<LetGo> letGo(MessageEntry entry, FolderRecord source,
                                        std::optional<FolderRecord> trash, AccountRecord account,
                                        std::string action) const;
    // Always fails: sourceKept once the copy is in the destination's Trash, else inBothPlaces.
    boost::asio::awaitable<void> takeBack(std::int64_t uid, bool isSeen, FolderRecord destination,
                                          AccountRecord account, std::string action) const;

private:
    // The bytes only when they are the whole message as the store holds it: a header block, or a read cut
    // short, would stand in for the message and the original would be let go for it.
    boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>>
    wholeBytes(const MessageEntry& entry, const std::string& action) const;

    MailStore store_;
    FolderWriter folders_;
    RawReader raw_;
};

} // namespace tolmo
