#pragma once

#include "TolmoStore/ByteState.h"
#include "TolmoStore/FileCalls.h"
#include "TolmoStore/IncomingMessageFile.h"
#include "TolmoStore/TreeChanges.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmo {

// The tree of message files, "Mail.noindex" in the data folder: a directory per account, one per folder
// below it (children inside their parent), one file per copy named by its UID, "<uid>.eml" for a whole
// message or "<uid>.partial.eml" for its header block. All copies of one message are hard links of one file.
// Each folder directory holds a marker ".tolmo-folder"; each account directory a marker ".tolmo-account"
// naming its address once it has been moved, and a staging directory ".incoming".
//
// A file only ever gets a message's name once it is complete and flushed, by one link of a file that had no
// name (or, where the file system makes no unnamed files, was staged under another) or one rename, so a
// reader sees the old file or the new one, never part of one, and every directory whose names changed is
// flushed. Directories are made 0700 and files 0600. Every path is built from names the tree's rules made
// safe: nothing it writes, moves or deletes lies outside the root.
//
// Holds no state but its root, the file calls it makes and, inside a store transaction, the changes that
// wait for its commit (`within`): there directories are flushed once before the commit and the names a change
// replaces are removed after it; on its own each call flushes and removes at once. Failures are the file
// system's, as std::filesystem::filesystem_error.
class MailTree {
public:
    struct Folder {
        std::string account;   // the account's address, as stored
        std::string directory; // below the account directory, components joined by "/"
        friend bool operator==(const Folder&, const Folder&) = default;
    };
    struct Placement {
        Folder folder;
        std::int64_t uid = 0;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    struct Marker {
        std::string path; // the folder's IMAP path
        std::optional<std::int64_t> uidValidity;
        friend bool operator==(const Marker&, const Marker&) = default;
    };
    struct File {
        std::int64_t uid = 0;
        ByteState state = ByteState::none;
        std::uint64_t fileNumber = 0; // equal for all hard links of one file
        friend bool operator==(const File&, const File&) = default;
    };
    struct Listing {
        std::string directory;
        Marker marker;
        std::vector<File> files;
        friend bool operator==(const Listing&, const Listing&) = default;
    };

    static constexpr std::string_view rootName = "Mail.noindex"; // in the data folder
    static constexpr std::string_view markerName = ".tolmo-folder";
    static constexpr std::string_view stagingName = ".incoming";
    static constexpr std::string_view accountMarkerName = ".tolmo-account";

    explicit MailTree(std::filesystem::path root, const FileCalls& calls = FileCalls::system())
        : root_(std::move(root)), calls_(&calls), unflushed_(std::make_shared<UnflushedDirectories>()) {}
    const std::filesystem::path& root() const { return root_; }
    const FileCalls& calls() const { return *calls_; }
    const std::shared_ptr<UnflushedDirectories>& unflushed() const { return unflushed_; }
    // The same tree, its durability and removals left to `changes`.
    MailTree within(TreeChanges& changes) const {
        MailTree tree = *this;
        tree.changes_ = &changes;
        return tree;
    }

    std::filesystem::path accountURL(std::string_view account) const;
    // Throws when `folder.directory` is not a relative path of safe names (a stored value gone wrong).
    std::filesystem::path url(const Folder& folder) const;
    std::filesystem::path fileURL(const Placement& placement, bool headersOnly) const;

    void makeFolder(const Folder& folder, const Marker& marker) const;
    void writeMarker(const Marker& marker, const Folder& folder) const;
    // Once the transaction has committed: the rows name the folder by its marker's path only from then on.
    void writeMarkerAfterCommit(const Marker& marker, const Folder& folder) const;
    bool exists(const Folder& folder) const;
    // True when nothing but a marker is there: a directory a folder may take without taking over files.
    bool isVacant(const Folder& folder) const;

