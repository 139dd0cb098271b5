#include "TolmoStore/Schema/MailDatabase.h"

#include "TolmoStore/Database/Migrator.h"
#include "TolmoStore/Schema/BodyExport.h"
#include "TolmoStore/Schema/DatabaseSnapshot.h"
#include "TolmoStore/Schema/MailMigrations.h"

namespace tolmo {

MailDatabase::MailDatabase(const std::filesystem::path& url, const MailTree& tree)
    : writer_(DatabasePool::open(url)) {
    BodyExport exporter(tree);
    Migrator migrator;
    MailMigrations::registerAll(migrator, &exporter);
    DatabaseSnapshot::migrate(*writer_, migrator);
    clearLeavingMarks();
    unexportedBodies_ = exporter.failed();
}

MailDatabase::MailDatabase(std::shared_ptr<DatabasePool> writer) : writer_(std::move(writer)) {}

std::unique_ptr<MailDatabase> MailDatabase::inMemory() {
    std::unique_ptr<MailDatabase> database(new MailDatabase(DatabasePool::inMemory()));
    Migrator migrator;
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
