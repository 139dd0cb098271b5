/*
 * Tests TaskSync one call at a time: reading lists and tasks into the store, and sending
 * completions and new tasks. Each call runs on the harness loop against a fake service behind a
 * test server, and the tests then compare the rows in a scratch database with what the service
 * holds. Edits change the local rows before Google has answered, so the tests look at refusals, at
 * the time spent waiting and at a sync that overlaps an add.
 */
#include "TolmoFakeGoogle/FakeTasksService.h"
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoGoogleTests/RESTHarness.h"
#include "TolmoPlatform/Task.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoTestSupport/AccountRecords.h"
#include "TolmoTestSupport/ScratchStore.h"
#include "TolmoTasks/TaskSync.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;
using Json = nlohmann::json;

namespace {

class TaskSyncTest : public RESTHarness {
protected:
    TaskSyncTest() {
        answer = [this](const FakeRequest& request) { return google.answer(request); };
    }

    // Read directly and ordered by id, so that positions in the result stay the same between calls
    // as long as the rows do.
    std::vector<TaskListRecord> lists() {
        return scratch.database->writer().readNow(
            [](Connection& connection) { return RecordRows::fetchAll<TaskListRecord>(connection, "ORDER BY id"); });
    }
    std::vector<TaskRecord> tasks() {
        return scratch.database->writer().readNow(
            [](Connection& connection) { return RecordRows::fetchAll<TaskRecord>(connection, "ORDER BY id"); });
    }
    // This function returns a value, so it cannot use a fatal assertion; a missing list is
    // recorded as a failure and an empty record is returned.
    TaskListRecord list(const std::string& googleID) {
        for (const auto& stored : lists())
            if (stored.googleID == googleID)
                return stored;
        ADD_FAILURE() << "no list " << googleID;
        return {};
    }
    // Gives the loop back for a moment, so that other coroutines on it can go on while a test
    // polls.
    boost::asio::awaitable<void> pause() {
        boost::asio::steady_timer timer(loop, std::chrono::milliseconds(5));
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
    // Turns a refusal into text that can be compared. Any other exception passes through and fails
    // the test.
    std::string failureOfEdit(std::function<boost::asio::awaitable<void>()> edit) {
        try {
            run(edit);
        } catch (const TaskRefusal& refusal) {
            return "refused: " + refusal.action();
        }
        return "no error";
    }

    FakeTasksService google;
    ScratchStore scratch;
    TaskStore store{*scratch.database};
    // Stored while the members are being built, so scratch has to be declared above it.
    AccountRecord account = run([&] { return scratch.store.addAccount(tolmo::testing::account(std::nullopt, "ada@example.com")); });
    TaskSync sync{loop.get_executor(), store, [this](const AccountRecord&) {
                      return GoogleTasksClient(transport, token, server.address("/tasks/v1"));
                  }};
};

TEST_F(TaskSyncTest, ListsPastTheFirstHundredAreReadAndKept) {
    // With at most a hundred lists to a page, 130 lists take two pages: 100 and then 30.
    for (int i = 0; i < 130; ++i)
        google.addList("L-" + std::to_string(i), "List " + std::to_string(i));
    run([&] { return sync.sync(account); });
    // A task of a list on the second page, stored since the last sync.
    const auto late = list("L-120");
    run([&] { return store.replaceTasks({TaskRecord(*late.id, "t", "Old", std::nullopt, false, std::nullopt, "")}, *late.id); });

    run([&] { return sync.sync(account); });
    EXPECT_EQ(lists().size(), 130u);
    // The row keeps its id, so the second sync recognised the list from the second page and did
    // not delete and insert it again.
    EXPECT_EQ(list("L-120").id, late.id);
    EXPECT_EQ(list("L-129").name, "List 129");
    // Two syncs with two pages each.
    EXPECT_EQ(google.listPageReads(), 4);
}

TEST_F(TaskSyncTest, SyncReplacesListsByGoogleIDAndReadsEachTask) {
    // Each task shows one irregularity: t2 has no title and a due time with an offset, t3 has a
    // status in the wrong case and a due date that cannot be read, and the last has no id.
    google.addList("A", "Errands (renamed)",
                   {{{"id", "t1"}, {"title", "Milk"}, {"status", "needsAction"}, {"due", "2025-03-09T00:00:00.000Z"},
                     {"position", "00000000000000000001"}, {"notes", "oat"}},
                    {{"id", "t2"}, {"status", "completed"}, {"due", "2025-03-09T10:00:00+02:00"}},
                    {{"id", "t3"}, {"title", "Odd"}, {"status", "Completed"}, {"due", "tomorrow"}},
                    {{"title", "No id"}}});
    google.addList("B", "Books");
    // A is stored under its old name, C no longer exists at Google, and B is still unknown here,
    // so one sync has to update, delete and insert.
    const auto before = run([&] {
        return store.replaceLists({TaskListRecord(*account.id, "A", "Errands"), TaskListRecord(*account.id, "C", "Gone")}, *account.id);
    });
    run([&] { return store.replaceTasks({TaskRecord(*before[1].id, "c1", "Of C", std::nullopt, false, std::nullopt, "")}, *before[1].id); });

    run([&] { return sync.sync(account); });
    const auto stored = lists();
    ASSERT_EQ(stored.size(), 2u);
    // The same row under a new name: lists are matched by Google's id, which keeps the local id
    // that tasks refer to.
    EXPECT_EQ(stored[0].id, before[0].id);
    EXPECT_EQ(stored[0].name, "Errands (renamed)");
    EXPECT_EQ(stored[1].googleID, "B");
    const auto read = tasks();
    ASSERT_EQ(read.size(), 3u); // C's task went with C; the task without id is not stored
    // The due date is midnight UTC on 9 March 2025 in seconds since 1970, which is 20156 days of
    // 86400 seconds.
    TaskRecord milk(*before[0].id, "t1", "Milk", "oat", false, 1741478400, "00000000000000000001");
    // The database chose this id, so it is copied over before the whole records are compared.
    milk.id = read[0].id;
    EXPECT_EQ(read[0], milk);
    // A missing title is stored as empty text, and the task is kept.
    EXPECT_EQ(read[1].title, "");
    EXPECT_TRUE(read[1].isCompleted);
    EXPECT_EQ(read[1].dueAt, 1741507200); // 08:00 UTC
    EXPECT_EQ(read[1].position, "");
    EXPECT_FALSE(read[2].isCompleted); // status compared exactly
    // A due date that cannot be read only loses the date, not the task.
    EXPECT_EQ(read[2].dueAt, std::nullopt);
}

TEST_F(TaskSyncTest, FailedReadOfOneListEndsTheSyncAndKeepsWhatWasReplaced) {
    google.addList("A", "First", {{{"id", "a1"}, {"title", "New in A"}}});
    google.addList("B", "Second", {{{"id", "b1"}, {"title", "New in B"}}});
    google.addList("C", "Third", {{{"id", "c1"}, {"title", "New in C"}}});
    const auto stored = run([&] {
        return store.replaceLists({TaskListRecord(*account.id, "A", "First"), TaskListRecord(*account.id, "B", "Second"),
                                   TaskListRecord(*account.id, "C", "Third")},
                                  *account.id);
    });
    // Every list starts with one old task, so the result shows list by list whether its tasks were
    // replaced.
    for (const auto& list : stored)
        run([&] {
            return store.replaceTasks({TaskRecord(*list.id, "old", "Old in " + list.googleID, std::nullopt, false,
                                                  std::nullopt, "")},
                                      *list.id);
        });
    // B is in the middle: one list is read before the failure and one would come after it.
    google.failReadsOf("B");

    EXPECT_EQ(failureOf([&] { return sync.sync(account); }), "GoogleTasksClient.TasksError: " +
                                                                  TasksError::failed(503, "Backend Error").userMessage());
    std::vector<std::string> titles;
    for (const auto& task : tasks())
        titles.push_back(task.title);
    // Sorted because the new row in A received its id later than the old ones.
    std::sort(titles.begin(), titles.end());
    // A was replaced before B failed and stays so, B keeps its old task, and C was never reached.
    EXPECT_EQ(titles, (std::vector<std::string>{"New in A", "Old in B", "Old in C"}));
}

TEST_F(TaskSyncTest, OtherAccountsAreLeftAlone) {
    google.addList("A", "Errands");
    // A copy of the stored account that differs only in kind, so the kind alone must stop the
    // sync.
    AccountRecord imap = account;
    imap.kind = AccountKind::imap;
    // Of the right kind but without an id, so there is no account that its lists could belong to.
    AccountRecord unstored = account;
    unstored.id.reset();
    for (const auto& other : {imap, unstored})
        run([&] { return sync.sync(other); });
    // Neither account may cause even one request.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(lists().empty());
}

TEST_F(TaskSyncTest, RefusedCompletionPutsBackWhatTheRowHeld) {
    google.addList("A", "Errands", {{{"id", "t1"}, {"title", "Milk"}, {"status", "needsAction"}},
                                    {{"id", "t2"}, {"title", "Bread"}, {"status", "completed"}}});
    run([&] { return sync.sync(account); });
    const auto errands = list("A");
    google.refuseEdits(true);
    struct Row {
        std::size_t task;
        bool completed;
        std::string failure;
    };
    // The last row asks again for the state the task already has: putting back "the opposite" would reopen it.
    for (const auto& row : {Row{0, true, "refused: Complete task"}, Row{1, false, "refused: Reopen task"},
                            Row{1, true, "refused: Complete task"}}) {
        // Read afresh for each row, and compared as whole records below, so a change to any field
        // would be noticed.
        const auto before = tasks();
        const auto task = before[row.task];
        EXPECT_EQ(failureOfEdit([&] { return sync.setCompleted(row.completed, task, errands, account); }), row.failure);
        EXPECT_EQ(tasks(), before);
    }

    google.refuseEdits(false);
    const auto milk = tasks()[0];
    // The same edit with Google willing: both the local row and the task at Google end up
    // completed.
    EXPECT_EQ(failureOfEdit([&] { return sync.setCompleted(true, milk, errands, account); }), "no error");
    EXPECT_TRUE(tasks()[0].isCompleted);
    EXPECT_EQ(google.tasks("A")[0].at("status"), "completed");
}

TEST_F(TaskSyncTest, AddsThatGoogleRefusesOrTakes) {
    google.addList("A", "Errands");
    run([&] { return sync.sync(account); });
    const auto errands = list("A");

    google.refuseEdits(true);
    EXPECT_EQ(failureOfEdit([&] { return sync.add("Milk", errands, account); }), "refused: Add task");
    // The placeholder row added for the new task is taken out again when Google refuses.
    EXPECT_TRUE(tasks().empty());

    google.refuseEdits(false);
    // The delay leaves time to see the row that stands in until the answer arrives.
    google.holdAddAnswers(std::chrono::milliseconds(300));
    std::vector<std::string> seenWhileWaiting;
    run([&]() -> boost::asio::awaitable<void> {
        // Started as a task of its own, so that the add goes on while this coroutine watches the
        // store.
        auto adding = Task<void>::start(loop.get_executor(), [&] { return sync.add("Milk", errands, account); });
        // Also ends when the add has finished, as otherwise an add that failed early would keep
        // this loop running forever.
        while (tasks().empty() && !adding.isFinished())
            co_await pause();
        for (const auto& task : tasks())
            seenWhileWaiting.push_back(task.googleID);
        // Waits for the add to end and passes on any error it had.
        co_await adding.value();
    });
    ASSERT_EQ(seenWhileWaiting.size(), 1u);
    EXPECT_TRUE(seenWhileWaiting[0].starts_with("local-")) << seenWhileWaiting[0];
    // The prefix is followed by 36 characters, which makes 42 in all.
    EXPECT_EQ(seenWhileWaiting[0].size(), std::string("local-").size() + 36);
    ASSERT_EQ(tasks().size(), 1u);
    // The placeholder took over Google's id; there is one row and not two.
    EXPECT_EQ(tasks()[0].googleID, "g-1");
    EXPECT_EQ(tasks()[0].title, "Milk");
}

// A sync that reads the new task while the add still waits for Google's answer replaces the placeholder; the
// add then ends without error, so nobody adds the task a second time.
TEST_F(TaskSyncTest, AddOverlappedBySyncIsNoRefusal) {
    google.addList("A", "Errands");
    run([&] { return sync.sync(account); });
    const auto errands = list("A");
    google.holdAddAnswers(std::chrono::milliseconds(400));
    std::string outcome = "no error";
    run([&]() -> boost::asio::awaitable<void> {
        auto adding = Task<void>::start(loop.get_executor(), [&] { return sync.add("Milk", errands, account); });
        // Once Google has counted the add, its list contains the new task, although the answer is
        // still being held back. A sync started earlier could miss it.
        while (google.adds() == 0)
            co_await pause();
        co_await sync.sync(account);
        // The outcome is kept in a variable and checked after the run, because a fatal assertion
        // uses a plain return, which a coroutine does not allow.
        try {
            co_await adding.value();
        } catch (const TaskRefusal& refusal) {
            outcome = "refused: " + refusal.action();
        }
    });
    EXPECT_EQ(outcome, "no error");
    EXPECT_EQ(google.adds(), 1);
    // The sync's row is the only one: the add neither left its placeholder behind nor stored the
    // task a second time.
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_EQ(tasks()[0].googleID, "g-1");
}

} // namespace
