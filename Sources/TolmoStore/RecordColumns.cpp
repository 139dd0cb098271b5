/*
 * Turns a record's field name into a column position, and reports an enumeration text that matches
 * no case.
 */
#include "TolmoStore/RecordColumns.h"

#include "TolmoStore/Database/DatabaseError.h"

#include <sqlite3.h>

namespace tolmo {

int RecordColumns::index(std::string_view name) const {
    if (prefix_.empty())
        return row_.columnIndex(name);
    // With the prefix "message." the name "id" is looked up as "message.id".
    std::string scoped(prefix_);
    scoped += name;
    return row_.columnIndex(scoped);
}

void RecordColumns::failToDecode(int at, const std::string& text) const {
    throw DatabaseError(SQLITE_MISMATCH, "column " + std::string(row_.columnName(at)) +
                                             " holds an unknown value \"" + text + "\"");
}

} // namespace tolmo
