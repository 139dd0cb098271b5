#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tolmo {

using Blob = std::vector<std::uint8_t>;

// One value of a column or a bound parameter, as SQLite stores it.
using DatabaseValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// Parameters built at run time, for statements whose number of parameters depends on the input (id lists).
using Arguments = std::vector<DatabaseValue>;

// Names of tables, lower-cased: SQLite compares table names without regard to ASCII case.
class TableSet {
public:
    void insert(std::string_view table);
    void insert(const TableSet& other);
    bool contains(std::string_view table) const;
    bool intersects(const TableSet& other) const;
    bool empty() const { return names_.empty(); }
    void clear() { names_.clear(); }

private:
    std::set<std::string, std::less<>> names_;
};

} // namespace tolmo
