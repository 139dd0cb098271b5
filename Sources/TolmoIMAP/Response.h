#pragma once

#include "TolmoIMAP/BodyStructure.h"
#include "TolmoIMAP/Bytes.h"
#include "TolmoIMAP/Command.h"
#include "TolmoIMAP/InternalDate.h"
#include "TolmoIMAP/SequenceSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolmo::imap {

// ---- Response codes: the bracketed part of a status response's text.

struct CapabilityCode {
    std::vector<std::string> names; // as sent; compare upper-cased
    bool operator==(const CapabilityCode&) const = default;
};
struct UIDValidityCode {
    std::uint32_t value = 0;
    bool operator==(const UIDValidityCode&) const = default;
};
struct UIDNextCode {
    std::uint32_t value = 0;
    bool operator==(const UIDNextCode&) const = default;
};
// Absent when the server's value is beyond the signed 64-bit range the rest of the client works in.
struct HighestModSeqCode {
    std::optional<std::int64_t> value;
    bool operator==(const HighestModSeqCode&) const = default;
};
// RFC 8474: the server's own name for the folder, which stays with it through renames.
struct MailboxIDCode {
    std::string id;
    bool operator==(const MailboxIDCode&) const = default;
};
struct CopyUIDCode {
    std::uint32_t uidValidity = 0;
    SequenceSet source;
    SequenceSet destination;
    bool operator==(const CopyUIDCode&) const = default;
};
struct AppendUIDCode {
    std::uint32_t uidValidity = 0;
    SequenceSet uids;
    bool operator==(const AppendUIDCode&) const = default;
};
// Every other code (ALERT, PERMANENTFLAGS, READ-ONLY, UNSEEN, ...): its name, upper-cased.
struct OtherCode {
    std::string name;
    bool operator==(const OtherCode&) const = default;
};

using ResponseCode = std::variant<CapabilityCode, UIDValidityCode, UIDNextCode, HighestModSeqCode,
                                  MailboxIDCode, CopyUIDCode, AppendUIDCode, OtherCode>;

struct ResponseText {
    std::optional<ResponseCode> code;
    std::string text;
    bool operator==(const ResponseText&) const = default;
};

// ---- Responses. One type per response; the parser gives a ParseError instead of failing.

enum class Status { ok, no, bad, bye, preauth };

// As written on the wire: "OK", "NO", "BAD", "BYE", "PREAUTH".
constexpr const char* statusWord(Status status) {
    switch (status) {
    case Status::ok:
        return "OK";
    case Status::no:
        return "NO";
    case Status::bad:
        return "BAD";
    case Status::bye:
        return "BYE";
    case Status::preauth:
        return "PREAUTH";
    }
    return "";
}

struct TaggedResponse {
    std::string tag;
    Status status = Status::ok; // ok, no or bad
    ResponseText text;
    bool operator==(const TaggedResponse&) const = default;
};

struct UntaggedStatus {
    Status status = Status::ok;
    ResponseText text;
    bool operator==(const UntaggedStatus&) const = default;
};

struct CapabilityResponse {
    std::vector<std::string> names;
    bool operator==(const CapabilityResponse&) const = default;
};

struct ListResponse {
    std::vector<std::string> attributes;
    std::optional<char> delimiter; // absent for NIL
    Bytes mailbox;
    bool operator==(const ListResponse&) const = default;
};

struct StatusResponse {
    Bytes mailbox;
    std::optional<std::uint32_t> messages;
    std::optional<std::uint32_t> recent;
    std::optional<std::uint32_t> uidNext;
    std::optional<std::uint32_t> uidValidity;
    std::optional<std::uint32_t> unseen;
    std::optional<std::int64_t> highestModSeq; // absent beyond the signed 64-bit range
    std::optional<std::string> mailboxID;
    bool operator==(const StatusResponse&) const = default;
};

// The numbers of "* SEARCH". A very long answer arrives as several SearchResponse values in order, so
// that no response needs more memory than a bounded piece of it.
struct SearchResponse {
    std::vector<std::uint32_t> numbers;
    bool operator==(const SearchResponse&) const = default;
};

struct ExistsResponse {
    std::uint32_t count = 0;
    bool operator==(const ExistsResponse&) const = default;
};
struct RecentResponse {
    std::uint32_t count = 0;
    bool operator==(const RecentResponse&) const = default;
};
struct ExpungeResponse {
    std::uint32_t sequenceNumber = 0;
    bool operator==(const ExpungeResponse&) const = default;
};
struct FlagsResponse {
    std::vector<std::string> flags;
    bool operator==(const FlagsResponse&) const = default;
};

// "* VANISHED [(EARLIER)] uid-set". A very long set arrives as several values, like SEARCH.
struct VanishedResponse {
    bool earlier = false;
    SequenceSet uids;
    bool operator==(const VanishedResponse&) const = default;
};

