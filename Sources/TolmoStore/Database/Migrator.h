#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolmo {

class Connection;
class DatabasePool;

// Schema changes by identifier, run once each in the order registered. Each runs in its own transaction with
// foreign-key enforcement off, and the whole database's foreign keys are checked before it commits: a
// violation fails it. The identifiers of those that ran are kept in the table "appliedMigration".
class Migrator {
public:
    using Migration = std::function<void(Connection&)>;

    void registerMigration(std::string identifier, Migration migration);

    // True when every registered migration has run on the database.
    bool hasCompletedMigrations(DatabasePool& pool) const;
    std::vector<std::string> appliedIdentifiers(DatabasePool& pool) const;
    // Runs those that have not run; the first failure stops and is thrown (its own transaction rolled back).
    void migrate(DatabasePool& pool) const;

private:
    struct Registered {
        std::string identifier;
        Migration migration;
    };
    std::vector<Registered> migrations_;
};

} // namespace tolmo
