/*
 * Reads columns of a statement's current row through SQLite's column calls. The header's get
 * resolves a name to an index and tests the column with requireValue or isNull before it calls a
 * converter, as the converters check nothing themselves. value picks its converter by the type
 * SQLite reports, so NULL comes out as nullptr.
 */
#include "TolmoStore/Database/Row.h"

#include "TolmoShared/ASCIICase.h"
#include "TolmoStore/Database/DatabaseError.h"

#include <sqlite3.h>

namespace tolmo {
int Row::columnCount() const {
    return sqlite3_column_count(statement_);
}

std::string_view Row::columnName(int index) const {
    const char* name = sqlite3_column_name(statement_, index);
    return name ? name : "";
}

int Row::columnIndex(std::string_view name) const {
    int count = columnCount();
    for (int i = 0; i < count; ++i)
        if (columnName(i) == name)
            return i;
    // Tried only when no exact match exists: with columns "ID" and "id", asking for "id" gives 1,
    // not 0.
    for (int i = 0; i < count; ++i)
        if (ASCIICase::equal(columnName(i), name))
            return i;
    throw DatabaseError(SQLITE_RANGE, "no column named " + std::string(name) + " in the row");
}

bool Row::isNull(int index) const {
    return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

// The range is tested first, since SQLite leaves a column call with a bad index undefined. NULL is
// refused because SQLite would quietly convert it to 0 or a null pointer.
void Row::requireValue(int index) const {
    if (index < 0 || index >= columnCount())
        throw DatabaseError(SQLITE_RANGE, "no column " + std::to_string(index) + " in the row");
    if (isNull(index))
        throw DatabaseError(SQLITE_MISMATCH, "column " + std::string(columnName(index)) + " is NULL");
}

std::int64_t Row::integer(int index) const {
    return sqlite3_column_int64(statement_, index);
}

double Row::real(int index) const {
    return sqlite3_column_double(statement_, index);
}

std::string Row::text(int index) const {
    auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    // The byte count is asked for after the text, whose conversion to UTF-8 can change it.
    return std::string(bytes, std::size_t(sqlite3_column_bytes(statement_, index)));
}

Blob Row::blob(int index) const {
    auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
    return Blob(bytes, bytes + sqlite3_column_bytes(statement_, index));
}

DatabaseValue Row::value(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER:
        return integer(index);
    case SQLITE_FLOAT:
        return real(index);
    case SQLITE_TEXT:
        return text(index);
    case SQLITE_BLOB:
        return blob(index);
    default:
        return nullptr;
    }
}

} // namespace tolmo
