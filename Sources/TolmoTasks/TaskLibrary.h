#pragma once

// The model of the task list: every account's task lists, the selected list and its tasks, the latest sync
// failure of each account and the new-task field. It follows the store, syncs every account whenever the
// account list changes and every 15 minutes, and runs the two edits, showing their failures as toasts.
// Lives on the main queue: every member is called there and observers hear of a change there. Made with
// std::make_shared.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoPlatform/TaskGroup.h"
#include "TolmoStore/MailStore.h"
#include "TolmoTasks/TaskSync.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

class TaskLibrary : public std::enable_shared_from_this<TaskLibrary> {
public:
    static constexpr std::chrono::seconds syncInterval{900};

    struct Parts {
        TaskStore store;
        MailStore mailStore;
        std::shared_ptr<TaskSync> sync;
        std::shared_ptr<Toasts> toasts;
        Clock& clock;
    };

    // Starts nothing. The main queue must be bound.
    explicit TaskLibrary(Parts parts);

    const std::vector<TaskListRecord>& lists() const { return lists_; }
    const std::optional<std::int64_t>& selectedListID() const { return selectedListID_; }
    const std::vector<TaskRecord>& tasks() const { return tasks_; }
    const std::map<std::int64_t, std::string>& failures() const { return failures_; }
    // What the new-task field holds; it is emptied only once the task it named was added.
    const std::string& newTaskTitle() const { return newTaskTitle_; }
    ChangeSignal& changes() { return changes_; }

    void start();
    // Cancels its observations and the syncs still running, without waiting; an edit already on its way to
    // Google goes on to its end.
    void stop();

    void select(std::optional<std::int64_t> listID);
    void setNewTaskTitle(std::string title);
    // Completes an open task, reopens a completed one.
    void toggle(const TaskRecord& task);
    // Adds the new-task field's text, trimmed, to the selected list.
    void addNewTask();
    void syncAll();

private:
    struct Context {
        TaskListRecord list;
        AccountRecord account;
    };
    std::optional<Context> context(std::int64_t listID) const;
    void listsChanged(std::vector<TaskListRecord> lists);
    void accountsChanged(std::vector<AccountRecord> accounts);
    bool isListed(std::int64_t accountID) const;
    void observeTasks();
    void settle(std::int64_t accountID, std::optional<std::string> failure);
    template <class T> void publish(T& field, T value) { changes_.assign(field, std::move(value)); }

    boost::asio::any_io_executor main_;
    TaskStore store_;
    MailStore mailStore_;
    std::shared_ptr<TaskSync> sync_;
    std::shared_ptr<Toasts> toasts_;
    Clock& clock_;

    std::vector<TaskListRecord> lists_;
    std::optional<std::int64_t> selectedListID_;
    std::vector<TaskRecord> tasks_;
    std::map<std::int64_t, std::string> failures_;
    std::vector<AccountRecord> accounts_;
    std::string newTaskTitle_;
    ChangeSignal changes_;

    std::vector<Task<void>> observations_;
    std::optional<Task<void>> taskObservation_;
    TaskGroup syncs_; // cancelled by stop()
};

} // namespace tolmo
