#pragma once

#include <filesystem>

namespace tolmo {

class DatabasePool;
class Migrator;

// The copy of the database taken before its schema is updated, and put back when the update fails. It lies
// beside the database, named like it followed by ".before-migration", and stays after the update.
namespace DatabaseSnapshot {

std::filesystem::path copyPath(const std::filesystem::path& database);

// Runs the migrations that have not run, behind a fresh copy. A database that needs none gets no copy. When
// a migration fails, the pool is closed, the copy put back, and MigrationError thrown.
void migrate(DatabasePool& pool, const Migrator& migrator);

// Writes a consistent copy of the pool's database (WAL content included) as one file, 0600.
void take(DatabasePool& pool, const std::filesystem::path& copy);
// Replaces the database file with the copy; its "-wal" and "-shm" files go. The copy stays.
void restore(const std::filesystem::path& copy, const std::filesystem::path& database);
void removeIfPresent(const std::filesystem::path& path);

} // namespace DatabaseSnapshot
} // namespace tolmo
