#pragma once

#include "TolmoPlatform/AsyncStream.h"
#include "TolmoStore/TaskListRecord.h"
#include "TolmoStore/TaskRecord.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace tolmo {

class MailDatabase;

// The task lists and tasks of every account in the client's database. Each operation is one write
// transaction, whole or not at all; failures are the database layer's errors.
class TaskStore {
public:
    explicit TaskStore(const MailDatabase& database) : database_(&database) {}

    // Makes the account's lists the given ones: a list already stored (same googleID) keeps its id and so its
    // tasks; stored lists not given go, with their tasks. Gives the stored records in the given order.
    boost::asio::awaitable<std::vector<TaskListRecord>> replaceLists(std::vector<TaskListRecord> lists,
                                                                     std::int64_t accountID) const;
    // Makes the list's tasks exactly the given ones, each a new row.
    boost::asio::awaitable<void> replaceTasks(std::vector<TaskRecord> tasks, std::int64_t listID) const;
    boost::asio::awaitable<void> setCompleted(bool completed, std::int64_t taskID) const;
    // A task added here, under a placeholder googleID until the server has one.
    boost::asio::awaitable<TaskRecord> insert(TaskRecord task) const;
    // Deleting a task that is not stored is no error.
    boost::asio::awaitable<void> deleteTask(std::int64_t taskID) const;
    boost::asio::awaitable<void> setGoogleID(std::string googleID, std::int64_t taskID) const;

    // Every task list, by name.
    AsyncStream<std::vector<TaskListRecord>> observeLists() const;
    // The list's tasks, open ones first, then by position.
    AsyncStream<std::vector<TaskRecord>> observeTasks(std::int64_t listID) const;

private:
    const MailDatabase* database_;
};

} // namespace tolmo
