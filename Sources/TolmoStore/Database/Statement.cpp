/*
 * Compiles one SQL statement, binds its parameters, steps it and resets it for another run. A run
 * binds, steps until false and then resets. During both compiling and stepping the connection's
 * compiling_ points at this statement, so that what SQLite's authorizer reports can be credited to
 * it. SQLite result codes that mean failure become DatabaseError with the SQL text attached.
 */
#include "TolmoStore/Database/Statement.h"

#include "TolmoStore/Database/Connection.h"
#include "TolmoStore/Database/DatabaseError.h"

#include <sqlite3.h>

namespace tolmo {

Statement::Statement(Connection& connection, std::string_view sql) : connection_(connection), sql_(sql) {
    compile(nullptr);
}

Statement::Statement(Connection& connection, std::string_view sql, std::size_t& consumed)
    : connection_(connection), sql_(sql) {
    compile(&consumed);
}

// With a null `consumed` the text must hold exactly one statement, prepared as long-lived.
// Otherwise only the first is compiled and its length reported: "SELECT 1; SELECT 2" gives 9,
// where the next one's text begins. A script's tail of blanks or comments leaves statement_ null
// without an error.
void Statement::compile(std::size_t* consumed) {
    const char* tail = nullptr;
    connection_.compiling_ = this;
    int result = sqlite3_prepare_v3(connection_.handle(), sql_.data(), int(sql_.size()),
                                    consumed ? 0 : SQLITE_PREPARE_PERSISTENT, &statement_, &tail);
    // Cleared before the result is looked at, so that a throw from the constructor leaves the
    // connection no pointer to a dead object.
    connection_.compiling_ = nullptr;
    if (result != SQLITE_OK)
        throw DatabaseError::last(connection_.handle(), result, sql_);
    std::size_t used = tail ? std::size_t(tail - sql_.data()) : sql_.size();
    if (consumed) {
        *consumed = used;
        sql_.resize(used);
        return;
    }
    if (!statement_)
        throw DatabaseError(SQLITE_MISUSE, "no statement in the SQL text", sql_);
    for (char c : std::string_view(sql_).substr(used))
        if (c != ' ' && c != '\n' && c != '\t' && c != ';') {
            // The destructor does not run when a constructor throws, so the compiled statement is
            // released here.
            sqlite3_finalize(statement_);
            statement_ = nullptr;
            throw DatabaseError(SQLITE_MISUSE, "more than one statement in the SQL text", sql_);
        }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

void Statement::check(int resultCode) const {
    if (resultCode != SQLITE_OK)
        throw DatabaseError::last(connection_.handle(), resultCode, sql_);
}

// SQLite runs a parameter that was never bound as NULL, so too few arguments would otherwise go
// unnoticed.
void Statement::requireParameterCount(std::size_t count) const {
    int expected = sqlite3_bind_parameter_count(statement_);
    if (std::size_t(expected) != count)
        throw DatabaseError(SQLITE_RANGE,
                            "the statement takes " + std::to_string(expected) + " arguments, not " +
                                std::to_string(count),
                            sql_);
}

void Statement::bindAll(const Arguments& arguments) {
    requireParameterCount(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        bindValue(int(i + 1), arguments[i]);
}

void Statement::bindNull(int index) {
    check(sqlite3_bind_null(statement_, index));
}

void Statement::bindInteger(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, index, value));
}

void Statement::bindReal(int index, double value) {
    check(sqlite3_bind_double(statement_, index, value));
}

void Statement::bindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text need not outlive this
    // call.
    check(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindBlob(int index, const Blob& value) {
    // An empty vector's data() may be null, which SQLite would store as NULL rather than an empty blob.
    static const std::uint8_t none = 0;
    check(sqlite3_bind_blob64(statement_, index, value.empty() ? &none : value.data(), value.size(),
                              SQLITE_TRANSIENT));
}

void Statement::bindValue(int index, const DatabaseValue& value) {
    std::visit([&](const auto& alternative) { bind(index, alternative); }, value);
}

bool Statement::step() {
    sqlite3* handle = connection_.handle();
    // Read before the step, so that noteStepped can tell whether this step changed rows.
    std::int64_t changesBefore = sqlite3_total_changes64(handle);
    // SQLite recompiles a statement on its own after a schema change; the authorizer then reports to it.
    connection_.compiling_ = this;
    int result = sqlite3_step(statement_);
    connection_.compiling_ = nullptr;
    connection_.noteStepped(*this, changesBefore);
    // Set on failure too: a failed statement also needs a reset before its next run.
    running_ = true;
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw DatabaseError::last(handle, result, sql_);
}

void Statement::reset() {
    // The result is ignored because it only repeats the error of the last step, which step has
    // already thrown. Resetting alone would keep the bindings, hence the second call.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    running_ = false;
}

} // namespace tolmo
