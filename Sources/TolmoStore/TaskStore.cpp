/*
 * Stores task lists and tasks by handing closures to the database's writer, and publishes them as
 * streams that observe the same writer. The writing methods return the writer's awaitable, so a
 * caller has to await it to learn of the result or a failure. Lists are matched to stored rows by
 * googleID, whereas the tasks of a list are replaced wholesale.
 */
#include "TolmoStore/TaskStore.h"

#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/Database/ValueObservation.h"
#include "TolmoStore/GoogleRecordSync.h"
#include "TolmoStore/Schema/MailDatabase.h"

namespace tolmo {

boost::asio::awaitable<std::vector<TaskListRecord>> TaskStore::replaceLists(std::vector<TaskListRecord> lists,
                                                                            std::int64_t accountID) const {
    return database_->writer().write([lists = std::move(lists), accountID](Connection& connection) mutable {
        // The closure is `mutable` because the sync works on the captured `lists` itself, which is
        // then returned. The empty callback carries nothing over from a stored record to its
        // replacement.
        replaceByGoogleID(connection, lists, "WHERE accountID = ?", {accountID},
                          [](TaskListRecord&, const TaskListRecord&) {});
        return lists;
    });
}

boost::asio::awaitable<void> TaskStore::replaceTasks(std::vector<TaskRecord> tasks,
                                                     std::int64_t listID) const {
    return database_->writer().write([tasks = std::move(tasks), listID](Connection& connection) mutable {
        // Deleting and inserting in one transaction keeps observers from seeing an empty list in
        // between. A task id read earlier need not name the same task afterwards.
        connection.execute("DELETE FROM task WHERE taskListID = ?", listID);
        for (auto& task : tasks)
            RecordRows::insert(connection, task);
    });
}

boost::asio::awaitable<void> TaskStore::setCompleted(bool completed, std::int64_t taskID) const {
    return database_->writer().write([completed, taskID](Connection& connection) {
        // An id that matches no row updates nothing and raises no error.
        connection.execute("UPDATE task SET isCompleted = ? WHERE id = ?", completed, taskID);
    });
}

boost::asio::awaitable<TaskRecord> TaskStore::insert(TaskRecord task) const {
    return database_->writer().write([task = std::move(task)](Connection& connection) mutable {
        RecordRows::insert(connection, task);
        return task;
    });
}

boost::asio::awaitable<void> TaskStore::deleteTask(std::int64_t taskID) const {
    return database_->writer().write(
        [taskID](Connection& connection) { RecordRows::deleteOne<TaskRecord>(connection, taskID); });
}

boost::asio::awaitable<void> TaskStore::setGoogleID(std::string googleID, std::int64_t taskID) const {
    return database_->writer().write([googleID = std::move(googleID), taskID](Connection& connection) {
        // Only the googleID changes, so the row keeps its id and callers can go on using `taskID`.
        connection.execute("UPDATE task SET googleID = ? WHERE id = ?", googleID, taskID);
    });
}

AsyncStream<std::vector<TaskListRecord>> TaskStore::observeLists() const {
    return observeValues<std::vector<TaskListRecord>>(database_->writer(), [](Connection& connection) {
        return RecordRows::fetchAll<TaskListRecord>(connection, "ORDER BY name ASC");
    });
}

AsyncStream<std::vector<TaskRecord>> TaskStore::observeTasks(std::int64_t listID) const {
    // Completion sorts as 0 before 1: open "b", done "a" and open "a" come out as open "a", open
    // "b", done "a".
    return observeValues<std::vector<TaskRecord>>(database_->writer(), [listID](Connection& connection) {
        return RecordRows::fetchAll<TaskRecord>(
            connection, "WHERE taskListID = ? ORDER BY isCompleted ASC, position ASC", {listID});
    });
}

} // namespace tolmo
