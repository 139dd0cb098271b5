#pragma once

#include "TolmoShared/Error.h"

#include <string>

struct sqlite3;

namespace tolmo {

// A failure reported by SQLite (or by the layer over it): the extended result code and SQLite's message.
class DatabaseError : public Error {
public:
    DatabaseError(int resultCode, std::string message, std::string sql = {});

    // The connection's current error, for a call that just failed on it.
    static DatabaseError last(sqlite3* connection, int resultCode, std::string sql = {});
    static DatabaseError closed();

    int resultCode() const { return resultCode_; }
    // The primary result code (SQLITE_CONSTRAINT for SQLITE_CONSTRAINT_UNIQUE, ...).
    int primaryResultCode() const { return resultCode_ & 0xff; }
    const std::string& message() const { return message_; }
    // The statement that failed, when there was one; for the log, never shown.
    const std::string& sql() const { return sql_; }

    std::string typeName() const override { return "DatabaseError"; }

private:
    int resultCode_;
    std::string message_;
    std::string sql_;
};

} // namespace tolmo
