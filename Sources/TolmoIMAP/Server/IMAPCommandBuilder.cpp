/*
 * Builds the LIST and UID FETCH commands and the attribute lists for fetches, without sending
 * anything. Builders that take UIDs or a mod-sequence give no command when the input can't be put
 * on the wire, so callers must check for that before running it.
 */
#include "TolmoIMAP/Server/IMAPCommandBuilder.h"

#include "TolmoIMAP/Connection/IMAPSession.h"

namespace tolmo::imap::IMAPCommandBuilder {

namespace {

// IMAP UIDs are nonzero 32-bit numbers, while callers hold them in 64 signed bits.
constexpr std::int64_t largestUID = 4294967295;

bool isWireUID(std::int64_t uid) {
    return uid >= 1 && uid <= largestUID;
}

FetchItem item(FetchItem::Kind kind) {
    return FetchItem{kind, {}};
}

// These attributes are Gmail's own extension; another server may refuse the whole FETCH over them.
void addGmailIdentifiers(std::vector<FetchItem>& items, bool gmail) {
    if (!gmail)
        return;
    items.push_back(item(FetchItem::Kind::gmailMessageID));
    items.push_back(item(FetchItem::Kind::gmailThreadID));
}

const std::vector<FetchItem> uidAndFlags{item(FetchItem::Kind::uid), item(FetchItem::Kind::flags)};

} // namespace

std::vector<StatusItem> statusItems(bool condStore, bool objectID) {
    std::vector<StatusItem> items{StatusItem::messages, StatusItem::unseen, StatusItem::uidNext,
                                  StatusItem::uidValidity};
    // The extension items are added only on request, as a server that doesn't know one may reject
    // the whole command.
    if (condStore)
        items.push_back(StatusItem::highestModSeq);
    if (objectID)
        items.push_back(StatusItem::mailboxID);
    return items;
}

Command listStatus(bool condStore, bool objectID) {
    // The empty reference with "*" matches folders at every depth.
    return ListCommand{{}, bytesOf("*"), statusItems(condStore, objectID)};
}

std::optional<Command> heldUIDs(const std::vector<std::int64_t>& uids) {
    auto set = IMAPSession::uidSet(uids);
    // IMAP has no way to write an empty set, so without one there is nothing to ask.
    if (!set)
        return std::nullopt;
    return UIDFetchCommand{std::move(*set), {item(FetchItem::Kind::uid)}, std::nullopt};
}

std::optional<Command> arrivals(const std::vector<std::int64_t>& uids) {
    auto set = IMAPSession::uidSet(uids);
    if (!set)
        return std::nullopt;
    return UIDFetchCommand{
        std::move(*set), {item(FetchItem::Kind::uid), item(FetchItem::Kind::internalDate)}, std::nullopt};
}

std::optional<Command> flagsIn(std::int64_t first, std::int64_t last) {
    // Checked before narrowing: 4294967296 would otherwise become 0. The bounds may come in either
    // order, so 9 and 3 ask for 3:9.
    if (!isWireUID(first) || !isWireUID(last))
        return std::nullopt;
    auto low = std::uint32_t(std::min(first, last));
    auto high = std::uint32_t(std::max(first, last));
    return UIDFetchCommand{SequenceSet{{SequenceRange{low, high}}}, uidAndFlags, std::nullopt};
}

std::optional<Command> flagsChangedSince(std::int64_t modSeq) {
    // A negative value would turn into a huge unsigned one, -1 into 18446744073709551615; 0 is let
    // through.
    if (modSeq < 0)
        return std::nullopt;
    return UIDFetchCommand{SequenceSet::all(), uidAndFlags, std::uint64_t(modSeq)};
}

std::vector<FetchItem> headerAttributes(bool gmail) {
    // The header is fetched with PEEK, so reading it doesn't set the \Seen flag.
    std::vector<FetchItem> items{
        item(FetchItem::Kind::uid),
        item(FetchItem::Kind::flags),
        item(FetchItem::Kind::internalDate),
        item(FetchItem::Kind::rfc822Size),
        item(FetchItem::Kind::bodyStructure),
        FetchItem{FetchItem::Kind::bodyPeek, Section{Section::Kind::header, {}, {}}}};
    addGmailIdentifiers(items, gmail);
    return items;
}

std::vector<FetchItem> identityAttributes(bool gmail) {
    // A copy, so the Gmail items don't end up in the shared list the flag fetches use.
    auto items = uidAndFlags;
    addGmailIdentifiers(items, gmail);
    return items;
}

} // namespace tolmo::imap::IMAPCommandBuilder
