#pragma once

#include "TolmoShared/MailValues.h"
#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

class Row;

// One server folder of an account.
struct FolderRecord {
    static constexpr std::string_view tableName = "folder";
    static constexpr std::array<std::string_view, 15> columnNames{
        "id",      "accountID",     "path",        "name",         "delimiter",
        "role",    "isSelectable",  "uidValidity", "syncedAt",     "directory",
        "uidNext", "highestModSeq", "serverCount", "serverUnread", "mailboxID"};

    std::optional<std::int64_t> id;
    std::int64_t accountID = 0;
    std::string path; // the full IMAP path, unique within the account
    std::string name; // the last component, as shown
    std::optional<std::string> delimiter;
    std::optional<FolderRole> role;
    bool isSelectable = false;
    std::optional<std::int64_t> uidValidity;
    std::optional<double> syncedAt;
    std::optional<std::string> directory; // below the account's directory in the mail tree
    std::optional<std::int64_t> uidNext;
    std::optional<std::int64_t> highestModSeq;
    std::optional<int> serverCount;
    std::optional<int> serverUnread;
    std::optional<std::string> mailboxID; // the server's own name for the folder, where it gives one

    FolderRecord() = default;
    FolderRecord(std::int64_t accountID, std::string path, std::string name,
                 std::optional<std::string> delimiter, std::optional<FolderRole> role, bool isSelectable);

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL or holds a value of no case.
    static FolderRecord decode(const Row& row);

    friend bool operator==(const FolderRecord&, const FolderRecord&) = default;
};

static_assert(everyColumnNamed(FolderRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::FolderRecord> {
    std::size_t operator()(const tolmo::FolderRecord& f) const noexcept {
        return tolmo::hashFields(f.id, f.accountID, f.path, f.name, f.delimiter, f.role, f.isSelectable,
                                 f.uidValidity, f.syncedAt, f.directory, f.uidNext, f.highestModSeq,
                                 f.serverCount, f.serverUnread, f.mailboxID);
    }
};
