#pragma once

// A task library over a scratch store on Qt's main queue, for the task view's tests and pictures: lists and
// tasks are written to the store and reach the view through the library's observations. Every account's
// Google is a closed port on loopback, so its syncs fail (the failure lines) and every edit is refused and
// put back.

#include "TolmoCalendarsViewTests/SampleCalendars.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoTasks/TaskLibrary.h"

namespace tolmo::testing {

class SampleTasks {
public:
    SampleTasks() {
        MainQueue::bind(queue_);
        toasts_ = std::make_shared<Toasts>(clock_, queue_->executor());
        sync_ = std::make_shared<TaskSync>(
            queue_->executor(), TaskStore(*scratch_.database), [this](const AccountRecord&) {
                return GoogleTasksClient(google_.transport, google_.token, google_.address("/tasks/v1"));
            });
        library_ = std::make_shared<TaskLibrary>(
            TaskLibrary::Parts{TaskStore(*scratch_.database), scratch_.store, sync_, toasts_, clock_});
    }
    ~SampleTasks() {
        library_->stop();
        pumpUntil([] { return false; }, 200);
        MainQueue::bind(nullptr);
    }

    TaskLibrary& library() { return *library_; }
    Toasts& toasts() { return *toasts_; }

    std::int64_t addAccount(const std::string& address) {
        return *runBlocking([&] { return scratch_.store.addAccount(account(std::nullopt, address)); }).id;
    }
    std::vector<TaskListRecord> setLists(std::int64_t accountID, std::vector<TaskListRecord> lists) {
        return runBlocking([&] { return TaskStore(*scratch_.database).replaceLists(lists, accountID); });
    }
    void setTasks(std::int64_t listID, std::vector<TaskRecord> tasks) {
        for (auto& task : tasks)
            task.taskListID = listID;
        runBlocking([&] { return TaskStore(*scratch_.database).replaceTasks(std::move(tasks), listID); });
    }

    // Starts the library and waits for the lists and the first list's tasks.
    bool start(std::size_t lists, std::size_t tasks) {
        library_->start();
        return pumpUntil(
            [&] { return library_->lists().size() == lists && library_->tasks().size() == tasks; });
    }

private:
    std::shared_ptr<QtMainQueue> queue_ = std::make_shared<QtMainQueue>();
    ScratchStore scratch_;
    ManualClock clock_;
    UnreachableGoogle google_;
    std::shared_ptr<Toasts> toasts_;
    std::shared_ptr<TaskSync> sync_;
    std::shared_ptr<TaskLibrary> library_;
};

inline TaskRecord task(std::string title, std::string position, bool completed = false,
                       std::optional<std::string> notes = {}, std::optional<double> due = {}) {
    std::string googleID = "g-" + position; // before the position moves: arguments have no order
    return TaskRecord(0, std::move(googleID), std::move(title), std::move(notes), completed, due,
                      std::move(position));
}

// Two accounts' lists, "Groceries" in both; the first list (by name) holds open tasks with notes and due
// dates, an untitled one and two completed ones.
struct BusyLists {
    explicit BusyLists(SampleTasks& sample) {
        work = sample.addAccount("ada@example.com");
        home = sample.addAccount("ada.home@example.com");
        auto workLists = sample.setLists(work, {TaskListRecord(work, "L1", "Errands"),
                                                TaskListRecord(work, "L2", "Release 4.2"),
                                                TaskListRecord(work, "L3", "Groceries")});
        auto homeLists = sample.setLists(home, {TaskListRecord(home, "L4", "Groceries")});
        errands = *workLists[0].id;
        release = *workLists[1].id;
        workGroceries = *workLists[2].id;
        homeGroceries = *homeLists[0].id;
        // Due dates are kept as 00:00 UTC: 5 and 12 March 2026.
        sample.setTasks(errands,
                        {task("Renew passport", "001", false,
                              "Photos from the booth on Karl-Marx-Allee; bring the old one", 1772668800),
                         task("Book dentist", "002", false, std::nullopt, 1773273600), task("", "003"),
                         task("Return library books", "004", false, ""),
                         task("Pick up dry cleaning", "005", true),
                         task("Pay electricity bill", "006", true, "Paid online")});
        sample.setTasks(release, {task("Write release notes", "001"), task("Tag the build", "002")});
        sample.setTasks(homeGroceries, {task("Oat milk", "001")});
    }

    static constexpr std::size_t lists = 4;
    static constexpr std::size_t errandTasks = 6;
    std::int64_t work = 0, home = 0;
    std::int64_t errands = 0, release = 0, workGroceries = 0, homeGroceries = 0;
};

} // namespace tolmo::testing
