#pragma once

#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tolmo {

class Row;

// An address the user sends as.
struct IdentityRecord {
    static constexpr std::string_view tableName = "identity";
    static constexpr std::array<std::string_view, 5> columnNames{
        "id", "address", "displayName", "defaultSendAccountID", "preferSameAccountForReply"};

    std::optional<std::int64_t> id;
    std::string address; // unique
    std::optional<std::string> displayName;
    std::optional<std::int64_t> defaultSendAccountID; // absent again once that account is deleted
    bool preferSameAccountForReply = false;

    IdentityRecord() = default;
    IdentityRecord(std::string address, std::optional<std::string> displayName,
                   std::optional<std::int64_t> defaultSendAccountID, bool preferSameAccountForReply)
        : address(std::move(address)), displayName(std::move(displayName)),
          defaultSendAccountID(defaultSendAccountID), preferSameAccountForReply(preferSameAccountForReply) {}

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL or holds a value of no case.
    static IdentityRecord decode(const Row& row);

    friend bool operator==(const IdentityRecord&, const IdentityRecord&) = default;
};

static_assert(everyColumnNamed(IdentityRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::IdentityRecord> {
    std::size_t operator()(const tolmo::IdentityRecord& i) const noexcept {
        return tolmo::hashFields(i.id, i.address, i.displayName, i.defaultSendAccountID,
                                 i.preferSameAccountForReply);
    }
};
