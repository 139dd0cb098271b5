#pragma once

// The commands the session and the writer build from their arguments; none where the arguments leave
// nothing to ask, so that nothing is sent.

#include "TolmoIMAP/Command.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tolmo::imap::IMAPCommandBuilder {

// MESSAGES UNSEEN UIDNEXT UIDVALIDITY, then HIGHESTMODSEQ with CONDSTORE and MAILBOXID with OBJECTID.
std::vector<StatusItem> statusItems(bool condStore, bool objectID);
// LIST "" "*" RETURN (STATUS (items)).
Command listStatus(bool condStore, bool objectID);
// UID FETCH of the set with (UID).
std::optional<Command> heldUIDs(const std::vector<std::int64_t>& uids);
// UID FETCH first:last (UID FLAGS), when both ends are wire UIDs.
std::optional<Command> flagsIn(std::int64_t first, std::int64_t last);
// UID FETCH 1:* (UID FLAGS) (CHANGEDSINCE modSeq), for a modification sequence of at least 0.
std::optional<Command> flagsChangedSince(std::int64_t modSeq);
// UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE BODY.PEEK[HEADER], then Gmail's identifiers.
std::vector<FetchItem> headerAttributes(bool gmail);
// UID FLAGS, then Gmail's identifiers.
std::vector<FetchItem> identityAttributes(bool gmail);
// UID FETCH of the set with (UID INTERNALDATE).
std::optional<Command> arrivals(const std::vector<std::int64_t>& uids);

} // namespace tolmo::imap::IMAPCommandBuilder
