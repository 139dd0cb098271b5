/*
 * Converts between the Tasks service's JSON and the record structs. The page readers parse a body
 * and run a per-item reader over "items", while taskBody goes the other way and writes a task as a
 * request body.
 */
#include "TolmoGoogle/GoogleTasksRecords.h"

#include "TolmoGoogle/GoogleJSON.h"

namespace tolmo::GoogleTasksPages {

using namespace GoogleJSON;

namespace {

GoogleTaskList readList(const nlohmann::json& value) {
    const auto& json = object(value, "a task list");
    // Both members are strings, so the order here must follow the struct's: a swap would still
    // compile.
    return {requiredString(json, "id"), requiredString(json, "title")};
}

// Shared by readTaskPage and readTask. No field is required, so an object without an id still
// reads as a task.
GoogleTask readTaskObject(const nlohmann::json& value) {
    const auto& json = object(value, "a task");
    return {optionalString(json, "id"),     optionalString(json, "title"), optionalString(json, "notes"),
            optionalString(json, "status"), optionalString(json, "due"),   optionalString(json, "position")};
}

} // namespace

ListPage readListPage(std::string_view body) {
    auto json = parseObject(body, "the task lists");
    // The token tells the caller whether another page follows; without one the listing is
    // complete.
    return {optionalArray(json, "items", readList), optionalString(json, "nextPageToken")};
}

TaskPage readTaskPage(std::string_view body) {
    auto json = parseObject(body, "the tasks");
    return {optionalArray(json, "items", readTaskObject), optionalString(json, "nextPageToken")};
}

GoogleTask readTask(std::string_view body) {
    return readTaskObject(parseObject(body, "the task"));
}

std::string taskBody(const GoogleTask& task) {
    auto json = nlohmann::json::object();
    // An absent field leaves its key out, while an empty string is still written as "".
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            json[key] = *value;
    };
    put("id", task.id);
    put("title", task.title);
    put("notes", task.notes);
    put("status", task.status);
    put("due", task.due);
    put("position", task.position);
    // Compact output with non-ASCII text kept as it is. Invalid UTF-8 becomes the replacement
    // character, where the default handler would throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tolmo::GoogleTasksPages
