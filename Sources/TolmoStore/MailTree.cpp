// What the mail tree does on disk: staging, linking, listing, removing and renaming.
#include "TolmoStore/MailTree.h"

#include "TolmoStore/RandomUUID.h"
#include "TolmoStore/RecordSupport.h"
#include "TolmoStore/SideBySide.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <deque>
#include <nlohmann/json.hpp>
#include <set>

namespace fs = std::filesystem;

namespace tolmo {
namespace {

constexpr std::size_t longestMarker = 1 << 20; // far above any folder path
// Extended attribute of a header block that holds the size of the whole message as decimal text.
// stage() and stageNamed() set it and wholeSize() reads it back.
constexpr const char* wholeSizeAttribute = "user.tolmo.wholeSize";

// Uid 42 gives "42.eml" for the whole message and "42.partial.eml" for its header block. The names
// differ, so both can stand in a folder for a while, and state() and
// headerBlocksBesideWholeFiles() deal with that.
std::string fileName(std::int64_t uid, bool headersOnly) {
    return std::to_string(uid) + (headersOnly ? ".partial.eml" : ".eml");
}

// Random, as writes to one account share a staging directory and must not meet on a name.
std::string stagedName() {
    return randomUUID() + ".tmp";
}

// A code's value is an errno only in these two categories. A code from any other becomes EIO, so
// that replaceWith() can hand a real errno to throwFileError().
int errorNumber(const fs::filesystem_error& error) {
    return error.code().category() == std::generic_category() ||
                   error.code().category() == std::system_category()
               ? error.code().value()
               : EIO;
}

// A stored directory only ever holds names the naming rules made; anything else would reach outside the
// folder.
bool isSafeDirectory(std::string_view directory) {
    // An empty directory would make url() give the account's own directory.
    if (directory.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        // Without a further slash find() gives npos, which min() turns into the end of the text.
        // "Archive/2024" is checked as "Archive" and then "2024", while "/a", "a//b" and "a/" each
        // yield an empty component and are refused.
        const std::size_t end = std::min(directory.find('/', start), directory.size());
        const std::string_view component = directory.substr(start, end - start);
        // The leading dot rules out "..", which would climb out of the directory, along with "."
        // and the dot names that subdirectories() skips. A NUL would cut the path short in a
        // system call.
        if (component.empty() || component.front() == '.' || component.size() > 255 ||
            component.find('\0') != std::string_view::npos)
            return false;
        if (end == directory.size())
            return true;
        start = end + 1;
    }
}

// With exceptions off, broken JSON parses to a discarded value, which is no object, so it ends as
// nullopt like a missing path does. A missing or null uidValidity is accepted as "not known"; one
// of another type voids the whole marker, and listing() then passes the folder over.
std::optional<MailTree::Marker> decodeMarker(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto path = json.find("path");
    if (path == json.end() || !path->is_string())
        return std::nullopt;
    MailTree::Marker marker{path->get<std::string>(), std::nullopt};
    if (const auto uidValidity = json.find("uidValidity");
        uidValidity != json.end() && !uidValidity->is_null()) {
        if (!uidValidity->is_number_integer())
            return std::nullopt;
        marker.uidValidity = uidValidity->get<std::int64_t>();
    }
    return marker;
}

std::string encodeMarker(const MailTree::Marker& marker) {
    nlohmann::json json = nlohmann::json::object(); // keys kept in sorted order
    json["path"] = marker.path;
    if (marker.uidValidity)
        json["uidValidity"] = *marker.uidValidity;
    // By default dump() throws on text that is not valid UTF-8; here such bytes become the
    // replacement character and the marker is still written.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// A view only: the string must outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The address is stored as text inside the directory, so a directory standing under another name
// can still be matched to its account by movedAway().
std::optional<std::string> decodeAccountMarker(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto address = json.find("address");
    if (address == json.end() || !address->is_string())
        return std::nullopt;
    return address->get<std::string>();
}

std::string encodeAccountMarker(std::string_view address) {
    nlohmann::json json = nlohmann::json::object();
    json["address"] = address;
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

fs::path MailTree::accountURL(std::string_view account) const {
    return root_ / accountDirectoryName(account);
}

// Staging lies inside the account's directory because files leave it by hard link or rename, and
// neither works across file systems.
fs::path MailTree::stagingURL(std::string_view account) const {
    return accountURL(account) / stagingName;
}

// The paths of folders and message files are built through here, so a directory that fails the
// check throws EINVAL before the disk is touched. Some methods call it for that check alone.
fs::path MailTree::url(const Folder& folder) const {
    if (!isSafeDirectory(folder.directory))
        throwFileError(EINVAL, "not a folder directory of the mail tree", folder.directory);
    return accountURL(folder.account) / folder.directory;
}

fs::path MailTree::fileURL(const Placement& placement, bool headersOnly) const {
    return url(placement.folder) / fileName(placement.uid, headersOnly);
}

void MailTree::makeDirectories(const fs::path& path) const {
    if (changes_ && changes_->isKnownDirectory(path))
        return;
    // The directories about to be made, each a new name in its parent.
    std::vector<fs::path> missing;
    // Climbs to the nearest ancestor that exists. With only the root there, "root/account/A/B"
    // collects B, A and account, and their parents A, account and root are then noted as changed.
    // It has to run before the directories are made, as afterwards nothing would be missing.
    for (fs::path at = path; at.has_relative_path() && !calls_->attributes(at); at = at.parent_path())
        missing.push_back(at);
    calls_->makeDirectories(path);
    for (const fs::path& made : missing)
        changedDirectory(made.parent_path());
    // Noted only after the directories were made, so a failure above doesn't leave a path taken
    // for present.
    if (changes_)
        changes_->knowDirectory(path);
}

// A new or removed name lasts through a crash only once its directory is flushed. Without a change
// set that happens here at once; with one, the directory is handed to the set instead.
void MailTree::changedDirectory(const fs::path& directory) const {
    if (changes_)
        changes_->changed(directory);
    else
        calls_->flushDirectory(directory);
}

// Within a change the file stays until the commit, since after a rollback the rows would still
// count on it.
void MailTree::removeName(const fs::path& file) const {
    if (changes_)
        changes_->removeAfterCommit(file);
    else
        calls_->unlinkIfPresent(file);
}

// The directory comes first, as the marker is renamed into it. Until the marker is there,
// listing() gives nothing for the folder.
void MailTree::makeFolder(const Folder& folder, const Marker& marker) const {
    makeDirectories(url(folder));
    writeMarker(marker, folder);
}

void MailTree::writeMarker(const Marker& marker, const Folder& folder) const {
    const fs::path target = url(folder) / markerName;
    const fs::path staging = stagingURL(folder.account);
    makeDirectories(staging);
    putInPlace(encodeMarker(marker), staging, target);
    changedDirectory(target.parent_path());
}

// Writes the text under a staged name and renames it over the target, so a reader finds the old
// text or the new, not a part of it. Both paths must be on one file system, and the staging
// directory must exist.
void MailTree::putInPlace(const std::string& text, const fs::path& staging, const fs::path& target) const {
    const fs::path staged = staging / stagedName();
    calls_->writeNewFile(staged, bytesOf(text));
    try {
        calls_->rename(staged, target);
    } catch (...) {
        // A failure to clear away is swallowed, so that the caller gets the error of the rename
        // and not that of the cleanup.
        try {
            calls_->unlinkIfPresent(staged);
        } catch (const fs::filesystem_error&) {
        }
        throw;
    }
}

void MailTree::writeMarkerAfterCommit(const Marker& marker, const Folder& folder) const {
    if (!changes_)
        return writeMarker(marker, folder);
    url(folder); // a directory gone wrong fails the change, not the steps after its commit
    // The step runs later, so it holds copies of its arguments and a tree built without this
    // change set. That tree writes and flushes at once instead of adding to a set already
    // committed.
    changes_->afterCommit(
        [tree = MailTree(root_, *calls_), marker, folder] { tree.writeMarker(marker, folder); });
}

bool MailTree::exists(const Folder& folder) const {
    return calls_->attributes(url(folder)).has_value();
}

// A missing directory counts as vacant, while a plain file in its place does not. Any entry
// besides the marker, a child folder included, makes the directory not vacant.
bool MailTree::isVacant(const Folder& folder) const {
    const fs::path directory = url(folder);
    if (!calls_->attributes(directory))
        return true;
    if (!calls_->isDirectory(directory))
        return false;
    const auto entries = calls_->entryNames(directory);
    return std::all_of(entries.begin(), entries.end(),
                       [](const std::string& name) { return name == markerName; });
}

// Stages the bytes once and links them into each placement, so that all copies share one file on
// disk. wholeSize is kept for header blocks alone; for a whole message it is ignored.
void MailTree::write(std::span<const std::uint8_t> bytes, bool headersOnly,
                     const std::vector<Placement>& placements, std::optional<std::int64_t> wholeSize) const {
    if (placements.empty())
        return;
    // Must live until place() is done: its destructor clears away the staged names.
    const Staged staged =
        stage({{bytes, headersOnly ? wholeSize : std::nullopt}}, placements.front().folder.account);
    place(staged[0], headersOnly, placements);
}

// Writes and flushes the contents before any of them gets its final name, so a name in a folder
// doesn't point at bytes a crash could lose. The result keeps the order of the contents on both
// paths: write() takes staged[0] for its single one.
MailTree::Staged MailTree::stage(const std::vector<Content>& contents, std::string_view account) const {
    Staged staged(*calls_);
    if (contents.empty())
        return staged;
    const fs::path staging = stagingURL(account);
    makeDirectories(staging);
    // Unnamed files take no directory entry until each is linked where it belongs: one change of a directory
    // per copy, and nothing to clear away after a crash. They are written side by side, each sent on to the
    // disk as soon as it is written.
    std::vector<std::optional<IncomingMessageFile>> written(contents.size());
    try {
        // Each job fills its own slot of a vector already at full size, so the jobs need no lock
        // among themselves.
        runSideBySide(contents.size(), diskCallsAtOnce, [&](std::size_t i) {
            IncomingMessageFile& file = written[i].emplace(*this);
            file.append(contents[i].bytes);
            if (contents[i].wholeSize)
                calls_->setOpenFileAttribute(file.descriptor(), wholeSizeAttribute,
                                             std::to_string(*contents[i].wholeSize), file.directory());
            calls_->startFlush(file.descriptor(), file.directory());
        });
    } catch (const fs::filesystem_error& error) {
        // These are the errors Linux gives for an unnamed file where the file system or the kernel
        // doesn't support one. The whole batch is then written again under names; the unnamed
        // files already written vanish as their descriptors close. Other errors go to the caller.
        if (error.code() != std::errc::operation_not_supported && error.code() != std::errc::is_a_directory)
            throw;
        return stageNamed(contents, staging);
    }
    staged.unnamed_.reserve(written.size());
    // Without an exception every job ran to its end, so each slot holds a file.
    for (std::optional<IncomingMessageFile>& file : written)
        staged.unnamed_.push_back(std::move(*file));
    std::vector<int> files;
    for (const IncomingMessageFile& file : staged.unnamed_)
        files.push_back(file.descriptor());
    // The flushes were only started above; this call completes them, and must do so before
    // anything is linked into a folder.
    calls_->flushOpenFiles(files, staged.unnamed_.front().directory());
    return staged;
}

// Stages on a thread of its own, with its own copies of the tree, the list and the account. An
// error comes out of get(). As the future is from std::async, destroying it unread waits for the
// work to end.
std::future<MailTree::Staged> MailTree::stageAside(std::vector<Content> contents, std::string account) const {
    return std::async(std::launch::async,
                      [tree = *this, contents = std::move(contents), account = std::move(account)] {
                          return tree.stage(contents, account);
                      });
}

MailTree::Staged MailTree::stageNamed(const std::vector<Content>& contents, const fs::path& staging) const {
    Staged staged(*calls_);
    for (const Content& content : contents) {
        const fs::path file = staging / stagedName();
        calls_->createFile(file, content.bytes);
        // Listed before the attribute is set and the files are flushed, so that if either fails
        // the destructor of Staged removes the file.
        staged.named_.push_back(file);
        if (content.wholeSize)
            calls_->setAttribute(file, wholeSizeAttribute, std::to_string(*content.wholeSize));
    }
    calls_->flushFiles(staged.named_);
    return staged;
}

// For a message that arrived in an unnamed file: it is flushed first and only then named in
// staging. From there on the staged name holds the bytes, whatever becomes of the caller's
// descriptor.
MailTree::Staged MailTree::stage(const IncomingMessageFile& file, std::string_view account) const {
    Staged staged(*calls_);
    const fs::path staging = stagingURL(account);
    makeDirectories(staging);
    calls_->flushFile(file.descriptor(), file.directory());
    const fs::path named = staging / stagedName();
    calls_->linkUnnamedFile(file.descriptor(), named);
    staged.named_.push_back(named);
    return staged;
}

void MailTree::place(StagedFile staged, bool headersOnly, const std::vector<Placement>& placements,
                     Replacing replacing) const {
    for (const Placement& placement : placements)
        placeOne(staged, placement, headersOnly, replacing == Replacing::maybe);
}

// Removes just the staged names. Files already placed have links of their own and keep their
// bytes. A destructor must not throw, so errors stop here.
MailTree::Staged::~Staged() {
    for (const fs::path& file : named_) {
        try {
            calls_->unlinkIfPresent(file);
        } catch (const fs::filesystem_error&) {
            // Left for the sweep at the next start.
        }
    }
}

// The text has to be a number to its last character: "1234" gives 1234, "12a" stops before the end
// and "-5" is below zero, so these two give nothing. A block without the attribute gives nothing
// as well.
std::optional<std::int64_t> MailTree::wholeSize(const Placement& placement) const {
    const auto text = calls_->attribute(fileURL(placement, true), wholeSizeAttribute);
    std::int64_t size = 0;
    if (!text ||
        std::from_chars(text->data(), text->data() + text->size(), size).ptr != text->data() + text->size() ||
        size < 0)
        return std::nullopt;
    return size;
}

// Puts one link in place and only then removes the other form of the message, so there is no
// moment without a file for it.
void MailTree::placeOne(StagedFile staged, const Placement& at, bool headersOnly, bool replacing) const {
    const fs::path target = fileURL(at, headersOnly);
    makeDirectories(target.parent_path());
    // A free name takes the link itself, in one step; a taken one is replaced by a rename, in one step too.
    try {
        linkStaged(staged, target);
    } catch (const fs::filesystem_error& error) {
        // Only a taken name leads to the replacement; a full disk or a missing right must reach
        // the caller.
        if (error.code() != std::errc::file_exists)
            throw;
        replaceWith(staged, target, at.folder.account);
    }
    if (changes_)
        changes_->created(target);
    changedDirectory(target.parent_path());
    // Placing "42.eml" removes "42.partial.eml", and the other way round.
    if (replacing)
        removeName(fileURL(at, !headersOnly));
}

// One of the two pointers is set: link() passes a null unnamed file and the path of its source.
// Neither call overwrites a name that exists, which is what placeOne() relies on to notice a taken
// one.
void MailTree::linkStaged(StagedFile staged, const fs::path& link) const {
    if (staged.unnamed)
        calls_->linkUnnamedFile(staged.unnamed->descriptor(), link);
    else
        calls_->hardLink(*staged.named, link);
}

// A link can't overwrite a name but a rename can, so a second link is made in staging and renamed
// over the target. The target thus goes from the old file to the new with no gap between.
void MailTree::replaceWith(StagedFile staged, const fs::path& target, std::string_view account) const {
    const fs::path staging = stagingURL(account);
    makeDirectories(staging);
    const fs::path link = staging / stagedName();
    linkStaged(staged, link);
    try {
        calls_->rename(link, target);
    } catch (const fs::filesystem_error& error) {
        try {
            calls_->unlinkIfPresent(link);
        } catch (const fs::filesystem_error&) {
        }
        throwFileError(errorNumber(error), "cannot put a message file in place", link, target);
    }
    // A rename onto another link of the same file succeeds and leaves the link where it was.
    try {
        calls_->unlinkIfPresent(link);
    } catch (const fs::filesystem_error&) {
    }
}

// Gives a message a second place without copying its bytes: both names lead to one file. The whole
// file is preferred to the header block, the other form at the target is removed, and the return
// value tells which form was linked.
ByteState MailTree::link(const Placement& from, const Placement& to) const {
    const ByteState linked = state(from);
    if (linked == ByteState::none)
        throwFileError(ENOENT, "no message file to link", url(from.folder));
    const bool headersOnly = linked == ByteState::headers;
    const fs::path source = fileURL(from, headersOnly);
    placeOne({nullptr, &source}, to, headersOnly, true);
    return linked;
}

// The whole file wins where both forms are present, as they are while the removal of the header
// block waits for the commit.
ByteState MailTree::state(const Placement& placement) const {
    if (holdsWholeFile(placement))
        return ByteState::full;
    if (calls_->isRegularFile(fileURL(placement, true)))
        return ByteState::headers;
    return ByteState::none;
}

bool MailTree::holdsWholeFile(const Placement& placement) const {
    return calls_->isRegularFile(fileURL(placement, false));
}

// Gives nothing for a folder without a readable marker. Files are sorted by name as text, so
// "10.eml" comes before "2.eml", and a uid with both forms appears twice. The file number is the
// inode, equal for names that are links to the same file.
std::optional<MailTree::Listing> MailTree::listing(const Folder& folder) const {
    const fs::path directory = url(folder);
    auto marker = this->marker(folder);
    if (!marker)
        return std::nullopt;
    std::vector<std::string> entries = calls_->entryNames(directory);
    std::sort(entries.begin(), entries.end());
    Listing result{folder.directory, std::move(*marker), {}};
    for (const std::string& name : entries) {
        const auto uidAndFileState = uidAndState(name);
        if (!uidAndFileState)
            continue;
        // A file may go between the reading of the names and this call; it is then left out.
        const auto found = calls_->attributes(directory / name);
        if (!found || !S_ISREG(found->st_mode))
            continue;
        result.files.push_back(
            File{uidAndFileState->first, uidAndFileState->second, static_cast<std::uint64_t>(found->st_ino)});
    }
    return result;
}

// An empty directory stands for the top of the account. Results are relative to the account's
// directory, such as "Archive/2024" for the child "2024" of "Archive", so each can be passed back
// in to go a level deeper.
std::vector<std::string> MailTree::subdirectories(const std::string& directory,
                                                  std::string_view account) const {
    const fs::path parent =
        directory.empty() ? accountURL(account) : url(Folder{std::string(account), directory});
    std::vector<std::string> entries = calls_->entryNames(parent);
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> result;
    for (const std::string& name : entries) {
        // Symbolic links are not followed, so a link back up the tree can't make the walk endless.
        if (name.front() == '.' || !calls_->isDirectory(parent / name))
            continue;
        result.push_back(directory.empty() ? name : directory + "/" + name);
    }
    return result;
}

// Walks level by level. A directory without a marker is left out of the result, yet its children
// are still visited, as a real folder may lie below it.
std::vector<MailTree::Listing> MailTree::enumerate(std::string_view account) const {
    std::vector<Listing> result;
    std::deque<std::string> queue;
    for (std::string& top : subdirectories("", account))
        queue.push_back(std::move(top));
    while (!queue.empty()) {
        const std::string directory = std::move(queue.front());
        queue.pop_front();
        if (auto found = listing(Folder{std::string(account), directory}))
            result.push_back(std::move(*found));
        for (std::string& child : subdirectories(directory, account))
            queue.push_back(std::move(child));
    }
    return result;
}

// Takes only entries named like message files. The marker, child folders and foreign files stay.
void MailTree::drop(const Folder& folder) const {
    const fs::path directory = url(folder);
    for (const std::string& name : calls_->entryNames(directory)) {
        if (!uidAndState(name) || calls_->isDirectory(directory / name))
            continue;
        removeName(directory / name);
    }
}

void MailTree::remove(const Folder& folder) const {
    if (!changes_)
        return removeFolderNow(folder);
    url(folder); // a directory gone wrong fails the change, not the steps after its commit
    // The tree in this step has no change set, so its deletions happen at once instead of being
    // put off to a commit that has passed.
    changes_->afterCommit([tree = MailTree(root_, *calls_), folder] { tree.removeFolderNow(folder); });
}

// Empties the folder before removing its directory, which only works on an empty one. Child
// folders are not entered.
void MailTree::removeFolderNow(const Folder& folder) const {
    drop(folder);
    const fs::path directory = url(folder);
    calls_->unlinkIfPresent(directory / markerName);
    calls_->removeEmptyDirectory(directory);
}

void MailTree::removeFiles(const Placement& placement) const {
    removeName(fileURL(placement, false));
    removeName(fileURL(placement, true));
}

void MailTree::removeAccount(std::string_view account) const {
    // The path is worked out now and captured with the calls, not through this tree object, which
    // may be gone by the commit.
    if (changes_)
        changes_->afterCommit(
            [calls = calls_, directory = accountURL(account)] { calls->removeAll(directory); });
    else
        calls_->removeAll(accountURL(account));
}

// Moves the directory with all it holds, child folders included. The marker moves along unchanged,
// so its path has to be written anew separately.
void MailTree::rename(const Folder& from, const Folder& to) const {
    const fs::path source = url(from);
    const fs::path destination = url(to);
    makeDirectories(destination.parent_path());
    calls_->renameWithoutReplacing(source, destination);
    // Registered only after the rename succeeded, or a rollback would try to undo a move that
    // didn't happen.
    if (changes_) {
        // A later write to the folder would otherwise make its old directory again, empty, beside the rows.
        changes_->undoOnRollback(
            [calls = calls_, source, destination] { calls->renameWithoutReplacing(destination, source); });
        changes_->forgetDirectories();
    }
    changedDirectory(source.parent_path());
    changedDirectory(destination.parent_path());
}

// The directory moves before the commit and its marker is rewritten after it. Cut before the
// commit, the rows still have the old address and movedAway() finds the directory by its old
// marker. Cut after it, the directory is already at home, and restoreAccount() only has to correct
// the marker.
void MailTree::renameAccount(std::string_view oldAccount, std::string_view newAccount) const {
    const fs::path from = accountURL(oldAccount);
    const fs::path to = accountURL(newAccount);
    if (from == to || !calls_->isDirectory(from))
        return;
    // Durable before the move, so the directory is found by its old address wherever a cut leaves it.
    if (accountMarker(from) != oldAccount)
        writeAccountMarker(oldAccount, from);
    calls_->renameWithoutReplacing(from, to);
    if (changes_) {
        changes_->undoOnRollback([calls = calls_, from, to] { calls->renameWithoutReplacing(to, from); });
        // Paths remembered under the old name no longer exist, and makeDirectories() would skip
        // making them.
        changes_->forgetDirectories();
        changes_->afterCommit([tree = MailTree(root_, *calls_), account = std::string(newAccount), to] {
            tree.writeAccountMarker(account, to);
        });
    } else {
        writeAccountMarker(newAccount, to);
    }
    changedDirectory(root_);
}

// Finds directories under the root whose marker carries this address though their name belongs
// neither to this account nor to one of the others. It changes nothing, so it can run beside the
// writer; restoreAccount() takes the names from there.
std::vector<std::string> MailTree::movedAway(std::string_view account,
                                             const std::vector<std::string>& others) const {
    std::set<fs::path> taken{accountURL(account)};
    for (const std::string& other : others)
        taken.insert(accountURL(other));
    std::vector<std::string> moved;
    for (const std::string& name : calls_->entryNames(root_)) {
        const fs::path directory = root_ / name;
        if (!taken.contains(directory) && calls_->isDirectory(directory) &&
            accountMarker(directory) == account)
            moved.push_back(name);
    }
    return moved;
}

void MailTree::restoreAccount(std::string_view account, const std::vector<std::string>& moved) const {
    const fs::path home = accountURL(account);
    for (const std::string& name : moved) {
        const fs::path directory = root_ / name;
        // Checked again, as the names were gathered earlier and the tree may have changed since.
        if (directory == home || !calls_->isDirectory(directory) || accountMarker(directory) != account)
            continue;
        // A write before the start sweep may have made the account's directory again behind the cut move:
        // what the moved one holds joins it.
        if (calls_->isDirectory(home))
            mergeAccount(directory, home);
        else
            calls_->renameWithoutReplacing(directory, home);
        if (changes_)
            changes_->forgetDirectories();
        changedDirectory(root_);
        break;
    }
    // Covers a directory that has no marker yet, and one whose rename was committed but whose
    // marker still has the old address.
    if (calls_->isDirectory(home) && accountMarker(home) != account)
        writeAccountMarker(account, home);
}

void MailTree::mergeAccount(const fs::path& from, const fs::path& to) const {
    calls_->removeAll(from / stagingName); // what writes cut short staged there
    // The old marker is passed over here because it has to stay until everything else has moved.
    for (const std::string& name : calls_->entryNames(from))
        if (name != accountMarkerName)
            moveEntry(from / name, to / name);
    changedDirectory(to);
    // The marker goes last, so a merge cut short is found and finished at the next start.
    calls_->unlinkIfPresent(from / accountMarkerName);
    // Also deletes the files that moveEntry() left behind because the target had the same name.
    calls_->removeAll(from);
}

// Only directories present on both sides are entered. Anything else moves in a single rename, a
// whole subtree included.
void MailTree::moveEntry(const fs::path& source, const fs::path& target) const {
    if (calls_->isDirectory(source) && calls_->isDirectory(target)) {
        for (const std::string& name : calls_->entryNames(source))
            moveEntry(source / name, target / name);
        changedDirectory(target);
        return;
    }
    // A name both hold keeps the file of the later write, the one already there.
    try {
        calls_->renameWithoutReplacing(source, target);
    } catch (const fs::filesystem_error& error) {
        if (error.code() != std::errc::file_exists)
            throw;
    }
}

// Moves message files alone; child folders stay in the source. Where the target already has the
// name, its file is kept and the source's stays where it was.
void MailTree::merge(const Folder& from, const Folder& to) const {
    const fs::path source = url(from);
    const fs::path target = url(to);
    for (const std::string& name : calls_->entryNames(source)) {
        if (!uidAndState(name) || !calls_->isRegularFile(source / name))
            continue;
        try {
            calls_->renameWithoutReplacing(source / name, target / name);
        } catch (const fs::filesystem_error& error) {
            if (error.code() != std::errc::file_exists)
                throw;
        }
    }
    changedDirectory(source);
    changedDirectory(target);
    removeVacant(from);
}

// The marker goes first, as the directory must be empty to be removed. If it isn't removed, the
// parent has not changed and there is nothing to note.
void MailTree::removeVacant(const Folder& folder) const {
    const fs::path directory = url(folder);
    calls_->unlinkIfPresent(directory / markerName);
    if (!calls_->removeEmptyDirectory(directory))
        return;
    if (changes_)
        changes_->forgetDirectories();
    changedDirectory(directory.parent_path());
}

// A directory without a readable marker gives nullopt, which equals no address, so movedAway()
// doesn't take it for an account's.
std::optional<std::string> MailTree::accountMarker(const fs::path& directory) const {
    const auto text = calls_->readSmallFile(directory / accountMarkerName, longestMarker);
    return text ? decodeAccountMarker(*text) : std::nullopt;
}

// Works on the disk directly, past any change set, because renameAccount() needs the marker
// durable before it moves the directory. Staging is made inside the given directory, not at the
// account's home, as the two may differ at that moment.
void MailTree::writeAccountMarker(std::string_view account, const fs::path& directory) const {
    const fs::path staging = directory / stagingName;
    calls_->makeDirectories(staging);
    putInPlace(encodeAccountMarker(account), staging, directory / accountMarkerName);
    calls_->flushDirectory(directory);
}

// Clears in one pass what a crash can leave: staged files, and header blocks whose whole file was
// placed but whose removal was still due. Only folders with a marker are looked at.
void MailTree::sweepAtStart(std::string_view account) const {
    removeStaging(account);
    for (const auto& [directory, marker] : directories(account)) {
        if (!marker)
            continue;
        const Folder folder{std::string(account), directory};
        for (const std::int64_t uid : headerBlocksBesideWholeFiles(folder))
            calls_->unlinkIfPresent(fileURL(Placement{folder, uid}, true));
    }
}

// Would also take the files of a write in progress, so none may be staging for this account.
// MailStore calls it on the writer for that reason.
void MailTree::removeStaging(std::string_view account) const {
    calls_->removeAll(stagingURL(account));
}

// Entries come in any order, so both kinds are gathered before they are compared. From
// "7.partial.eml", "7.eml" and "9.partial.eml" only 7 results, as 9 has nothing but its header
// block. Names alone are read here; MailStore checks state() again before each deletion.
std::vector<std::int64_t> MailTree::headerBlocksBesideWholeFiles(const Folder& folder) const {
    std::set<std::int64_t> whole;
    std::vector<std::int64_t> blocks;
    for (const std::string& name : calls_->entryNames(url(folder))) {
        const auto found = uidAndState(name);
        if (found && found->second == ByteState::full)
            whole.insert(found->first);
        else if (found)
            blocks.push_back(found->first);
    }
    std::erase_if(blocks, [&](std::int64_t uid) { return !whole.contains(uid); });
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

std::optional<MailTree::Marker> MailTree::marker(const Folder& folder) const {
    const auto text = calls_->readSmallFile(url(folder) / markerName, longestMarker);
    return text ? decodeMarker(*text) : std::nullopt;
}

// Lists parents before their children and, unlike enumerate(), keeps directories without a marker,
// paired with nullopt.
std::vector<std::pair<std::string, std::optional<MailTree::Marker>>>
MailTree::directories(std::string_view account) const {
    std::vector<std::pair<std::string, std::optional<Marker>>> result;
    std::deque<std::string> queue;
    for (std::string& top : subdirectories("", account))
        queue.push_back(std::move(top));
    while (!queue.empty()) {
        std::string directory = std::move(queue.front());
        queue.pop_front();
        for (std::string& child : subdirectories(directory, account))
            queue.push_back(std::move(child));
        auto found = marker(Folder{std::string(account), directory});
        // The name is moved away last, since the child listing and the marker lookup above still
        // need it.
        result.emplace_back(std::move(directory), std::move(found));
    }
    return result;
}

// Uses the system's calls and not those given to a tree, as it is static. The inode number
// identifies a file only within one file system.
std::optional<std::uint64_t> MailTree::fileNumber(const fs::path& path) {
    const auto found = FileCalls::system().attributes(path);
    if (!found || !S_ISREG(found->st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(found->st_ino);
}

std::vector<std::string> MailTree::names(const fs::path& directory) {
    return FileCalls::system().entryNames(directory);
}

// Takes a directory with all it holds, not just a single file.
void MailTree::removeIfPresent(const fs::path& path) {
    FileCalls::system().removeAll(path);
}

} // namespace tolmo

// Equal keys must hash alike, so a field may be hashed only if equality compares it too. The same
// holds for the two hashes below.
std::size_t std::hash<tolmo::MailTree::Folder>::operator()(const tolmo::MailTree::Folder& f) const noexcept {
    return tolmo::hashFields(f.account, f.directory);
}
std::size_t
std::hash<tolmo::MailTree::Placement>::operator()(const tolmo::MailTree::Placement& p) const noexcept {
    return tolmo::hashFields(p.folder, p.uid);
}
std::size_t std::hash<tolmo::MailTree::File>::operator()(const tolmo::MailTree::File& f) const noexcept {
    return tolmo::hashFields(f.uid, f.state, f.fileNumber);
}
