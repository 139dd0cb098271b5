/*
 * Keeps table names in lower case, folding them on insert and on lookup, so that set operations
 * can compare them exactly.
 */
#include "TolmoStore/Database/DatabaseValue.h"

#include "TolmoShared/ASCIICase.h"

#include <algorithm>

namespace tolmo {
void TableSet::insert(std::string_view table) {
    std::string name = ASCIICase::lowercased(table);
    if (!names_.contains(name))
        names_.insert(std::move(name));
}

void TableSet::insert(const TableSet& other) {
    names_.insert(other.names_.begin(), other.names_.end());
}

bool TableSet::contains(std::string_view table) const {
    return names_.contains(ASCIICase::lowercased(table));
}

bool TableSet::intersects(const TableSet& other) const {
    // Walks the smaller set and looks up in the larger: 2 names against 50 take at most 2 lookups.
    // An empty set intersects nothing.
    const auto& small = names_.size() <= other.names_.size() ? names_ : other.names_;
    const auto& large = names_.size() <= other.names_.size() ? other.names_ : names_;
    return std::any_of(small.begin(), small.end(),
                       [&](const std::string& name) { return large.contains(name); });
}

} // namespace tolmo
