#include "TolmoStore/Database/DatabaseError.h"

#include <sqlite3.h>

namespace tolmo {

DatabaseError::DatabaseError(int resultCode, std::string message, std::string sql)
    : Error("SQLite error " + std::to_string(resultCode) + ": " + message), resultCode_(resultCode),
      message_(std::move(message)), sql_(std::move(sql)) {}

DatabaseError DatabaseError::last(sqlite3* connection, int resultCode, std::string sql) {
    int extended = connection ? sqlite3_extended_errcode(connection) : resultCode;
    // The connection's code can be stale when the failing call didn't set it; the call's own code wins then.
    if ((extended & 0xff) != (resultCode & 0xff))
        extended = resultCode;
    std::string message = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(resultCode);
    return DatabaseError(extended, std::move(message), std::move(sql));
}

DatabaseError DatabaseError::closed() {
    return DatabaseError(SQLITE_MISUSE, "the database is closed");
}

} // namespace tolmo
