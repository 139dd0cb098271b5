#pragma once

#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tolmo {

class Row;

// Which accounts an identity belongs to; (identityID, accountID) is the primary key, there is no row id.
struct IdentityAccountRecord {
    static constexpr std::string_view tableName = "identityAccount";
    static constexpr std::array<std::string_view, 3> columnNames{"identityID", "accountID", "canSend"};

    std::int64_t identityID = 0;
    std::int64_t accountID = 0;
    bool canSend = false;

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL or holds a value of no case.
    static IdentityAccountRecord decode(const Row& row);

    friend bool operator==(const IdentityAccountRecord&, const IdentityAccountRecord&) = default;
};

static_assert(everyColumnNamed(IdentityAccountRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::IdentityAccountRecord> {
    std::size_t operator()(const tolmo::IdentityAccountRecord& l) const noexcept {
        return tolmo::hashFields(l.identityID, l.accountID, l.canSend);
    }
};
