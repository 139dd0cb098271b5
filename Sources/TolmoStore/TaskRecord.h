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

// One task of a list; `position` is the server's ordering key, compared as text. A task added here carries a
// placeholder `googleID` until the server has given it one.
struct TaskRecord {
    static constexpr std::string_view tableName = "task";
    static constexpr std::array<std::string_view, 8> columnNames{
        "id", "taskListID", "googleID", "title", "notes", "isCompleted", "dueAt", "position"};

    std::optional<std::int64_t> id;
    std::int64_t taskListID = 0;
    std::string googleID;
    std::string title;
    std::optional<std::string> notes;
    bool isCompleted = false;
    std::optional<double> dueAt;
    std::string position;

    TaskRecord() = default;
    TaskRecord(std::int64_t taskListID, std::string googleID, std::string title,
               std::optional<std::string> notes, bool isCompleted, std::optional<double> dueAt,
               std::string position);

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL.
    static TaskRecord decode(const Row& row);

    friend bool operator==(const TaskRecord&, const TaskRecord&) = default;
};

static_assert(everyColumnNamed(TaskRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::TaskRecord> {
    std::size_t operator()(const tolmo::TaskRecord& r) const noexcept {
        return tolmo::hashFields(r.id, r.taskListID, r.googleID, r.title, r.notes, r.isCompleted, r.dueAt,
                                 r.position);
    }
};
