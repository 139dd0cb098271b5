// Rows made again from the files and markers of the mail tree.
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailRebuild.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/MessageFileRead.h"
#include "TolmoStore/MessageIdentity.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace tolmo::MailRebuild {
namespace {

// A missing date becomes 0, the start of 1970, so such a message falls towards the old end of
// lists ordered by sentAt.
double unixSeconds(std::optional<std::chrono::system_clock::time_point> date) {
    if (!date)
        return 0;
    return std::chrono::duration<double>(date->time_since_epoch()).count();
}

bool isInboxPath(std::string_view path) {
    constexpr std::string_view inbox = "INBOX";
    // The sizes must be compared first, because std::equal reads as many characters of `inbox` as
    // `path` has. Only ASCII letters are folded, whatever the locale: "Inbox" matches,
    // "INBOX/Sent" does not.
    return path.size() == inbox.size() &&
           std::equal(path.begin(), path.end(), inbox.begin(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b; });
}

// The last component of a folder directory, empty components ignored.
std::string lastComponent(const std::string& directory) {
    std::string last;
    std::size_t start = 0;
    while (start <= directory.size()) {
        // With no further slash, find gives npos and min turns it into the length, so the last
        // component is taken and the next start ends the loop. "a/b//" gives "b"; "//" has no
        // component and is returned whole.
        const std::size_t end = std::min(directory.find('/', start), directory.size());
        if (end > start)
            last = directory.substr(start, end - start);
        start = end + 1;
    }
    return last.empty() ? directory : last;
}

// Two directories whose markers name one path (left by a folder move cut short) make one folder: the one
// holding more files, the first on a tie; the other is left on disk as it is.
std::vector<MailTree::Listing> onePerPath(std::vector<MailTree::Listing> listings) {
    std::map<std::string, std::size_t> kept; // by path, the index in `result`
    std::vector<MailTree::Listing> result;
    for (auto& listing : listings) {
        // The path is copied into the map before the listing is moved from. A fuller listing later
        // takes over the same slot, so the stored indexes stay valid: directories with 3, 5 and 5
        // files for one path leave the second, in the first one's place.
        auto [found, isNew] = kept.emplace(listing.marker.path, result.size());
        if (isNew)
            result.push_back(std::move(listing));
        else if (listing.files.size() > result[found->second].files.size())
            result[found->second] = std::move(listing);
    }
    return result;
}

} // namespace

// Maps the file number of each stored copy's file to its message, so that another link to the same
// file can be recognised without reading it. Folders without a directory are left out, as are
// copies with no file under either name.
FileNumbers fileNumbers(std::int64_t accountID, Connection& db, const MailTree& tree) {
    FileNumbers numbers;
    db.fetchAll(
        "SELECT placement.messageID, placement.uid, folder.directory, account.address\n"
        "FROM placement\n"
        "JOIN folder ON folder.id = placement.folderID\n"
        "JOIN account ON account.id = folder.accountID\n"
        "WHERE folder.accountID = ? AND folder.directory IS NOT NULL",
        [&](const Row& row) {
            const MailTree::Placement at{{row.get<std::string>(3), row.get<std::string>(2)},
                                         row.get<std::int64_t>(1)};
            // The whole file's name is tried first, then the header block's.
            auto number = MailTree::fileNumber(tree.fileURL(at, false));
            if (!number)
                number = MailTree::fileNumber(tree.fileURL(at, true));
            if (number)
                numbers[*number] = row.get<std::int64_t>(0);
            return 0;
        },
        accountID);
    return numbers;
}

std::optional<std::int64_t> message(const MailTree::File& file, const FolderRecord& folder,
                                    const MailTree::Folder& place, std::int64_t uidValidity, Connection& db,
                                    const MailTree& tree, const HeaderReader& headers) {
    const MailTree::Placement at{place, file.uid};
    // The state is read from disk again, not taken from `file`, and decides which of the two names
    // is opened.
    const ByteState state = tree.state(at);
    if (state == ByteState::none)
        return std::nullopt;
    // Gone between the look and the read: as good as never there.
    const auto bytes = readMessageFile(tree.fileURL(at, state == ByteState::headers));
    if (!bytes)
        return std::nullopt;
    const MessageHeaderFields fields = headers(*bytes);
    // A file yields only its Message-ID header, folder path, UID validity and UID to build an
    // identity from. If the server later names the copy otherwise, `apply` corrects it.
    const std::string identity =
        MessageIdentity::of(std::nullopt, fields.messageIDHeader, folder.path, uidValidity, file.uid);
    // A message already stored under this identity is reused unchanged, so the file becomes one
    // more copy of it.
    if (auto found = db.fetchValue<std::int64_t>(
            "SELECT id FROM message WHERE accountID = ? AND identity = ?", folder.accountID, identity))
        return found;
    // A header block is not the message: its size is the one kept with the file when it was written.
    const std::int64_t size = state == ByteState::headers
                                  ? tree.wholeSize(at).value_or(std::int64_t(bytes->size()))
                                  : std::int64_t(bytes->size());
    MessageRecord record(folder.accountID, identity, std::nullopt, fields, unixSeconds(fields.date), size,
                         std::nullopt);
    RecordRows::insert(db, record);
    return record.id;
}

