/*
 * Opens the mail database, brings its schema up to date and resets what does not survive a
 * restart. The file constructor chooses between a plain migration and one behind a copy, and keeps
 * the number of bodies the export could not write.
 */
#include "TolmoStore/Schema/MailDatabase.h"

#include "TolmoStore/Database/Migrator.h"
#include "TolmoStore/Schema/BodyExport.h"
#include "TolmoStore/Schema/DatabaseSnapshot.h"
#include "TolmoStore/Schema/MailMigrations.h"

#include <system_error>

namespace tolmo {
namespace {

// A file of no bytes holds nothing a copy could keep.
bool holdsADatabase(const std::filesystem::path& url) {
    std::error_code error;
    const auto size = std::filesystem::file_size(url, error);
    return !error && size > 0;
}

} // namespace

// The file is examined while the arguments are evaluated, before the other constructor opens the
// pool and may create it.
MailDatabase::MailDatabase(const std::filesystem::path& url, const MailTree& tree)
    : MailDatabase(url, tree, holdsADatabase(url)) {}

MailDatabase::MailDatabase(const std::filesystem::path& url, const MailTree& tree, bool existed)
    : writer_(DatabasePool::open(url)) {
    // The migrator keeps a pointer to the exporter, so the exporter has to live until the
    // migrations have run.
    BodyExport exporter(tree);
    Migrator migrator;
    MailMigrations::registerAll(migrator, &exporter);
    // Only a database that was there before this start has anything to fall back on.
    if (existed)
        DatabaseSnapshot::migrate(*writer_, migrator);
    else
        migrator.migrate(*writer_);
    // Has to follow the migrations, as v3 creates the placement table.
    clearLeavingMarks();
    unexportedBodies_ = exporter.failed();
}

MailDatabase::MailDatabase(std::shared_ptr<DatabasePool> writer) : writer_(std::move(writer)) {}

std::unique_ptr<MailDatabase> MailDatabase::inMemory() {
    std::unique_ptr<MailDatabase> database(new MailDatabase(DatabasePool::inMemory()));
    Migrator migrator;
    // No exporter is needed: a new database has no stored bodies when v3 counts them.
    MailMigrations::registerAll(migrator, nullptr);
    migrator.migrate(*database->writer_);
    database->clearLeavingMarks();
    return database;
}

void MailDatabase::clearLeavingMarks() {
    writer_->writeNow([](Connection& connection) {
        connection.execute("UPDATE placement SET isLeaving = 0 WHERE isLeaving = 1");
    });
}

} // namespace tolmo
