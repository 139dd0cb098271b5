/*
 * Brings a database up to date by running the registered migrations it has not recorded yet, in
 * the order of registration. The work runs as a single job on the pool's writer, outside the
 * pool's own transactions, because each migration switches foreign keys off before it opens its
 * own. A migration and the row that records it commit together, so a failed one is tried again at
 * the next call.
 */
#include "TolmoStore/Database/Migrator.h"

#include "TolmoStore/Database/DatabaseError.h"
#include "TolmoStore/Database/DatabasePool.h"

#include <algorithm>
#include <set>
#include <sqlite3.h>
#include <stdexcept>

namespace tolmo {
namespace {

constexpr std::string_view createAppliedTable =
    "CREATE TABLE IF NOT EXISTS appliedMigration (identifier TEXT NOT NULL PRIMARY KEY)";

std::vector<std::string> applied(Connection& connection) {
    bool exists =
        connection
            .fetchValue<std::int64_t>(
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'appliedMigration'")
            .value_or(0) > 0;
    // A database that was never migrated has no such table, and selecting from it would fail.
    if (!exists)
        return {};
    return connection.fetchAll("SELECT identifier FROM appliedMigration",
                               [](const Row& row) { return row.get<std::string>(0); });
}

void checkForeignKeys(Connection& connection) {
    auto violation = connection.fetchOne("PRAGMA foreign_key_check", [](const Row& row) {
        // The row id is null for a violation in a WITHOUT ROWID table, hence the "?".
        return row.get<std::string>(0) + " row " +
               (row.isNull(1) ? std::string("?") : std::to_string(row.get<std::int64_t>(1))) +
               " refers to a missing " + row.get<std::string>(2) + " row";
    });
    if (violation)
        throw DatabaseError(SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed: " + *violation);
}

void runOne(Connection& connection, const std::string& identifier, const Migrator::Migration& migration) {
    // Enforcement can only be switched outside a transaction; it comes back on whatever happens.
    connection.execute("PRAGMA foreign_keys = OFF");
    try {
        // The migration runs inside this transaction, so it must not begin or commit one itself.
        connection.execute("BEGIN IMMEDIATE");
        try {
            connection.execute(createAppliedTable);
            migration(connection);
            // With enforcement off, broken references go unnoticed until this check, which has to
            // come before COMMIT so that a violation still undoes the migration.
            checkForeignKeys(connection);
            connection.execute("INSERT INTO appliedMigration (identifier) VALUES (?)", identifier);
            connection.execute("COMMIT");
        } catch (...) {
            // Some SQLite failures end the transaction by themselves; a ROLLBACK would then throw
            // and replace the original error.
            if (connection.isInTransaction())
                connection.execute("ROLLBACK");
            throw;
        }
    } catch (...) {
        connection.execute("PRAGMA foreign_keys = ON");
        throw;
    }
    connection.execute("PRAGMA foreign_keys = ON");
}

} // namespace

void Migrator::registerMigration(std::string identifier, Migration migration) {
    bool taken = std::any_of(migrations_.begin(), migrations_.end(), [&](const Registered& registered) {
        return registered.identifier == identifier;
    });
    if (taken)
        throw std::logic_error("migration " + identifier + " is registered twice");
    migrations_.push_back({std::move(identifier), std::move(migration)});
}

std::vector<std::string> Migrator::appliedIdentifiers(DatabasePool& pool) const {
    return pool.writeOutsideTransactionNow([](Connection& connection) { return applied(connection); });
}

bool Migrator::hasCompletedMigrations(DatabasePool& pool) const {
    // Identifiers recorded in the database but not registered here are ignored.
    auto done = appliedIdentifiers(pool);
    std::set<std::string> set(done.begin(), done.end());
    return std::all_of(migrations_.begin(), migrations_.end(),
                       [&](const Registered& registered) { return set.contains(registered.identifier); });
}

void Migrator::migrate(DatabasePool& pool) const {
    pool.writeOutsideTransactionNow([this](Connection& connection) {
        auto done = applied(connection);
        std::set<std::string> set(done.begin(), done.end());
        // A failure leaves the loop, while earlier migrations stay committed: with a, b and c
        // pending and b failing, a is kept and c is not tried.
        for (const auto& registered : migrations_)
            if (!set.contains(registered.identifier))
                runOne(connection, registered.identifier, registered.migration);
    });
}

} // namespace tolmo