// Makes placements, and messages where needed, for files of one folder. The folder must already
// have its row id, and the UIDs must have no placement there yet: callers clear the rows first or
// pass only files without one. `numbers` is read and extended, so a caller going through several
// folders with one map joins links across them.
void adopt(const std::vector<MailTree::File>& files, const FolderRecord& folder,
           const MailTree::Folder& place, std::int64_t uidValidity, FileNumbers& numbers, Connection& db,
           const MailTree& tree, const HeaderReader& headers) {
    // A UID may turn up with more than one file; the one with the highest state stands for it.
    std::map<std::int64_t, MailTree::File> best; // by UID
    for (const auto& file : files) {
        auto [kept, isNew] = best.emplace(file.uid, file);
        if (!isNew && file.state > kept->second.state)
            kept->second = file;
    }
    // Groups of links of one file, each in UID order (the map's), taken by their lowest UID.
    std::vector<std::vector<MailTree::File>> groups;
    // If UIDs 4 and 9 link to one file and 7 to another, the groups are {4, 9} and {7}: three
    // placements, but at most two files read.
    std::unordered_map<std::uint64_t, std::size_t> groupOf;
    for (const auto& [uid, file] : best) {
        auto [found, isNew] = groupOf.emplace(file.fileNumber, groups.size());
        if (isNew)
            groups.emplace_back();
        groups[found->second].push_back(file);
    }
    for (const auto& group : groups) {
        const std::uint64_t number = group.front().fileNumber;
        std::optional<std::int64_t> messageID;
        if (auto known = numbers.find(number); known != numbers.end())
            messageID = known->second;
        else
            messageID = message(group.front(), folder, place, uidValidity, db, tree, headers);
        // The group's first file could not be read, so none of its links gets a row.
        if (!messageID)
            continue;
        numbers[number] = *messageID;
        for (const auto& file : group) {
            // Rows start with default flags, as the listing's files give none; `apply` later
            // writes the server's.
            PlacementRecord placement(*messageID, *folder.id, file.uid, MessageFlags{});
            RecordRows::insert(db, placement);
        }
        // Settled only after the whole group is inserted, so that all its copies are in the
        // database by then.
        MailStore::settle(*messageID, db, tree);
    }
}

void rebuildFolder(std::int64_t folderID, Connection& db, const MailTree& tree, const HeaderReader& headers) {
    auto folder = RecordRows::fetchOne<FolderRecord>(db, folderID);
    if (!folder)
        return;
    const auto place = MailStore::treeFolder(*folder, db);
    if (!place)
        return;
    // The message ids must be collected before the delete, since the placements are what ties them
    // to this folder. Pruning then looks only at messages that may have lost their last copy.
    const auto old = db.fetchAll(
        "SELECT messageID FROM placement WHERE folderID = ?",
        [](const Row& row) { return row.get<std::int64_t>(0); }, folderID);
    db.execute("DELETE FROM placement WHERE folderID = ?", folderID);
    MailStore::pruneOrphans({old.begin(), old.end()}, db);

    // The marker's UID validity wins over the stored one. Without a listing the stored value
    // stays, but the folder is left without placements.
    const auto listing = tree.listing(*place);
    if (listing && listing->marker.uidValidity)
        folder->uidValidity = listing->marker.uidValidity;
    db.execute("UPDATE folder SET uidValidity = ?, syncedAt = NULL WHERE id = ?", folder->uidValidity,
               folderID);
    if (!listing || !folder->uidValidity)
        return;
    // Built after the delete, so it holds only files of the account's other folders. A link shared
    // with one of them rejoins that folder's message.
    auto numbers = fileNumbers(folder->accountID, db, tree);
    adopt(listing->files, *folder, *place, *folder->uidValidity, numbers, db, tree, headers);
}

void rebuildAccount(std::int64_t accountID, Connection& db, const MailTree& tree,
                    const HeaderReader& headers) {
    const auto account = RecordRows::fetchOne<AccountRecord>(db, accountID);
    if (!account)
        return;
    db.execute("DELETE FROM folder WHERE accountID = ?", accountID);
    db.execute("DELETE FROM message WHERE accountID = ?", accountID);
    // Starts empty, as the account's messages have just been deleted, and is shared by all its
    // folders, so a file linked into two of them becomes one message.
    FileNumbers numbers;
    for (const auto& listing : onePerPath(tree.enumerate(account->address))) {
        // The display name comes from the directory, and inbox is the only role that can be told
        // from a path; other folders get none.
        FolderRecord folder(
            accountID, listing.marker.path, lastComponent(listing.directory), std::nullopt,
            isInboxPath(listing.marker.path) ? std::optional(FolderRole::inbox) : std::nullopt, true);
        folder.uidValidity = listing.marker.uidValidity;
        folder.directory = listing.directory;
        RecordRows::insert(db, folder);
        // Identities are built with the UID validity, so a folder whose marker lacks it gets its
        // row but no messages.
        if (folder.uidValidity)
            adopt(listing.files, folder, {account->address, listing.directory}, *folder.uidValidity, numbers,
                  db, tree, headers);
    }
}

} // namespace tolmo::MailRebuild
