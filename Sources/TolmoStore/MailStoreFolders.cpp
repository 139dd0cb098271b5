/*
 * Keeps an account's folder rows and their directories on disk in step through listing, renaming,
 * opening and cleanup. A directory carries a marker with the folder's path and UID validity, and
 * that marker is what lets a directory be matched to its row again after an interrupted move. New
 * directories are chosen against both the rows and what lies on disk, so existing files are not
 * taken over. Changes that touch both sides run through writeWithTree, while plain counter and
 * timestamp updates go straight to the database.
 */
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/FolderDirectories.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeTransaction.h"

#include <algorithm>

namespace tolmo {
namespace {

std::vector<FolderRecord> foldersOf(std::int64_t accountID, Connection& db) {
    return RecordRows::fetchAll<FolderRecord>(db, "WHERE accountID = ?", {accountID});
}

// Path to directory of the given folders; a later folder of the same path overrides.
std::map<std::string, std::string> placedDirectories(const std::vector<FolderRecord>& folders) {
    std::map<std::string, std::string> placed;
    for (const auto& folder : folders) {
        // A later row without a directory also cancels an earlier one of the same path, so the map
        // reflects the last row given.
        if (folder.directory)
            placed[folder.path] = *folder.directory;
        else
            placed.erase(folder.path);
    }
    return placed;
}

// Counts the non-empty parts of the directory, and gives 0 for a folder without one. For "a//b"
// the parts end at 1, 2 and 4; the middle one is empty and is skipped, so the depth is 2. The end
// is clamped to the string's size, so the last part is counted and the next start lies past the
// end, which stops the loop.
std::size_t depth(const FolderRecord& folder) {
    if (!folder.directory)
        return 0;
    std::size_t parts = 0;
    std::size_t start = 0;
    const std::string& directory = *folder.directory;
    while (start <= directory.size()) {
        const auto end = std::min(directory.find('/', start), directory.size());
        if (end > start)
            ++parts;
        start = end + 1;
    }
    return parts;
}

// Directories for new places of folders: besides the rows' directories, a directory on disk that holds
// anything but a marker is taken too (the files of a change cut short, or of a folder no row knows any more),
// so no folder ever moves onto or takes over another's files. `own` is the directory the folder leaves.
std::map<std::string, std::string> chooseDirectories(const std::vector<FolderDirectories::Folder>& folders,
                                                     const std::map<std::string, std::string>& placed,
                                                     const std::string& account, const MailTree& tree,
                                                     const std::optional<std::string>& own = std::nullopt) {
    std::vector<std::string> occupied;
    // Each round asks for an assignment and adds the chosen directories that turn out to hold
    // something to the occupied list, then asks again. A round that adds nothing means the whole
    // choice is free. The loop can finish only if assign stays away from the names in that list,
    // since a name chosen again would be added again.
    for (;;) {
        auto chosen = FolderDirectories::assign(folders, placed, occupied);
        const std::size_t before = occupied.size();
        // The folder's own directory is exempt, as the files in it are its own; without this a
        // rename that keeps the directory would count as a clash. With no own directory given, the
        // comparison holds for every name and the disk check decides alone.
        for (const auto& [path, directory] : chosen)
            if (directory != own && !tree.isVacant({account, directory}))
                occupied.push_back(directory);
        if (occupied.size() == before)
            return chosen;
    }
}

std::vector<std::int64_t> messagesIn(std::int64_t folderID, Connection& db) {
    return db.fetchAll(
        "SELECT messageID FROM placement WHERE folderID = ?",
        [](const Row& row) { return row.get<std::int64_t>(0); }, folderID);
}

} // namespace

boost::asio::awaitable<std::vector<FolderRecord>> MailStore::folders(std::int64_t accountID) const {
    return database_->writer().read([accountID](Connection& db) { return foldersOf(accountID, db); });
}

boost::asio::awaitable<std::optional<FolderRecord>> MailStore::folder(std::int64_t id) const {
    return database_->writer().read(
        [id](Connection& db) { return RecordRows::fetchOne<FolderRecord>(db, id); });
}

boost::asio::awaitable<std::vector<FolderRecord>> MailStore::storeFolders(std::vector<FolderRecord> given,
                                                                          std::int64_t accountID) const {
    return writeWithTree(
        *database_, tree_,
        [given = std::move(given), accountID](Connection& db, const MailTree& tree) mutable {
            std::vector<FolderRecord> result;
            auto account = RecordRows::fetchOne<AccountRecord>(db, accountID);
            if (!account)
                return result;
            const auto stored = foldersOf(accountID, db);
            // The map points into stored, which therefore has to stay unchanged until the loop
            // below is done.
            std::map<std::string, const FolderRecord*> byPath;
            for (const auto& folder : stored)
                byPath.emplace(folder.path, &folder);
            // Just the paths without a row need a directory; known folders keep theirs.
            std::vector<FolderDirectories::Folder> fresh;
            for (const auto& folder : given)
                if (!byPath.contains(folder.path))
                    fresh.push_back({folder.path, folder.name, folder.delimiter});
            const auto directories =
                chooseDirectories(fresh, placedDirectories(stored), account->address, tree);
            for (auto& folder : given) {
                if (auto found = byPath.find(folder.path); found != byPath.end()) {
                    const FolderRecord& old = *found->second;
                    // The stored row wins for its identity, directory, sync marks and counters, so
                    // listing the folders again does not reset what earlier syncs recorded. Other
                    // fields, such as the name, come from the given folder.
                    folder.id = old.id;
                    folder.uidValidity = old.uidValidity;
                    folder.syncedAt = old.syncedAt;
                    folder.directory = old.directory;
                    folder.uidNext = old.uidNext;
                    folder.highestModSeq = old.highestModSeq;
                    folder.serverCount = old.serverCount;
                    folder.serverUnread = old.serverUnread;
                    folder.mailboxID = old.mailboxID;
                    RecordRows::update(db, folder);
                } else {
                    // A directory supplied by the caller is discarded, because only one chosen
                    // above has been checked against the rows and the disk.
                    folder.directory = std::nullopt;
                    if (auto directory = directories.find(folder.path); directory != directories.end()) {
                        // The marker starts without a UID validity, which is not known until the
                        // folder is first opened; open then writes it.
                        tree.makeFolder({account->address, directory->second}, {folder.path, std::nullopt});
                        folder.directory = directory->second;
                    }
                    RecordRows::insert(db, folder);
                }
                result.push_back(folder);
            }
            return result;
        });
}

boost::asio::awaitable<std::vector<std::string>> MailStore::removeFolders(std::set<std::string> listed,
                                                                          std::int64_t accountID) const {
    return writeWithTree(
        *database_, tree_, [listed = std::move(listed), accountID](Connection& db, const MailTree& tree) {
            std::vector<std::string> removed;
            auto account = RecordRows::fetchOne<AccountRecord>(db, accountID);
            if (!account)
                return removed;
            std::vector<FolderRecord> gone;
            for (auto& folder : foldersOf(accountID, db))
                if (!listed.contains(folder.path))
                    gone.push_back(std::move(folder));
            // Deeper directories go first, so a child such as "a/b" (depth 2) is handled before
            // its parent "a" (depth 1) and is still in place when its turn comes.
            std::stable_sort(gone.begin(), gone.end(), [](const FolderRecord& a, const FolderRecord& b) {
                return depth(a) > depth(b);
            });
            for (const auto& folder : gone) {
                if (folder.directory)
                    tree.remove({account->address, *folder.directory});
                std::vector<std::int64_t> messages;
                if (folder.id) {
                    // The message IDs are read while the placements can still be found through the
                    // folder. Once the folder row is gone, the prune takes those left without a
                    // placement and spares messages that also lie in another folder.
                    messages = messagesIn(*folder.id, db);
                    RecordRows::deleteOne<FolderRecord>(db, *folder.id);
                }
                pruneOrphans({messages.begin(), messages.end()}, db);
                removed.push_back(folder.path);
            }
            return removed;
        });
}

boost::asio::awaitable<void> MailStore::renameFolder(std::int64_t id, std::string path,
                                                     std::string name) const {
    return writeWithTree(
        *database_, tree_,
        [id, path = std::move(path), name = std::move(name)](Connection& db, const MailTree& tree) {
            auto folder = RecordRows::fetchOne<FolderRecord>(db, id);
            if (!folder)
                return;
            auto account = RecordRows::fetchOne<AccountRecord>(db, folder->accountID);
            if (!account || !folder->directory)
                return;
            // The move below starts from the directory the row names, so one left elsewhere by an
            // interrupted move is brought back first.
            if (!tree.exists({account->address, *folder->directory}))
                restoreFolderDirectories(*account, db, tree);
            const std::string oldPath = folder->path;
            const std::string oldDirectory = *folder->directory;
            std::vector<FolderRecord> descendants;
            std::vector<FolderRecord> others;
            // Without a delimiter the prefix would be the bare path, and renaming "Work" would
            // then also catch "Workshop". Such a folder is treated as having no descendants.
            const bool hasDelimiter = folder->delimiter && !folder->delimiter->empty();
            const std::string prefix = oldPath + folder->delimiter.value_or("");
            for (auto& other : foldersOf(folder->accountID, db)) {
                if (other.id == folder->id)
                    continue;
                if (hasDelimiter && other.path.starts_with(prefix))
                    descendants.push_back(std::move(other));
                else
                    others.push_back(std::move(other));
            }
            // Descendants are left out of the placed directories because they move along with the
            // folder, so their present places do not stand in the way of the new one.
            const auto assigned =
                chooseDirectories({{path, name, folder->delimiter}}, placedDirectories(others),
                                  account->address, tree, oldDirectory);
            // Falls back to the present directory when no assignment comes back for the path, and
            // then nothing is moved on disk.
            std::string newDirectory = oldDirectory;
            if (auto found = assigned.find(path); found != assigned.end())
                newDirectory = found->second;
            // The markers keep the old paths until the rows commit: a move cut short before then is found
            // again by them and undone at the next start, one cut short after is finished there
            // (restoreFolderDirectories).
            if (newDirectory != oldDirectory)
                tree.rename({account->address, oldDirectory}, {account->address, newDirectory});
            tree.writeMarkerAfterCommit({path, folder->uidValidity}, {account->address, newDirectory});
            folder->path = path;
            folder->name = name;
            folder->directory = newDirectory;
            RecordRows::update(db, *folder);
            for (auto& descendant : descendants) {
                // Swaps the leading path and keeps the rest, delimiter included: with "Work"
                // renamed to "Jobs", "Work/2024" gives "/2024" from position 4 and becomes
                // "Jobs/2024".
                descendant.path = path + descendant.path.substr(oldPath.size());
                if (descendant.directory) {
                    // A descendant's directory may lie outside the folder's own, and then it did
                    // not move and keeps its name. The added slash stops a sibling such as
                    // "Work-2" from matching "Work". The marker below uses the directory as it
                    // stands after this step.
                    if (descendant.directory->starts_with(oldDirectory + "/"))
                        descendant.directory =
                            newDirectory + descendant.directory->substr(oldDirectory.size());
                    tree.writeMarkerAfterCommit({descendant.path, descendant.uidValidity},
                                                {account->address, *descendant.directory});
                }
                RecordRows::update(db, descendant);
            }
        });
}

// Brings the disk back in line with the rows, which are taken as the truth: a missing directory is
// moved back from where its marker is found, one without a marker gets its earlier files merged
// in, and markers that disagree are rewritten. The account must have an ID. Running it again on a
// tree already in order changes nothing.
void MailStore::restoreFolderDirectories(const AccountRecord& account, Connection& db, const MailTree& tree) {
    auto folders = foldersOf(*account.id, db);
    std::stable_sort(folders.begin(), folders.end(),
                     [](const FolderRecord& a, const FolderRecord& b) { return depth(a) < depth(b); });
    // Directories named by a row are never treated as strays, even if their marker names another
    // folder, so no folder's files are pulled away from under it.
    std::set<std::string> held;
    for (const auto& folder : folders)
        if (folder.directory)
            held.insert(*folder.directory);
    // Directories no row names whose marker still names the folder: where a move that did not commit left it.
    const auto strays = [&](const FolderRecord& folder) {
        std::vector<std::pair<std::string, MailTree::Marker>> found;
        // The tree is listed anew at each call, since moving a parent back also changes where its
        // children are found.
        for (auto& [directory, marker] : tree.directories(account.address))
            if (marker && marker->path == folder.path && !held.contains(directory))
                found.emplace_back(std::move(directory), std::move(*marker));
        return found;
    };
    for (const auto& folder : folders) {
        if (!folder.directory)
            continue;
        const MailTree::Folder place{account.address, *folder.directory};
        if (!tree.exists(place)) {
            // The directory went, its marker still naming the folder. Parents come first, so a child moved
            // along with its parent is back with it.
            if (const auto found = strays(folder); !found.empty())
                tree.rename({account.address, found.front().first}, place);
            // With no stray to bring back there is nothing to mark, and the row keeps its
            // directory name for later.
            if (!tree.exists(place))
                continue;
        } else if (!tree.marker(place)) {
            // Made again by a write after the directory went: the files that went with it come back, unless
            // the folder was renumbered since and their UIDs name other messages now.
            for (const auto& [directory, marker] : strays(folder))
                if (marker.uidValidity == folder.uidValidity)
                    tree.merge({account.address, directory}, place);
        }
        // A move that committed before its markers were rewritten, or a marker the rows never took.
        const auto marker = tree.marker(place);
        const MailTree::Marker wanted{folder.path, folder.uidValidity};
        if (!marker || *marker != wanted)
            tree.writeMarker(wanted, place);
    }
}

namespace {

std::set<std::string> heldDirectories(std::int64_t accountID, Connection& db) {
    std::set<std::string> held;
    for (const auto& folder : foldersOf(accountID, db))
        if (folder.directory)
            held.insert(*folder.directory);
    return held;
}

} // namespace

std::vector<std::string> MailStore::vacantDirectories(const AccountRecord& account, Connection& db,
                                                      const MailTree& tree) {
    // A directory qualifies if no row names it and it holds nothing besides a marker and
    // subdirectories that qualify too. If "a" holds a marker and "b", and "a/b" just a marker,
    // "a/b" is accepted first and "a" follows. A held child is never accepted, so its parents stay
    // as well. An entirely empty directory passes, because all_of is true for no entries.
    const auto held = heldDirectories(*account.id, db);
    const auto directories = tree.directories(account.address);
    std::vector<std::string> vacant;
    std::set<std::string> going;
    // Children first, so a parent left with nothing but its marker and such children goes too.
    for (auto at = directories.rbegin(); at != directories.rend(); ++at) {
        if (held.contains(at->first))
            continue;
        const auto entries = tree.calls().entryNames(tree.url({account.address, at->first}));
        const bool onlyMarkerAndGoing = std::all_of(entries.begin(), entries.end(), [&](const std::string& name) {
            return name == MailTree::markerName || going.contains(at->first + "/" + name);
        });
        if (onlyMarkerAndGoing && going.insert(at->first).second)
            vacant.push_back(at->first);
    }
    return vacant;
}

void MailStore::removeVacant(const std::vector<std::string>& directories, const AccountRecord& account,
                             Connection& db, const MailTree& tree) {
    // Rows and disk are checked again here, so a directory that a folder has taken or that has
    // gained files since the list was made is passed over. The list should come children first, as
    // vacantDirectories returns it, so that a parent is tested after its children.
    const auto held = heldDirectories(*account.id, db);
    for (const std::string& directory : directories) {
        const MailTree::Folder place{account.address, directory};
        if (!held.contains(directory) && tree.isVacant(place))
            tree.removeVacant(place);
    }
}

boost::asio::awaitable<bool> MailStore::open(std::int64_t folderID, std::int64_t uidValidity,
                                             std::optional<std::string> mailboxID, bool anotherFolder) const {
    // Returns true only when stored contents were dropped. A folder without a UID validity is
    // being opened for the first time and just gets its directory and marker. If 7 is stored and 9
    // arrives, the old UIDs no longer name the same messages, so files and placements go; 7
    // against 7 keeps them unless anotherFolder is set. A missing folder gives false.
    auto work = [folderID, uidValidity, mailboxID = std::move(mailboxID),
                 anotherFolder](Connection& db, const MailTree& tree) {
        auto folder = RecordRows::fetchOne<FolderRecord>(db, folderID);
        if (!folder)
            return false;
        const auto place = treeFolder(*folder, db);
        const MailTree::Marker marker{folder->path, uidValidity};
        bool dropped = false;
        if (mailboxID)
            folder->mailboxID = mailboxID;
        if (!folder->uidValidity) {
            if (place)
                tree.makeFolder(*place, marker);
        } else if (*folder->uidValidity != uidValidity || anotherFolder) {
            dropped = true;
            // The marks were another folder's too.
            folder->uidNext.reset();
            folder->highestModSeq.reset();
            if (place)
                tree.drop(*place);
            // Collected before the placements are deleted, as afterwards nothing links these
            // messages to the folder and the prune would not know which to look at.
            const auto messages = messagesIn(folderID, db);
            db.execute("DELETE FROM placement WHERE folderID = ?", folderID);
            pruneOrphans({messages.begin(), messages.end()}, db);
            if (place)
                tree.makeFolder(*place, marker);
        }
        // Saved in the unchanged case too, so a newly given mailbox ID is kept.
        folder->uidValidity = uidValidity;
        RecordRows::update(db, *folder);
        return dropped;
    };
    return writeWithTree(*database_, tree_, std::move(work));
}

boost::asio::awaitable<void> MailStore::markSynced(std::int64_t folderID, double at) const {
    return database_->writer().write([folderID, at](Connection& db) {
        db.execute("UPDATE folder SET syncedAt = ? WHERE id = ?", at, folderID);
    });
}

boost::asio::awaitable<void> MailStore::recordMarks(std::int64_t folderID, int serverCount,
                                                    std::optional<int> serverUnread,
                                                    std::optional<std::int64_t> uidNext,
                                                    std::optional<std::int64_t> highestModSeq) const {
    // Captured by value, because the parameters are gone once this function has returned its
    // awaitable.
    return database_->writer().write([=](Connection& db) {
        // A null argument leaves the stored mark as it was, so a server answer lacking one value
        // does not erase an earlier one. The message count has no such fallback and is overwritten
        // every time.
        db.execute("UPDATE folder SET serverCount = ?,\n"
                   "    serverUnread = COALESCE(?, serverUnread),\n"
                   "    uidNext = COALESCE(?, uidNext),\n"
                   "    highestModSeq = COALESCE(?, highestModSeq)\n"
                   "WHERE id = ?",
                   std::int64_t(serverCount), serverUnread, uidNext, highestModSeq, folderID);
    });
}

} // namespace tolmo
