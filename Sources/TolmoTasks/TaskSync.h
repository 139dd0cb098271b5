#pragma once

#include "TolmoGoogle/GoogleTasksClient.h"
#include "TolmoPlatform/Actor.h"
#include "TolmoShared/Error.h"
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/TaskStore.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <optional>
#include <string>

namespace tolmo {

// An edit that was made in the store, not taken by Google (refused, unreachable or not signed in alike)
// and undone. Its sentence is the task failure's wording; `action` names the edit.
class TaskRefusal final : public Error {
public:
    explicit TaskRefusal(std::string action);
    const std::string& action() const { return action_; }
    std::string typeName() const override { return "TaskSync.TaskError"; }
    friend bool operator==(const TaskRefusal& a, const TaskRefusal& b) { return a.action_ == b.action_; }

private:
    std::string action_;
};

// Keeps each Google account's task lists and tasks in the store and carries the two edits to Google. A sync
// replaces what is stored with Google's answer; an edit changes the store first, so the list changes at once,
// and is undone when Google does not take it. Syncs are not joined and may overlap.
class TaskSync {
public:
    using ClientFactory = std::function<GoogleTasksClient(const AccountRecord&)>;

    static constexpr const char* completeAction = "Complete task";
    static constexpr const char* reopenAction = "Reopen task";
    static constexpr const char* addAction = "Add task";
    static constexpr std::string_view placeholderPrefix = "local-";

    TaskSync(const boost::asio::any_io_executor& executor, TaskStore store, ClientFactory client);

    // Google accounts that are stored only; others return at once.
    boost::asio::awaitable<void> sync(AccountRecord account);
    // Throws TaskRefusal when Google does not take it; the row then holds what it held before.
    boost::asio::awaitable<void> setCompleted(bool completed, TaskRecord task, TaskListRecord list,
                                              AccountRecord account);
    // The title as given (the library trims it). Throws TaskRefusal when Google does not take it.
    boost::asio::awaitable<void> add(std::string title, TaskListRecord list, AccountRecord account);

    static TaskListRecord record(const GoogleTaskList& list, std::int64_t accountID);
    // None for a task without id.
    static std::optional<TaskRecord> record(const GoogleTask& task, std::int64_t listID);

private:
    Actor actor_;
    TaskStore store_;
    ClientFactory client_;
};

} // namespace tolmo
