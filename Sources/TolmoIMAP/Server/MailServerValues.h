#pragma once

// The plain values the mail engine gets from a mail server. UIDs are signed 64-bit everywhere here; only 1 to
// 4294967295 can name a message on the wire.

#include "TolmoMIME/PartShape.h"
#include "TolmoIMAP/Bytes.h"
#include "TolmoShared/MailValues.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo::imap {

// Whether one of the UIDs can name a message on the wire.
bool namesWireUID(const std::vector<std::int64_t>& uids);

// A folder as the server lists it.
struct ListedFolder {
    // The mailbox name exactly as the server sent it, bytes unchanged, so that every command about the
    // folder names the same mailbox; it need not be UTF-8.
    std::string path;
    // What the user sees: the last non-empty component decoded from modified UTF-7 (anything that does not
    // decode shown with U+FFFD), the whole decoded path without a delimiter, "Inbox" for the inbox.
    std::string name;
    std::optional<std::string> delimiter; // one character
    std::optional<FolderRole> role;
    bool isSelectable = true;

    friend bool operator==(const ListedFolder&, const ListedFolder&) = default;
};

// A folder's counters, from STATUS or from an EXAMINE.
struct FolderStatus {
    std::int64_t uidValidity = 0;
    std::int64_t messageCount = 0;
    std::optional<std::int64_t> unseenCount; // STATUS UNSEEN only; never after an EXAMINE
    std::optional<std::int64_t> uidNext;
    std::optional<std::int64_t> highestModSeq; // absent beyond the signed 64-bit range
    std::optional<std::string> mailboxID = std::nullopt; // where the server offers OBJECTID

    friend bool operator==(const FolderStatus&, const FolderStatus&) = default;
};

// What one header fetch gives for one message.
struct FetchedMessage {
    std::int64_t uid = 0;
    std::optional<std::uint64_t> gmailMessageID;
    std::optional<std::uint64_t> gmailThreadID;
    Bytes header; // BODY[HEADER] as sent, the ending empty line included; empty when none came
    std::optional<PartShape> shape;
    std::optional<std::chrono::system_clock::time_point> receivedAt;
    std::int64_t size = 0;
    MessageFlags flags;

    FetchedMessage() = default;
    explicit FetchedMessage(std::int64_t uid) : uid(uid) {}

    friend bool operator==(const FetchedMessage&, const FetchedMessage&) = default;
};

// What an identity fetch gives for one message.
struct FetchedIdentity {
    std::int64_t uid = 0;
    MessageFlags flags;
    std::optional<std::uint64_t> gmailMessageID;
    std::optional<std::uint64_t> gmailThreadID;

    friend bool operator==(const FetchedIdentity&, const FetchedIdentity&) = default;
};

// The flag a writer sets or clears.
enum class MessageFlag { seen, flagged };

std::string_view rawValue(MessageFlag flag);
// Exactly "seen" or "flagged", compared with case.
std::optional<MessageFlag> messageFlagFromRawValue(std::string_view text);
// "\Seen", "\Flagged".
std::string_view imapFlag(MessageFlag flag);

// How one IDLE period ended.
enum class IdleEnd {
    moved, // the server reported a change in the examined folder
    woken, // the caller's wake closure returned first
};

} // namespace tolmo::imap
