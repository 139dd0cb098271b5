#pragma once

#include "TolmoStore/FolderRecord.h"
#include "TolmoStore/MailTree.h"
#include "TolmoStore/MessageHeaderFields.h"
#include "TolmoStore/ServerPlacement.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

namespace tolmo {

class Connection;

// Database rows made again from the mail tree: every message file carries its UID in its name, every folder
// directory a marker with the folder's path and UIDVALIDITY, and all copies of one message are hard links
// of one file. Each operation runs inside a write transaction the caller opened and throws the first error
// of any step, which rolls that transaction back (tree steps done stay done). The tree is only read, but for
// the links settling makes and the markers and deletions of a sweep.
namespace MailRebuild {

// Reads the header fields of a whole message or of a header block; callable from any thread, never fails.
using HeaderReader = std::function<MessageHeaderFields(std::span<const std::uint8_t>)>;
// Message id by file number: a file linked to a copy already known belongs to that copy's message.
using FileNumbers = std::unordered_map<std::uint64_t, std::int64_t>;

// The file numbers of every copy of the account that has a file.
FileNumbers fileNumbers(std::int64_t accountID, Connection& db, const MailTree& tree);

// The message the file belongs to, by its Message-ID or else its location, created (without a byte state)
// when the account has none; none when the file has gone.
std::optional<std::int64_t> message(const MailTree::File& file, const FolderRecord& folder,
                                    const MailTree::Folder& place, std::int64_t uidValidity, Connection& db,
                                    const MailTree& tree, const HeaderReader& headers);

// Places the files in the folder, every flag false, the best file per UID; files that are links of one
// another become copies of one message, and each file's headers are read at most once.
void adopt(const std::vector<MailTree::File>& files, const FolderRecord& folder,
           const MailTree::Folder& place, std::int64_t uidValidity, FileNumbers& numbers, Connection& db,
           const MailTree& tree, const HeaderReader& headers);

// The folder's placements made again from its directory; the folder is then marked never synced.
void rebuildFolder(std::int64_t folderID, Connection& db, const MailTree& tree, const HeaderReader& headers);
// Every folder and message of the account made again from the account's directories.
void rebuildAccount(std::int64_t accountID, Connection& db, const MailTree& tree,
                    const HeaderReader& headers);

// Reconciles the folder's directory with its placements and the UIDs the server lists: restores a missing
// marker, adopts listed files the rows lost, deletes files neither side holds, settles copies whose files
// disagree with their message's byte state.
void sweep(std::int64_t folderID, const std::set<std::int64_t>& listed, Connection& db, const MailTree& tree,
           const HeaderReader& headers);

// The server's flags, Gmail identities and threads for the folder's copies, by UID.
void apply(const std::map<std::int64_t, ServerPlacement>& placements, std::int64_t folderID, Connection& db,
           const MailTree& tree);

} // namespace MailRebuild
} // namespace tolmo
