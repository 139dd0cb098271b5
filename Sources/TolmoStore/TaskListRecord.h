#pragma once

#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

class Row;

// One task list of an account.
struct TaskListRecord {
    static constexpr std::string_view tableName = "taskList";
    static constexpr std::array<std::string_view, 4> columnNames{"id", "accountID", "googleID", "name"};

    std::optional<std::int64_t> id;
    std::int64_t accountID = 0;
    std::string googleID;
    std::string name;

    TaskListRecord() = default;
    TaskListRecord(std::int64_t accountID, std::string googleID, std::string name);

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL.
    static TaskListRecord decode(const Row& row);

    friend bool operator==(const TaskListRecord&, const TaskListRecord&) = default;
};

static_assert(everyColumnNamed(TaskListRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::TaskListRecord> {
    std::size_t operator()(const tolmo::TaskListRecord& r) const noexcept {
        return tolmo::hashFields(r.id, r.accountID, r.googleID, r.name);
    }
};
