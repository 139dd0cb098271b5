/*
 * Converts a task between its struct and its database row. Writing yields a positional list that
 * has to match `columnNames`, while reading looks each column up by name, so a new field has to be
 * added to both.
 */
#include "TolmoStore/TaskRecord.h"

#include "TolmoStore/Database/Row.h"

namespace tolmo {

TaskRecord::TaskRecord(std::int64_t taskListID, std::string googleID, std::string title,
                       std::optional<std::string> notes, bool isCompleted, std::optional<double> dueAt,
                       std::string position)
    : taskListID(taskListID), googleID(std::move(googleID)), title(std::move(title)), notes(std::move(notes)),
      isCompleted(isCompleted), dueAt(dueAt), position(std::move(position)) {}

Arguments TaskRecord::columnValues() const {
    // Unset `id`, `notes` and `dueAt` become NULL, and `isCompleted` is stored as 0 or 1.
    return {id ? DatabaseValue(*id) : DatabaseValue(nullptr),
            DatabaseValue(taskListID),
            DatabaseValue(googleID),
            DatabaseValue(title),
            notes ? DatabaseValue(*notes) : DatabaseValue(nullptr),
            std::int64_t(isCompleted),
            dueAt ? DatabaseValue(*dueAt) : DatabaseValue(nullptr),
            DatabaseValue(position)};
}

TaskRecord TaskRecord::decode(const Row& row) {
    TaskRecord record;
    record.id = row.get<std::optional<std::int64_t>>("id");
    record.taskListID = row.get<std::int64_t>("taskListID");
    record.googleID = row.get<std::string>("googleID");
    record.title = row.get<std::string>("title");
    // Read as optional, so a NULL stays distinct from an empty note; `dueAt` likewise keeps NULL
    // apart from 0.0.
    record.notes = row.get<std::optional<std::string>>("notes");
    record.isCompleted = row.get<bool>("isCompleted");
    record.dueAt = row.get<std::optional<double>>("dueAt");
    record.position = row.get<std::string>("position");
    return record;
}

} // namespace tolmo
