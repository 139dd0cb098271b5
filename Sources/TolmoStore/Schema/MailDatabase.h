#pragma once

#include "TolmoStore/Database/DatabasePool.h"
#include "TolmoStore/MailTree.h"
#include "TolmoStore/Schema/MigrationError.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace tolmo {

// The client's one database, "mail.sqlite" in the data folder: mail, calendar and task records. Opening it
// brings the schema up to date, behind a copy (put back when an update fails) when the file held a database
// before, then clears every leaving mark: no copy of a message is still on its way out after a restart.
class MailDatabase {
public:
    using MigrationError = tolmo::MigrationError;
    static constexpr std::string_view fileName = "mail.sqlite";

    // Opens or creates the file, exporting stored bodies into `tree` when the update to "v3" runs. Throws the
    // layer's or the file system's error, or MigrationError when an update failed.
    MailDatabase(const std::filesystem::path& url, const MailTree& tree);
    // An empty database in memory with the same schema, for isolated use of the stores.
    static std::unique_ptr<MailDatabase> inMemory();

    DatabasePool& writer() const { return *writer_; }
    // Stored bodies the update to "v3" could not write into the tree during this open; 0 when it did not run.
    int unexportedBodies() const { return unexportedBodies_; }

private:
    MailDatabase(const std::filesystem::path& url, const MailTree& tree, bool existed);
    explicit MailDatabase(std::shared_ptr<DatabasePool> writer);
    void clearLeavingMarks();

    std::shared_ptr<DatabasePool> writer_;
    int unexportedBodies_ = 0;
};

} // namespace tolmo
