/*
 * Opens and closes a SQLite connection, runs statements on it and works out which tables they
 * touch. A `Lease` finds or compiles a cached statement and lends it for one run. While SQLite
 * compiles, `authorize` notes on the statement the tables it may read or write; when it is
 * stepped, `noteStepped` adds those to the connection's sets. Callers collect the sets with
 * `stopTrackingReads` and `takeChangedTables`.
 */
#include "TolmoStore/Database/Connection.h"

#include "TolmoStore/Database/DatabaseError.h"

#include <sqlite3.h>
#include <stdexcept>
#include <utility>

namespace tolmo {

Connection::Connection(const std::string& path, const ConnectionOptions& options) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int result = sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr);
    if (result != SQLITE_OK) {
        // The error is taken before the close because its text belongs to the handle, which SQLite
        // usually provides even when opening fails.
        DatabaseError error = DatabaseError::last(handle_, result);
        sqlite3_close(handle_);
        throw error;
    }
    sqlite3_extended_result_codes(handle_, 1);
    sqlite3_busy_timeout(handle_, options.busyTimeoutMilliseconds);
    // Set before the first statement is compiled, so that none goes unrecorded. SQLite keeps
    // `this`, so the connection must stay at one address.
    sqlite3_set_authorizer(handle_, &Connection::authorize, this);
    try {
        execute(options.foreignKeys ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
        if (options.queryOnly)
            execute("PRAGMA query_only = 1");
    } catch (...) {
        // The destructor does not run when a constructor throws. The cached statements go first,
        // since `sqlite3_close` refuses while one is alive.
        cache_.clear();
        sqlite3_close(handle_);
        throw;
    }
}

Connection::~Connection() {
    cache_.clear();
    // Unlike `sqlite3_close`, this accepts statements still alive and finishes closing once they
    // are gone.
    if (handle_)
        sqlite3_close_v2(handle_);
}

void Connection::close() {
    if (!handle_)
        return;
    cache_.clear();
    int result = sqlite3_close(handle_);
    if (result != SQLITE_OK)
        throw DatabaseError::last(handle_, result);
    // Cleared only after success, so a refused close leaves the handle for another try or for the
    // destructor.
    handle_ = nullptr;
}

Connection::Lease::Lease(Connection& connection, std::string_view sql) {
    auto found = connection.cache_.find(sql);
    if (found == connection.cache_.end())
        found =
            connection.cache_.emplace(std::string(sql), std::make_unique<Statement>(connection, sql)).first;
    statement_ = found->second.get();
    // A decoder that runs the query it is decoding would reset the outer run under its feet.
    if (statement_->inUse_)
        throw std::logic_error("a cached statement is run inside its own run");
    // Set after the check, because a throwing constructor runs no destructor and the flag must
    // stay with the outer lease.
    statement_->inUse_ = true;
}

Connection::Lease::~Lease() {
    statement_->reset();
    statement_->inUse_ = false;
}

void Connection::execute(std::string_view sql, const Arguments& arguments) {
    Lease lease(*this, sql);
    lease->bindAll(arguments);
    while (lease->step()) {
    }
}

void Connection::executeScript(std::string_view sql) {
    while (!sql.empty()) {
        std::size_t consumed = 0;
        Statement statement(*this, sql, consumed);
        // For "A; B" the first pass compiles and runs A, then leaves B. B is compiled only
        // afterwards, so it can use a table that A created.
        sql.remove_prefix(consumed);
        if (!statement.statement_)
            break; // only blanks and comments were left
        while (statement.step()) {
        }
    }
}

std::int64_t Connection::lastInsertedRowID() const {
    return sqlite3_last_insert_rowid(handle_);
}

std::int64_t Connection::changes() const {
    return sqlite3_changes64(handle_);
}

bool Connection::isInTransaction() const {
    return sqlite3_get_autocommit(handle_) == 0;
}

void Connection::startTrackingReads() {
    readTables_.clear();
    trackingReads_ = true;
}

TableSet Connection::stopTrackingReads() {
    trackingReads_ = false;
    return std::exchange(readTables_, {});
}

TableSet Connection::takeChangedTables() {
    // A statement records its writes once per generation. Without the step from 1 to 2, a cached
    // statement recorded in 1 would be skipped in the next write.
    ++changeGeneration_;
    return std::exchange(changedTables_, {});
}

void Connection::discardChangedTables() {
    ++changeGeneration_;
    changedTables_.clear();
}

void Connection::noteStepped(Statement& statement, std::int64_t changesBefore) {
    if (trackingReads_ && !statement.running_)
        readTables_.insert(statement.readTables_);
    if (!statement.schemaTables_.empty())
        changedTables_.insert(statement.schemaTables_);
    // The total includes cascaded and trigger changes, so an UPDATE that matches no row records
    // nothing.
    if (!statement.writtenTables_.empty() && statement.recordedIn_ != changeGeneration_ &&
        sqlite3_total_changes64(handle_) != changesBefore) {
        changedTables_.insert(statement.writtenTables_);
        statement.recordedIn_ = changeGeneration_;
    }
}

// Observes and never refuses: every path gives SQLITE_OK. SQLite passes the table name first,
// except for ALTER TABLE, where the database name comes first.
int Connection::authorize(void* self, int action, const char* first, const char* second, const char*,
                          const char*) {
    Statement* statement = static_cast<Connection*>(self)->compiling_;
    if (!statement)
        return SQLITE_OK;
    // A schema change alters what reading a table gives even when no row changes.
    if (action == SQLITE_DROP_TABLE && first)
        statement->schemaTables_.insert(first);
    if (action == SQLITE_ALTER_TABLE && second)
        statement->schemaTables_.insert(second);
    if (!first)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        statement->readTables_.insert(first);
        break;
    // Foreign-key actions (cascades, SET NULL) are compiled into the statement and reported here too.
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        statement->writtenTables_.insert(first);
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

} // namespace tolmo