    // Writes the bytes once and links them to every placement in order; the first failure stops and is
    // thrown, the placements done before it keep their files. A header block keeps the size of its whole
    // message with it, for a rebuild.
    void write(std::span<const std::uint8_t> bytes, bool headersOnly,
               const std::vector<Placement>& placements,
               std::optional<std::int64_t> wholeSize = std::nullopt) const;
    // The same in steps, for a batch: every content written unnamed (or, where the file system can't, to the
    // account's staging directory) and flushed together, then linked where needed, then the staged files
    // discarded.
    struct Content {
        std::span<const std::uint8_t> bytes;
        std::optional<std::int64_t> wholeSize; // of a header block's message
    };
    // One staged content: an unnamed open file, or a file in the staging directory.
    struct StagedFile {
        const IncomingMessageFile* unnamed = nullptr;
        const std::filesystem::path* named = nullptr;
    };
    // Staged files, in the order of their contents; deleted when the value ends.
    class Staged {
    public:
        explicit Staged(const FileCalls& calls) : calls_(&calls) {}
        Staged(Staged&& other) noexcept
            : calls_(other.calls_), unnamed_(std::move(other.unnamed_)),
              named_(std::exchange(other.named_, {})) {}
        Staged& operator=(Staged&&) = delete;
        ~Staged();
        StagedFile operator[](std::size_t i) const {
            return unnamed_.empty() ? StagedFile{nullptr, &named_[i]} : StagedFile{&unnamed_[i], nullptr};
        }
        bool empty() const { return unnamed_.empty() && named_.empty(); }

    private:
        friend class MailTree;
        const FileCalls* calls_;
        std::vector<IncomingMessageFile> unnamed_;
        std::vector<std::filesystem::path> named_;
    };
    Staged stage(const std::vector<Content>& contents, std::string_view account) const;
    // `stage` on a thread of its own, so the caller's row work overlaps the writing and the wait for the
    // disk. The bytes must outlive the result, and the caller changes nothing in the tree until it has taken
    // it (looking at names is fine); the result's destruction waits for the thread.
    std::future<Staged> stageAside(std::vector<Content> contents, std::string account) const;
    // A whole message streamed into an unnamed file of this tree, flushed and then named in the account's
    // staging directory, to be linked where needed as `stage` gives.
    Staged stage(const IncomingMessageFile& file, std::string_view account) const;
    // `nothing`: the placements are known to have no file, so no other variant is looked for.
    enum class Replacing { maybe, nothing };
    void place(StagedFile staged, bool headersOnly, const std::vector<Placement>& placements,
               Replacing replacing = Replacing::maybe) const;
    // The size of the whole message a header block file was written for, when the file system kept it.
    std::optional<std::int64_t> wholeSize(const Placement& placement) const;
    // Links the file of `from` to `to`, replacing what `to` had; returns the state linked.
    ByteState link(const Placement& from, const Placement& to) const;
    ByteState state(const Placement& placement) const;
    bool holdsWholeFile(const Placement& placement) const;

    // None when the directory has no readable marker.
    std::optional<Listing> listing(const Folder& folder) const;
    // Every folder of the account, breadth first; directories without a marker are walked but not listed.
    std::vector<Listing> enumerate(std::string_view account) const;

    void drop(const Folder& folder) const;   // deletes its message files only
    void remove(const Folder& folder) const; // and the marker, and the directory when nothing is left in it
    void removeFiles(const Placement& placement) const; // both of the copy's files
    void removeAccount(std::string_view account) const; // the account's directory with all it holds
    // Both refuse a destination that exists, so no folder or account ever takes over another's files. Inside
    // a transaction the move is undone when it rolls back. An account directory is marked with its old
    // address before it moves and with the new one once the rows have committed, so a move cut short on
    // either side of the commit is found and put right by `restoreAccount`.
    void rename(const Folder& from, const Folder& to) const;
    void renameAccount(std::string_view oldAccount, std::string_view newAccount) const;
    // The directories, but the account's own and those of `others` (the other accounts' addresses), whose
    // marker names the address: where a move cut short left the account's files.
    std::vector<std::string> movedAway(std::string_view account,
                                       const std::vector<std::string>& others) const;
    // Puts the account's directory back where its address wants it from the first of `moved` (as movedAway
    // found them) still marked with the address, merged into one a write made there since, and marks it
    // with the address.
    void restoreAccount(std::string_view account, const std::vector<std::string>& moved) const;
    // Moves the message files of `from` into `to` where `to` has no file of that name, then deletes `from`'s
    // marker, and `from` when nothing else is left in it: the files of a folder whose directory moved and
    // was made again empty behind it.
    void merge(const Folder& from, const Folder& to) const;
    // Deletes the marker, then the directory when that left it empty.
    void removeVacant(const Folder& folder) const;
    // Deletes what cut-short writes staged and every header block beside its whole message.
    void sweepAtStart(std::string_view account) const;
    // The two halves of that sweep: the staging directory, and the header blocks of one folder whose copy
    // has its whole file (found from the names alone).
    void removeStaging(std::string_view account) const;
    std::vector<std::int64_t> headerBlocksBesideWholeFiles(const Folder& folder) const;
    // Every directory below the account's, breadth first, with its marker when it has a readable one; message
    // files are not looked at.
    std::vector<std::pair<std::string, std::optional<Marker>>> directories(std::string_view account) const;
    std::optional<Marker> marker(const Folder& folder) const;

