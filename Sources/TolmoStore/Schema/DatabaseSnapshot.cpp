/*
 * Guards a schema update with a copy of the database file. When migrations are due, migrate
 * deletes an old copy, takes a new one and flushes it to disk before the first change is made. If
 * the update throws, it closes the pool, puts the copy back and reports both the cause and any
 * failure to restore in one MigrationError.
 */
#include "TolmoStore/Schema/DatabaseSnapshot.h"

#include "TolmoStore/Database/DatabasePool.h"
#include "TolmoStore/Database/Migrator.h"
#include "TolmoStore/FileCalls.h"
#include "TolmoStore/Schema/MigrationError.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tolmo::DatabaseSnapshot {
namespace {

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

fs::path withSuffix(const fs::path& path, const char* suffix) {
    return fs::path(path.string() + suffix);
}

// The file's bytes and its name made durable.
void flush(const fs::path& file) {
    // The directory is flushed too, since a new file's name lives there. A bare file name has an
    // empty parent path, which stands for the current directory.
    FileCalls::system().flushFiles({file});
    FileCalls::system().flushDirectory(file.parent_path().empty() ? fs::path(".") : file.parent_path());
}

} // namespace

fs::path copyPath(const fs::path& database) {
    return withSuffix(database, ".before-migration");
}

void migrate(DatabasePool& pool, const Migrator& migrator) {
    if (migrator.hasCompletedMigrations(pool))
        return;
    const fs::path database = pool.path();
    const fs::path copy = copyPath(database);
    // take creates the file with O_EXCL, so a copy left by an earlier update would make it fail.
    removeIfPresent(copy);
    // Outside the try block: when the copy cannot be made, the error goes out as it is and no
    // migration has started.
    take(pool, copy);
    try {
        migrator.migrate(pool);
        return;
    } catch (...) {
        std::string reason = describe(std::current_exception());
        std::optional<std::string> restoreFailure;
        try {
            // The files must not be replaced under open connections. If closing fails, the restore
            // is not tried and the close error is reported as the restore failure.
            pool.close();
        } catch (...) {
            restoreFailure = describe(std::current_exception());
        }
        if (!restoreFailure) {
            try {
                restore(copy, database);
            } catch (...) {
                restoreFailure = describe(std::current_exception());
            }
        }
        throw MigrationError(copy, std::move(reason), std::move(restoreFailure));
    }
}

void take(DatabasePool& pool, const fs::path& copy) {
    // SQLite writes into an empty file as well as a missing one; made first, it has the private mode.
    int descriptor = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw fs::filesystem_error("cannot create the copy", copy,
                                   std::error_code(errno, std::generic_category()));
    ::close(descriptor);
    // SQLite refuses VACUUM inside a transaction.
    pool.writeOutsideTransactionNow(
        [&](Connection& connection) { connection.execute("VACUUM INTO ?", copy.string()); });
    // The update may start only once the copy it falls back on would outlive a power cut.
    flush(copy);
}

void restore(const fs::path& copy, const fs::path& database) {
    // Checked before anything is deleted, so that a missing copy does not cost the database as
    // well.
    if (!fs::exists(copy))
        throw fs::filesystem_error("the copy is missing", copy,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    // A "-wal" file left behind belongs to the failed update and could be replayed into the
    // restored database. The database itself must go because copy_file throws when its target
    // exists.
    for (const fs::path& file : {database, withSuffix(database, "-wal"), withSuffix(database, "-shm")})
        removeIfPresent(file);
    fs::copy_file(copy, database);
    fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write);
    flush(database);
}

// A file that is already absent counts as removed; other errors are thrown.
void removeIfPresent(const fs::path& path) {
    std::error_code error;
    if (!fs::remove(path, error) && error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("cannot delete", path, error);
}

} // namespace tolmo::DatabaseSnapshot
