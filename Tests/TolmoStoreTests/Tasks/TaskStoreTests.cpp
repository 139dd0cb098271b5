/*
 * Runs the task store against an in-memory database, waiting for each asynchronous call to finish
 * before the next step. Changes go in through the store, and results are checked either on the raw
 * rows in id order or through the store's observed sequences, which deliver a new value after a
 * change. Each test starts with one account, one list and no tasks.
 */
#include "Database/DatabaseTestSupport.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TaskStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::nextValue;
using tolmo::testing::nextValueWhere;
using tolmo::testing::runAwaitable;

namespace {

std::vector<std::string> titles(const std::vector<TaskRecord>& tasks) {
    std::vector<std::string> result;
    for (const auto& task : tasks)
        result.push_back(task.title);
    return result;
}

class TaskStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        database->writer().writeNow([](Connection& connection) {
            connection.execute(
                "INSERT INTO account (id, address, kind, imapHost, imapPort, imapSecurity, smtpHost,"
                " smtpPort, smtpSecurity, createdAt) VALUES (1, 'a@example.com', 'gmail', 'h', 993, 'tls',"
                " 's', 465, 'tls', 0)");
        });
        // The account row with id 1 goes in first because the list names that account. The id the
        // store returns for the list is kept, since each task needs it.
        list = runAwaitable(store.replaceLists({TaskListRecord(1, "l", "Errands")}, 1)).front().id.value();
    }
    static TaskRecord task(std::int64_t list, std::string googleID, std::string title, bool completed,
                           std::string position) {
        return TaskRecord(list, googleID, title, std::nullopt, completed, std::nullopt, position);
    }
    // Reads past the store in id order, so a test sees which rows exist without the store's own
    // sorting.
    std::vector<TaskRecord> stored() {
        return database->writer().readNow([](Connection& connection) {
            return RecordRows::fetchAll<TaskRecord>(connection, "ORDER BY id");
        });
    }

    // Declared before the store, which is built from it: members are initialised in declaration
    // order and destroyed in reverse.
    std::unique_ptr<MailDatabase> database = MailDatabase::inMemory();
    TaskStore store{*database};
    std::int64_t list = 0;
};

TEST_F(TaskStoreTest, ReplacingListsKeepsAStoredListsIdAndTasksAndDropsTheRest) {
    runAwaitable(store.replaceTasks({task(list, "t", "Milk", false, "1")}, list));
    auto other = runAwaitable(
        store.replaceLists({TaskListRecord(1, "l", "Errands renamed"), TaskListRecord(1, "m", "Work")}, 1));
    // The list "l" keeps its row although its name changed, so the task "Milk" still hangs on it.
    EXPECT_EQ(other[0].id, list);
    EXPECT_EQ(other[0].name, "Errands renamed");
    runAwaitable(store.replaceTasks({task(*other[1].id, "w", "Report", false, "1")}, *other[1].id));
    EXPECT_THAT(titles(stored()), ::testing::ElementsAre("Milk", "Report"));

    // Leaving "l" out removes that list and "Milk" with it, while "m" is given again and keeps
    // "Report".
    runAwaitable(store.replaceLists({TaskListRecord(1, "m", "Work")}, 1));
    EXPECT_THAT(titles(stored()), ::testing::ElementsAre("Report"));
}

TEST_F(TaskStoreTest, ReplacingTasksLeavesExactlyTheGivenOnesAsNewRows) {
    auto local = runAwaitable(store.insert(task(list, "local-1", "Added here", false, "")));
    ASSERT_TRUE(local.id);
    runAwaitable(store.replaceTasks(
        {task(list, "t1", "Milk", false, "2"), task(list, "t2", "Bread", true, "1")}, list));
    auto tasks = stored();
    EXPECT_THAT(titles(tasks), ::testing::ElementsAre("Milk", "Bread"));
    // A higher id than the local task's shows a new row and not a reused one. "Milk" comes first
    // despite its position "2", because rows are read in the order they were given.
    EXPECT_GT(*tasks[0].id, *local.id);
    runAwaitable(store.replaceTasks({}, list));
    EXPECT_TRUE(stored().empty());
}

TEST_F(TaskStoreTest, ATaskAddedHereGetsTheServersIDOrGoesAgain) {
    auto added = runAwaitable(store.insert(task(list, "local-1", "New", false, "")));
    runAwaitable(store.setGoogleID("server-1", *added.id));
    EXPECT_EQ(stored().front().googleID, "server-1");
    runAwaitable(store.deleteTask(*added.id));
    EXPECT_TRUE(stored().empty());
    // Deleting a task that is already gone is not an error.
    EXPECT_NO_THROW(runAwaitable(store.deleteTask(*added.id)));
}

TEST_F(TaskStoreTest, TasksComeOpenFirstThenByPositionAndFollowCompletion) {
    runAwaitable(store.replaceTasks(
        {task(list, "a", "Second", false, "0002"), task(list, "b", "Done", true, "0000"),
         task(list, "c", "Unpositioned", false, ""), task(list, "d", "First", false, "0001")},
        list));
    auto tasks = store.observeTasks(list);
    auto first = *nextValue(tasks);
    // Completion outranks position: "Done" has the lowest filled position, "0000", yet comes last.
    // An empty position sorts before "0001".
    EXPECT_THAT(titles(first), ::testing::ElementsAre("Unpositioned", "First", "Second", "Done"));
    runAwaitable(store.setCompleted(true, *first[1].id));
    // Waits for the value in which index 1 has changed. "First" then joins the completed tasks,
    // where its "0001" puts it after the "0000" of "Done".
    auto after = nextValueWhere(tasks, [](const auto& list) { return list[1].title != "First"; });
    EXPECT_THAT(titles(after), ::testing::ElementsAre("Unpositioned", "Second", "Done", "First"));
}

TEST_F(TaskStoreTest, ListsComeByName) {
    auto lists = store.observeLists();
    // Taking the starting value before the change shows that observation begins with the lists
    // already stored.
    EXPECT_EQ(nextValue(lists)->size(), 1u);
    runAwaitable(store.replaceLists({TaskListRecord(1, "l", "errands"), TaskListRecord(1, "z", "Alpha")}, 1));
    auto shown = nextValueWhere(lists, [](const auto& list) { return list.size() == 2; });
    EXPECT_EQ(shown[0].name, "Alpha");
    EXPECT_EQ(shown[1].name, "errands");
}

} // namespace