// Untagged data of a kind this client does not read (ENABLED, NAMESPACE, ID, ...): its name, upper-cased.
// The rest of the response was passed over.
struct OtherResponse {
    std::string name;
    bool operator==(const OtherResponse&) const = default;
};

// ---- FETCH, as a stream of events.

struct FetchStart {
    std::uint32_t number = 0;
    bool isUID = false; // the UID-only form "* n UIDFETCH"
    bool operator==(const FetchStart&) const = default;
};

struct FlagsAttribute {
    std::vector<std::string> flags;
    bool operator==(const FlagsAttribute&) const = default;
};
struct UIDAttribute {
    std::uint32_t uid = 0;
    bool operator==(const UIDAttribute&) const = default;
};
struct InternalDateAttribute {
    InternalDate date;
    bool operator==(const InternalDateAttribute&) const = default;
};
struct SizeAttribute {
    std::uint64_t size = 0;
    bool operator==(const SizeAttribute&) const = default;
};
// BODYSTRUCTURE, or its non-extensible form BODY. `isValid` is false when the server's structure was not
// well formed; the tree is then empty.
struct BodyStructureAttribute {
    bool isValid = false;
    BodyStructure structure;
    bool operator==(const BodyStructureAttribute&) const = default;
};
struct GmailMessageIDAttribute {
    std::uint64_t id = 0;
    bool operator==(const GmailMessageIDAttribute&) const = default;
};
struct GmailThreadIDAttribute {
    std::uint64_t id = 0;
    bool operator==(const GmailThreadIDAttribute&) const = default;
};
// Parsed and passed over: ENVELOPE, MODSEQ, X-GM-LABELS and every attribute not named above. Its name,
// upper-cased.
struct OtherAttribute {
    std::string name;
    bool operator==(const OtherAttribute&) const = default;
};

using FetchAttribute =
    std::variant<FlagsAttribute, UIDAttribute, InternalDateAttribute, SizeAttribute, BodyStructureAttribute,
                 GmailMessageIDAttribute, GmailThreadIDAttribute, OtherAttribute>;

struct FetchAttributeEvent {
    FetchAttribute attribute;
    bool operator==(const FetchAttributeEvent&) const = default;
};

// What a streamed section holds: a body section (BODY[...]), a BINARY[...] section or one of the RFC822
// forms.
struct StreamedSection {
    enum class Family { body, binary, rfc822, rfc822Header, rfc822Text };
    Family family = Family::body;
    Section section;                     // for body and binary
    std::optional<std::uint64_t> origin; // "<n>" of a partial fetch
    bool operator==(const StreamedSection&) const = default;
};

// A section's bytes come as begin, any number of chunks, end; its size is what the server declared (0 for
// NIL), and it is never trusted for an allocation.
struct StreamingBegin {
    StreamedSection kind;
    std::uint64_t length = 0;
    bool operator==(const StreamingBegin&) const = default;
};
struct StreamingBytes {
    Bytes bytes;
    bool operator==(const StreamingBytes&) const = default;
};
struct StreamingEnd {
    bool operator==(const StreamingEnd&) const = default;
};
struct FetchEnd {
    bool operator==(const FetchEnd&) const = default;
};
// The end of a message's response that could not be parsed whole, in place of FetchEnd: the attributes
// already given for it may be incomplete. `number` is FetchStart's; `uid` is the UID when it was read
// before the fault (or the number of the UID-only form).
struct FetchFailedEnd {
    std::uint32_t number = 0;
    std::optional<std::uint32_t> uid;
    std::string reason;
    bool operator==(const FetchFailedEnd&) const = default;
};

// ---- Continuation requests, as the parser sees them ("+ text"); the client codec reads them by context.

struct ContinuationRequest {
    Bytes text;
    bool operator==(const ContinuationRequest&) const = default;
};

// The client codec's readings of a continuation request.
struct AuthenticationChallenge {
    Bytes bytes; // decoded from base64
    bool operator==(const AuthenticationChallenge&) const = default;
};
struct IdleStarted {
    bool operator==(const IdleStarted&) const = default;
};

// What could not be parsed outside a FETCH (inside one it is a FetchFailedEnd). The parser skips to the next
// line and goes on.
struct ParseError {
    std::string reason;
    bool operator==(const ParseError&) const = default;
};

using Response = std::variant<TaggedResponse, UntaggedStatus, CapabilityResponse, ListResponse,
                              StatusResponse, SearchResponse, ExistsResponse, RecentResponse, ExpungeResponse,
                              FlagsResponse, VanishedResponse, OtherResponse, FetchStart, FetchAttributeEvent,
                              StreamingBegin, StreamingBytes, StreamingEnd, FetchEnd, FetchFailedEnd,
                              ContinuationRequest, AuthenticationChallenge, IdleStarted, ParseError>;

} // namespace tolmo::imap