    // A folder's name as a directory name: no "/", ":" or control characters, no leading ".", no ".eml"
    // ending, at most 200 bytes of whole characters, never empty.
    static std::string directoryName(std::string_view name);
    // `name`, or `name` followed by " 2", " 3", ... until no member of `names` has its NFC lower-case form.
    static std::string uniqueName(std::string_view name, const std::vector<std::string>& names);
    // An account's directory name: `directoryName` of the address, with a digest of the address added when
    // the rules changed it, so two addresses never share a directory.
    static std::string accountDirectoryName(std::string_view address);

    static std::optional<std::uint64_t> fileNumber(const std::filesystem::path& path);
    static std::optional<std::pair<std::int64_t, ByteState>> uidAndState(std::string_view name);
    // The entry names of a directory; none when nothing is there.
    static std::vector<std::string> names(const std::filesystem::path& directory);
    // Deletes a file or a whole directory; nothing happens when none is there. Symbolic links are not
    // followed.
    static void removeIfPresent(const std::filesystem::path& path);

private:
    std::filesystem::path stagingURL(std::string_view account) const;
    void placeOne(StagedFile staged, const Placement& at, bool headersOnly, bool replacing) const;
    // Links the staged file to `link`; EEXIST when the name is taken.
    void linkStaged(StagedFile staged, const std::filesystem::path& link) const;
    void replaceWith(StagedFile staged, const std::filesystem::path& target, std::string_view account) const;
    Staged stageNamed(const std::vector<Content>& contents, const std::filesystem::path& staging) const;
    std::vector<std::string> subdirectories(const std::string& directory, std::string_view account) const;
    void makeDirectories(const std::filesystem::path& path) const;
    void changedDirectory(const std::filesystem::path& directory) const;
    void removeName(const std::filesystem::path& file) const;
    void removeFolderNow(const Folder& folder) const;
    // A small file written whole and flushed in `staging`, then renamed to `target` in one step.
    void putInPlace(const std::string& text, const std::filesystem::path& staging,
                    const std::filesystem::path& target) const;
    std::optional<std::string> accountMarker(const std::filesystem::path& directory) const;
    // Moves what the account directory `from` holds into `to`, then deletes `from`.
    void mergeAccount(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // Moves the entry unless `target` exists; directories both hold are merged entry by entry.
    void moveEntry(const std::filesystem::path& source, const std::filesystem::path& target) const;
    void writeAccountMarker(std::string_view account, const std::filesystem::path& directory) const;

    std::filesystem::path root_;
    const FileCalls* calls_;
    std::shared_ptr<UnflushedDirectories> unflushed_;
    TreeChanges* changes_ = nullptr;
};

} // namespace tolmo

template <> struct std::hash<tolmo::MailTree::Folder> {
    std::size_t operator()(const tolmo::MailTree::Folder& f) const noexcept;
};
template <> struct std::hash<tolmo::MailTree::Placement> {
    std::size_t operator()(const tolmo::MailTree::Placement& p) const noexcept;
};
template <> struct std::hash<tolmo::MailTree::File> {
    std::size_t operator()(const tolmo::MailTree::File& f) const noexcept;
};
