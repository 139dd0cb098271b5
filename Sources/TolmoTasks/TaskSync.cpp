/*
 * Copies Google's task lists and tasks into the store, and carries completion changes and new
 * tasks the other way. The three operations run their bodies through actor_. A sync stores the
 * lists before it fetches tasks, because the tasks are filed under the ids of the stored rows. An
 * edit writes the store, calls Google, and on failure restores the store and throws TaskRefusal,
 * while a sync lets its errors pass to the caller.
 */
#include "TolmoTasks/TaskSync.h"

#include "TolmoGoogle/GoogleTimes.h"
#include "TolmoStore/RandomUUID.h"

namespace tolmo {
namespace asio = boost::asio;

TaskRefusal::TaskRefusal(std::string action) : Error(action + " was not taken by Google."), action_(std::move(action)) {}

TaskSync::TaskSync(const asio::any_io_executor& executor, TaskStore store, ClientFactory client)
    : actor_(executor), store_(store), client_(std::move(client)) {}

TaskListRecord TaskSync::record(const GoogleTaskList& list, std::int64_t accountID) {
    return TaskListRecord(accountID, list.id, list.title);
}

// Only the status "completed" counts as done; any other status, or none, gives an open task. A
// missing title or position becomes an empty string, while missing notes and a missing due date
// stay absent.
std::optional<TaskRecord> TaskSync::record(const GoogleTask& task, std::int64_t listID) {
    if (!task.id)
        return std::nullopt;
    std::optional<double> due;
    if (task.due)
        due = GoogleTimes::dateTime(*task.due);
    return TaskRecord(listID, *task.id, task.title.value_or(""), task.notes, task.status == "completed", due,
                      task.position.value_or(""));
}

asio::awaitable<void> TaskSync::sync(AccountRecord account) {
    // The body uses `this` without owning it, so the object must live until the call ends;
    // TaskLibrary's coroutines hold a shared pointer for that time.
    return actor_.run([this, account = std::move(account)]() -> asio::awaitable<void> {
        if (account.kind != AccountKind::gmail || !account.id)
            co_return;
        const GoogleTasksClient google = client_(account);
        const auto lists = co_await google.lists();
        std::vector<TaskListRecord> records;
        for (const auto& list : lists)
            records.push_back(record(list, *account.id));
        // The records built from Google's answer carry no row id. The rows handed back do, and the
        // tasks below need it.
        const auto stored = co_await store_.replaceLists(std::move(records), *account.id);
        for (const auto& list : stored) {
            if (!list.id)
                continue;
            const auto tasks = co_await google.tasks(list.googleID);
            std::vector<TaskRecord> taskRecords;
            for (const auto& task : tasks)
                if (auto taskRecord = record(task, *list.id))
                    taskRecords.push_back(std::move(*taskRecord));
            // Written list by list, so when a later fetch throws, the lists already handled keep
            // their new tasks.
            co_await store_.replaceTasks(std::move(taskRecords), *list.id);
        }
    });
}

asio::awaitable<void> TaskSync::setCompleted(bool completed, TaskRecord task, TaskListRecord list,
                                             AccountRecord account) {
    return actor_.run([this, completed, task = std::move(task), list = std::move(list),
                       account = std::move(account)]() -> asio::awaitable<void> {
        if (!task.id)
            co_return;
        // If this write fails, the error leaves as it is: Google has not been called and there is
        // nothing to undo.
        co_await store_.setCompleted(completed, *task.id);
        // C++ does not allow co_await inside a catch block, so the handler only sets a flag and
        // the undo runs after it.
        bool refused = false;
        try {
            const GoogleTasksClient google = client_(account);
            co_await google.setCompleted(completed, task.googleID, list.googleID);
        } catch (const std::exception&) {
            refused = true;
        }
        if (!refused)
            co_return;
        // Back to what the row held before this edit, which need not be the opposite of the wish.
        try {
            // Completing a row that was already completed is undone to completed, not to open. An
            // error in the undo is swallowed so that the caller still gets the refusal.
            co_await store_.setCompleted(task.isCompleted, *task.id);
        } catch (const std::exception&) {
        }
        throw TaskRefusal(completed ? completeAction : reopenAction);
    });
}

asio::awaitable<void> TaskSync::add(std::string title, TaskListRecord list, AccountRecord account) {
    return actor_.run([this, title = std::move(title), list = std::move(list),
                       account = std::move(account)]() -> asio::awaitable<void> {
        if (!list.id)
            co_return;
        // The task is visible at once under a local id. The random part keeps two adds with the
        // same title apart.
        const TaskRecord placeholder = co_await store_.insert(TaskRecord(
            *list.id, std::string(placeholderPrefix) + randomUUID(), title, std::nullopt, false, std::nullopt, ""));
        GoogleTask wanted;
        wanted.title = title;
        wanted.status = "needsAction";
        // Stays empty when the call throws, and so doubles as the mark of failure for the
        // clean-up, which has to await outside the handler.
        std::optional<GoogleTask> created;
        try {
            const GoogleTasksClient google = client_(account);
            created = co_await google.add(wanted, list.googleID);
        } catch (const std::exception&) {
        }
        if (!created) {
            if (placeholder.id) {
                try {
                    co_await store_.deleteTask(*placeholder.id);
                } catch (const std::exception&) {
                }
            }
            throw TaskRefusal(addAction);
        }
        // The add has succeeded by now; without both ids there is nothing to link, so it ends
        // without an error.
        if (!created->id || !placeholder.id)
            co_return;
        bool recorded = true;
        try {
            // Replaces the local id with Google's, which setCompleted() later sends to name the
            // task.
            co_await store_.setGoogleID(*created->id, *placeholder.id);
        } catch (const std::exception&) {
            recorded = false;
        }
        // Google has the task: a sync that overlapped may already have stored it under its id, so the
        // placeholder goes and nothing is reported; a refusal here would invite a second, duplicate add.
        if (!recorded) {
            try {
                co_await store_.deleteTask(*placeholder.id);
            } catch (const std::exception&) {
            }
        }
    });
}

} // namespace tolmo
