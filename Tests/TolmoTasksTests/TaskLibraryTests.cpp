/*
 * Runs a TaskLibrary with a real TaskSync and TaskStore on a scratch database, while a test server
 * answers in place of Google Tasks. Requests go from the library through the sync and its client
 * to the server, and results come back through the store, so tests run the loop until the expected
 * state appears instead of checking at once. Later rounds of syncing start when a test advances
 * the manual clock. The final test needs none of this and checks only how errors become sentences.
 */
#include "TolmoFakeGoogle/FakeTasksService.h"
#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoGoogleTests/RESTHarness.h"
#include "TolmoMailEngineTests/MainQueueBinding.h"
#include "TolmoPlatform/HTTPTransportError.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoTasks/TaskFailure.h"
#include "TolmoTasks/TaskLibrary.h"
#include "TolmoTestSupport/AccountRecords.h"
#include "TolmoTestSupport/LoopUntil.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;
using Json = nlohmann::json;

namespace {

class TaskLibraryTest : public RESTHarness {
protected:
    TaskLibraryTest() {
        answer = [this](const FakeRequest& request) { return google.answer(request); };
        // Errands is added before Books, so a test that finds Books first proves sorting by name
        // and not by arrival.
        google.addList("E", "Errands", {{{"id", "t1"}, {"title", "Milk"}, {"status", "needsAction"}}});
        google.addList("B", "Books", {{{"id", "t2"}, {"title", "Dune"}, {"status", "needsAction"}}});
    }
    // This body runs before the members are destroyed, so work still pending can end while the
    // store, the toasts and the fake service exist.
    ~TaskLibraryTest() override {
        library->stop();
        runLoopFor(loop, std::chrono::milliseconds(500));
    }

    // A timeout ends only this helper, because a fatal assertion returns from the function it
    // stands in; the calling test goes on with its next line.
    void runUntil(const std::function<bool()>& condition) { ASSERT_TRUE(runLoopUntil(loop, condition)); }
    std::int64_t addAccount(const std::string& address) {
        return *run([&] { return scratch.store.addAccount(tolmo::testing::account(std::nullopt, address)); }).id;
    }
    // No toast reads as empty text, so a test can wait for one by waiting for text.
    std::string toast() const { return toasts->current() ? toasts->current()->message : ""; }
    // The suffix makes a ticked task differ from an open one, so "Dune (done)" going back to
    // "Dune" can be seen in a plain comparison.
    std::vector<std::string> titles() const {
        std::vector<std::string> list;
        for (const auto& task : library->tasks())
            list.push_back(task.title + (task.isCompleted ? " (done)" : ""));
        return list;
    }

    FakeTasksService google;
    MainQueueBinding mainQueue{loop};
    ScratchStore scratch;
    ManualClock clock;
    // Addresses whose requests go to a path that fails. A test may change the set at any time; the
    // next client made for a sync reads it again.
    std::set<std::string> broken;
    std::set<std::string> late; // broken, and answered late
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(clock, loop.get_executor());
    std::shared_ptr<TaskSync> sync = std::make_shared<TaskSync>(
        loop.get_executor(), TaskStore(*scratch.database), [this](const AccountRecord& account) {
            // Late is looked up first, so an address in both sets counts as late.
            const char* base = late.contains(account.address)     ? "/late"
                               : broken.contains(account.address) ? "/gone"
                                                                  : "/tasks/v1";
            return GoogleTasksClient(transport, token, server.address(base));
        });
    // Declared last because it is built from the members above, and so also destroyed first.
    std::shared_ptr<TaskLibrary> library = std::make_shared<TaskLibrary>(
        TaskLibrary::Parts{TaskStore(*scratch.database), scratch.store, sync, toasts, clock});
};

// A quit does not wait for Google: the sync still waiting for its answer ends at once.
TEST_F(TaskLibraryTest, StopEndsASyncStillWaitingForGoogle) {
    addAccount("ada@example.com");
    // Longer than the two seconds allowed below, so the test passes only if stop cuts the wait
    // short.
    google.holdListPages(std::chrono::seconds(5));
    library->start();
    // Makes sure a sync is really waiting for its answer before it is stopped.
    runUntil([&] { return !server.requests().empty(); });
    const auto stoppedAt = std::chrono::steady_clock::now();
    library->stop();
    // A running sync keeps a further reference, so the count falls to two when it has ended.
    runUntil([&] { return sync.use_count() == 2; }); // the test's and the library's
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(2));
    EXPECT_TRUE(library->failures().empty()) << "a cancelled sync is no failure";
}

TEST_F(TaskLibraryTest, StartSelectsTheFirstListAndKeepsSyncFailuresPerAccount) {
    const auto ada = addAccount("ada@example.com");
    const auto bob = addAccount("bob@example.com");
    broken.insert("bob@example.com");
    library->start();
    // A second start must not change the results below.
    library->start();
    // Waits for both outcomes, since the two accounts sync independently and either may finish
    // first.
    runUntil([&] { return titles() == std::vector<std::string>{"Dune"} && library->failures().size() == 1; });
    // Both lists are Ada's, as Bob's sync failed before it stored any.
    EXPECT_EQ(library->lists().size(), 2u);
    EXPECT_EQ(library->lists()[0].name, "Books"); // by name
    EXPECT_EQ(library->selectedListID(), library->lists()[0].id);
    EXPECT_EQ(library->failures().at(bob), "Could not read the tasks: Google refused the request.");
    EXPECT_FALSE(library->failures().contains(ada));

    library->select(library->lists()[1].id);
    EXPECT_TRUE(library->tasks().empty()); // at once, before the new list's first value
    runUntil([&] { return titles() == std::vector<std::string>{"Milk"}; });

    // The next round succeeds for Bob, and that success is what clears his old failure.
    broken.clear();
    clock.advance(TaskLibrary::syncInterval);
    runUntil([&] { return library->failures().empty(); });
}

