#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

struct GoogleTaskList {
    std::string id;
    std::string title;
    friend bool operator==(const GoogleTaskList&, const GoogleTaskList&) = default;
};

// One task with the service's values unchanged; absent fields are left out when written.
struct GoogleTask {
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> notes;
    std::optional<std::string> status;
    std::optional<std::string> due;
    std::optional<std::string> position;

    friend bool operator==(const GoogleTask&, const GoogleTask&) = default;
};

// The pages of the Tasks interface's answers. Readers throw JSONReadError.
namespace GoogleTasksPages {

struct TaskPage {
    std::vector<GoogleTask> items;
    std::optional<std::string> nextPageToken;
};

struct ListPage {
    std::vector<GoogleTaskList> items;
    std::optional<std::string> nextPageToken;
};
ListPage readListPage(std::string_view body);
TaskPage readTaskPage(std::string_view body);
GoogleTask readTask(std::string_view body);
std::string taskBody(const GoogleTask& task);

} // namespace GoogleTasksPages

} // namespace tolmo
