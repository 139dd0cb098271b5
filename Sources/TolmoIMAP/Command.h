#pragma once

#include "TolmoIMAP/Bytes.h"
#include "TolmoIMAP/InternalDate.h"
#include "TolmoIMAP/SequenceSet.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolmo::imap {

// The typed commands this client sends. Mailbox names and every other string from outside are bytes or
// text as they are; the encoder chooses atom, quoted string or literal for each.

struct CapabilityCommand {};
struct NoopCommand {};
struct LogoutCommand {};

struct LoginCommand {
    std::string user;
    std::string password;
};

// SASL-IR: with an initial response it travels on the command line, base64 encoded ("=" when empty).
struct AuthenticateCommand {
    std::string mechanism;
    std::optional<Bytes> initialResponse;
};

enum class StatusItem { messages, recent, uidNext, uidValidity, unseen, highestModSeq, mailboxID };

struct ListCommand {
    Bytes reference;
    Bytes pattern;
    // LIST-STATUS: RETURN (STATUS (items)) when not empty.
    std::vector<StatusItem> returnStatus;
};

struct StatusCommand {
    Bytes mailbox;
    std::vector<StatusItem> items;
};

struct SelectCommand {
    enum class Mode { select, examine };
    Mode mode = Mode::select;
    Bytes mailbox;
    bool condStore = false;
};

// A calendar day as SEARCH writes it ("6-Mar-2025").
struct SearchDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct UIDSearchCommand {
    // ALL when absent.
    std::optional<SearchDate> since;
};

// The part of a message a body section names: BODY[], BODY[HEADER], BODY[1.2.TEXT] and so on.
struct Section {
    enum class Kind { complete, header, headerFields, headerFieldsNot, text, mime };
    Kind kind = Kind::complete;
    std::vector<std::uint32_t> part;
    std::vector<std::string> fields; // for headerFields and headerFieldsNot

    bool operator==(const Section&) const = default;
};

struct FetchItem {
    enum class Kind {
        uid,
        flags,
        internalDate,
        rfc822Size,
        bodyStructure,
        envelope,
        modSeq,
        gmailMessageID,
        gmailThreadID,
        gmailLabels,
        body,     // BODY[section], which sets \Seen
        bodyPeek, // BODY.PEEK[section]
    };
    Kind kind = Kind::uid;
    Section section; // for body and bodyPeek
};

struct UIDFetchCommand {
    SequenceSet uids;
    std::vector<FetchItem> items;
    std::optional<std::uint64_t> changedSince;
};

struct UIDStoreCommand {
    enum class Change { add, remove, replace };
    SequenceSet uids;
    Change change = Change::add;
    bool silent = true;
    std::vector<std::string> flags; // "\Seen", "$Label"
};

struct UIDMoveCommand {
    SequenceSet uids;
    Bytes mailbox;
};

struct IdleCommand {};

// UNSELECT: leaves the selected folder without expunging, whatever the mode it was selected in.
struct UnselectCommand {};

using Command = std::variant<CapabilityCommand, NoopCommand, LogoutCommand, LoginCommand, AuthenticateCommand,
                             ListCommand, StatusCommand, SelectCommand, UIDSearchCommand, UIDFetchCommand,
                             UIDStoreCommand, UIDMoveCommand, IdleCommand, UnselectCommand>;

struct TaggedCommand {
    std::string tag;
    Command command;
};

// What APPEND uploads: the message's flags, its internal date and its size.
struct AppendDescription {
    std::vector<std::string> flags;
    std::optional<InternalDate> internalDate;
    std::uint64_t byteCount = 0;
    bool binary = false; // a "~{n}" literal (BINARY)
};

// APPEND travels in five parts so that the message bytes can be handed over in pieces.
struct AppendStart {
    std::string tag;
    Bytes mailbox;
};
struct AppendBeginMessage {
    AppendDescription description;
};
struct AppendBytes {
    Bytes bytes;
};
struct AppendEndMessage {};
struct AppendFinish {};

// The answer to an AUTHENTICATE challenge: base64 of the bytes on a line of its own; empty bytes give an
// empty line.
struct ContinuationAnswer {
    Bytes bytes;
};

// "DONE", leaving IDLE.
struct IdleDone {};

using ClientMessage = std::variant<TaggedCommand, AppendStart, AppendBeginMessage, AppendBytes,
                                   AppendEndMessage, AppendFinish, ContinuationAnswer, IdleDone>;

} // namespace tolmo::imap