// A removed account's failure goes with it, also when its sync answers only after the removal.
TEST_F(TaskLibraryTest, FailuresOfRemovedAccountsAreDropped) {
    {
        // The answer is replaced under the mutex, and the block releases it before the loop runs.
        std::lock_guard lock(mutex);
        answer = [this](const FakeRequest& request) {
            auto response = google.answer(request);
            if (request.path().starts_with("/late"))
                response.delay = std::chrono::milliseconds(800);
            return response;
        };
    }
    const auto ada = addAccount("ada@example.com");
    const auto bob = addAccount("bob@example.com");
    broken.insert("bob@example.com");
    library->start();
    runUntil([&] { return library->failures().size() == 1; });
    ASSERT_TRUE(library->failures().contains(bob));

    // Marked late before the account exists, because adding it to a started library begins its
    // sync without waiting for the clock.
    late.insert("carol@example.com");
    const auto carol = addAccount("carol@example.com");
    // Carol's request has to reach the server before she is removed; her answer then comes 800 ms
    // later, after the removal.
    runUntil([&] {
        return std::ranges::any_of(server.requests(),
                                   [](const auto& request) { return request.path().starts_with("/late"); });
    });
    // Bob's failure is already shown, Carol's has yet to arrive: the two cases differ in which
    // comes first.
    run([&] { return scratch.store.removeAccount(bob); });
    run([&] { return scratch.store.removeAccount(carol); });
    runUntil([&] { return library->failures().empty(); });
    runLoopFor(loop, std::chrono::milliseconds(1200)); // carol's answer arrives and her sync ends
    EXPECT_TRUE(library->failures().empty());

    // Shows that failures are still recorded for an account that remains, so the empty result
    // above was not just a library gone silent.
    broken.insert("ada@example.com");
    clock.advance(TaskLibrary::syncInterval);
    runUntil([&] { return library->failures().contains(ada); });
}

TEST_F(TaskLibraryTest, RefusedEditsSayWhyAndTheNewTaskFieldKeepsItsText) {
    addAccount("ada@example.com");
    library->start();
    runUntil([&] { return titles() == std::vector<std::string>{"Dune"}; });
    // Refused only after the first sync, so there is a task to toggle.
    google.refuseEdits(true);

    library->toggle(library->tasks()[0]);
    runUntil([&] { return !toast().empty(); });
    EXPECT_EQ(toast(), "Complete task did not go through; the list is back as it was.");
    // The tick is taken back: the title appears without its suffix.
    runUntil([&] { return titles() == std::vector<std::string>{"Dune"}; });

    library->setNewTaskTitle("  Tea \n");
    library->addNewTask();
    // Waits for this particular text because the toast of the refused toggle may still be showing.
    runUntil([&] { return toast().starts_with("Add task"); });
    EXPECT_EQ(toast(), "Add task did not go through; the list is back as it was.");
    // The field keeps the text exactly as typed, blanks included, so the same add can be tried
    // again below.
    EXPECT_EQ(library->newTaskTitle(), "  Tea \n");
    runUntil([&] { return titles() == std::vector<std::string>{"Dune"}; });

    google.refuseEdits(false);
    library->addNewTask();
    runUntil([&] { return library->newTaskTitle().empty() && library->tasks().size() == 2; });
    // The blanks around the title are removed before it is sent.
    EXPECT_EQ(google.tasks("B").back().at("title"), "Tea");

    // Blanks only, or nothing selected: nothing is sent.
    const auto adds = google.adds();
    library->setNewTaskTitle(" \n ");
    library->addNewTask();
    library->setNewTaskTitle("Later");
    library->select(std::nullopt);
    library->addNewTask();
    // Gives a request sent by mistake time to arrive before the count is compared.
    runLoopFor(loop, std::chrono::milliseconds(100));
    EXPECT_EQ(google.adds(), adds);
}

TEST(TaskFailure, SentencesByError) {
    struct Row {
        std::exception_ptr error;
        std::string sentence;
    };
    const std::string action = "Could not read the tasks";
    // The first three errors bring their own sentence and ignore the action. The others begin with
    // it, and an error of no known kind is taken as trouble with the local store.
    const std::vector<Row> rows{
        {std::make_exception_ptr(TaskRefusal("Reopen task")), "Reopen task did not go through; the list is back as it was."},
        {std::make_exception_ptr(TokenError::signInRequired("ada@example.com")),
         TokenError::signInRequired("ada@example.com").what()},
        {std::make_exception_ptr(AccessError::clientMissing()), AccessError::clientMissing().what()},
        {std::make_exception_ptr(HTTPTransportError(HTTPTransportError::Kind::notConnected)),
         action + ": no internet connection."},
        {std::make_exception_ptr(HTTPTransportError(HTTPTransportError::Kind::timedOut)),
         action + ": Google could not be reached."},
        {std::make_exception_ptr(TasksError::failed(500, "Backend Error")), action + ": Google refused the request."},
        {std::make_exception_ptr(std::runtime_error("disk I/O error")),
         action + ": the tasks on this computer could not be updated."},
    };
    for (const auto& row : rows) {
        try {
            // Rethrowing and catching by reference keeps the real type of the error, which the
            // choice of sentence depends on.
            std::rethrow_exception(row.error);
        } catch (const std::exception& error) {
            EXPECT_EQ(TaskFailure::message(error, action), row.sentence);
        }
    }
}

} // namespace
