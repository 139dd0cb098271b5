/*
 * Keeps the task lists, the chosen list's tasks, the accounts and the sync failures current in
 * memory, and hands the user's edits to TaskSync. start() opens one coroutine for the lists, one
 * for the accounts and one for the timer; choosing a list replaces a fourth that follows its
 * tasks. Values from the store reach the fields through publish(), which assigns them by way of
 * changes_ so that observers hear of it. Edits run the other way: TaskSync writes the store, and
 * the result comes back through the same observations. The coroutines that need the library hold a
 * weak pointer and lock it for the moment of use.
 */
#include "TolmoTasks/TaskLibrary.h"

#include "TolmoCommon/Log.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoShared/Error.h"
#include "TolmoTasks/TaskFailure.h"

#include <algorithm>

namespace tolmo {
namespace asio = boost::asio;

namespace {

const Log log{"TaskLibrary"};

// The action and the error's type are logged as public, the error's own text as private, because
// that text is whatever the failing layer put into it.
void logFailure(const std::string& action, const std::exception& error) {
    log.error({logPublic(action), " failed: ", logPublic(errorTypeName(error)), " ", logPrivate(error.what())});
}

// Cuts blanks from both ends. For "  Buy milk \n" the first other character is at 2 and the last
// at 9, so 9 - 2 + 1 = 8 characters remain: "Buy milk".
std::string trimmed(const std::string& text) {
    constexpr const char* blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    // Text of blanks alone ends here as an empty string; substr would throw if it were given npos
    // as its start.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

TaskLibrary::TaskLibrary(Parts parts)
    : main_(MainQueue::shared()->executor()), store_(parts.store), mailStore_(parts.mailStore),
      sync_(std::move(parts.sync)), toasts_(std::move(parts.toasts)), clock_(parts.clock) {}

// Does nothing while observations are held; stop() empties them, after which it can run again. It
// cannot be part of the constructor, where weak_from_this() has no shared owner yet and would give
// an empty pointer.
void TaskLibrary::start() {
    if (!observations_.empty())
        return;
    std::weak_ptr<TaskLibrary> weak = weak_from_this();
    // The coroutine works on its own copy of the store. `self` ends with each pass, so no strong
    // reference is held while the next value is awaited.
    observations_.push_back(Task<void>::start(main_, [weak, store = store_]() -> asio::awaitable<void> {
        auto lists = store.observeLists();
        try {
            while (auto list = co_await lists.next())
                if (auto self = weak.lock())
                    self->listsChanged(std::move(*list));
        } catch (const std::exception& error) {
            log.error({"task list observation ended: ", logPublic(error.what())});
        }
    }));
    observations_.push_back(Task<void>::start(main_, [weak, mailStore = mailStore_]() -> asio::awaitable<void> {
        auto lists = mailStore.observeAccounts();
        try {
            while (auto list = co_await lists.next())
                if (auto self = weak.lock())
                    self->accountsChanged(std::move(*list));
        } catch (const std::exception& error) {
            log.error({"account observation ended: ", logPublic(error.what())});
        }
    }));
    // The clock is held by reference and so must outlive this loop. The sleep comes first: the
    // first timed sync is due 900 seconds after the start, and the earlier one comes from
    // accountsChanged().
    observations_.push_back(Task<void>::start(main_, [weak, &clock = clock_]() -> asio::awaitable<void> {
        for (;;) {
            co_await clock.sleep(syncInterval);
            if (auto self = weak.lock())
                self->syncAll();
        }
    }));
}

// The published fields keep their last values. Edits are out of reach here because no member holds
// their tasks.
void TaskLibrary::stop() {
    for (auto& task : observations_)
        task.cancel();
    observations_.clear();
    if (taskObservation_)
        taskObservation_->cancel();
    taskObservation_.reset();
    syncs_.cancelAll();
}

// The first non-empty value selects its first list; once something is selected, later values leave
// the choice alone.
void TaskLibrary::listsChanged(std::vector<TaskListRecord> lists) {
    publish(lists_, std::move(lists));
    if (!selectedListID_ && !lists_.empty())
        select(lists_.front().id);
}

void TaskLibrary::select(std::optional<std::int64_t> listID) {
    if (listID == selectedListID_)
        return;
    // Assigned directly rather than through publish(), hence the notification by hand. It must be
    // set before observeTasks(), which reads it.
    selectedListID_ = listID;
    changes_.notify();
    observeTasks();
}

// Ends the old observation and empties the tasks before a new one starts, so the previous list's
// tasks never stand under the new selection. Without a selection it stops at the empty list.
void TaskLibrary::observeTasks() {
    if (taskObservation_)
        taskObservation_->cancel();
    taskObservation_.reset();
    publish(tasks_, {});
    if (!selectedListID_)
        return;
    std::weak_ptr<TaskLibrary> weak = weak_from_this();
    const std::int64_t listID = *selectedListID_;
    // A value of the old observation may still arrive after the selection has moved, so each one
    // is checked against the list it was read for: after a change from list 3 to list 5, a late
    // value for 3 is dropped.
    taskObservation_ = Task<void>::start(main_, [weak, store = store_, listID]() -> asio::awaitable<void> {
        auto values = store.observeTasks(listID);
        try {
            while (auto tasks = co_await values.next())
                if (auto self = weak.lock(); self && self->selectedListID_ == listID)
                    self->publish(self->tasks_, std::move(*tasks));
        } catch (const std::exception& error) {
            log.error({"task observation ended: ", logPublic(error.what())});
        }
    });
}

// The accounts are replaced first, because both isListed() and syncAll() read them. They are not
// published, as observers see only the failures that follow from them.
void TaskLibrary::accountsChanged(std::vector<AccountRecord> accounts) {
    accounts_ = std::move(accounts);
    // A removed account's failure is no longer the user's concern.
    auto failures = failures_;
    std::erase_if(failures, [this](const auto& entry) { return !isListed(entry.first); });
    publish(failures_, std::move(failures));
    syncAll();
}

bool TaskLibrary::isListed(std::int64_t accountID) const {
    return std::ranges::any_of(accounts_,
                               [accountID](const AccountRecord& account) { return account.id == accountID; });
}

// Gives each stored account its own coroutine, so a failure in one does not keep the others from
// syncing.
void TaskLibrary::syncAll() {
    std::weak_ptr<TaskLibrary> weak = weak_from_this();
    for (const auto& account : accounts_) {
        if (!account.id)
            continue;
        // The account is copied, since accounts_ may be replaced while the sync is under way.
        syncs_.add(Task<void>::start(main_, [weak, sync = sync_, account]() -> asio::awaitable<void> {
            std::optional<std::string> failure;
            try {
                // Success and cancellation both leave `failure` empty, and settle() then clears
                // the account's entry. Cancellation has its own handler ahead of the general one
                // so that it is neither worded nor logged as a failure.
                co_await sync->sync(account);
            } catch (const CancellationError&) {
            } catch (const std::exception& error) {
                failure = TaskFailure::message(error, "Could not read the tasks");
                logFailure("task sync", error);
            }
            if (auto self = weak.lock())
                self->settle(*account.id, std::move(failure));
        }));
    }
}

// Changes a copy and publishes the whole map, so that observers are told. An account has one entry
// at most: a new failure replaces the last, a success removes it.
void TaskLibrary::settle(std::int64_t accountID, std::optional<std::string> failure) {
    auto failures = failures_;
    // A sync that ends after its account was removed leaves no failure behind.
    if (failure && isListed(accountID))
        failures[accountID] = std::move(*failure);
    else
        failures.erase(accountID);
    publish(failures_, std::move(failures));
}

// Finds the list and the account that owns it, both of which an edit needs. Gives nothing when
// either is not known, and the callers then leave the edit undone.
std::optional<TaskLibrary::Context> TaskLibrary::context(std::int64_t listID) const {
    for (const auto& list : lists_) {
        if (list.id != listID)
            continue;
        for (const auto& account : accounts_)
            if (account.id == list.accountID)
                return Context{list, account};
        return std::nullopt;
    }
    return std::nullopt;
}

void TaskLibrary::setNewTaskTitle(std::string title) { publish(newTaskTitle_, std::move(title)); }

// The coroutine owns copies of everything it uses and never touches the library, so it needs no
// weak pointer. tasks_ is not changed here; the new state arrives through the task observation.
void TaskLibrary::toggle(const TaskRecord& task) {
    auto found = context(task.taskListID);
    if (!found)
        return;
    Task<void>::start(main_, [sync = sync_, toasts = toasts_, task, found = std::move(*found)]() -> asio::awaitable<void> {
        const std::string action = task.isCompleted ? "Could not reopen the task" : "Could not complete the task";
        try {
            co_await sync->setCompleted(!task.isCompleted, task, found.list, found.account);
        } catch (const std::exception& error) {
            toasts->show(TaskFailure::message(error, action));
            logFailure("task change", error);
        }
    });
}

void TaskLibrary::addNewTask() {
    const std::string title = trimmed(newTaskTitle_);
    if (title.empty() || !selectedListID_)
        return;
    auto found = context(*selectedListID_);
    if (!found)
        return;
    std::weak_ptr<TaskLibrary> weak = weak_from_this();
    // `title` is what gets sent, `typed` the field's raw text. For " Milk " the title is "Milk",
    // which would not equal the field later, so the comparison needs the raw text.
    Task<void>::start(main_, [weak, sync = sync_, toasts = toasts_, title, typed = newTaskTitle_,
                              found = std::move(*found)]() -> asio::awaitable<void> {
        try {
            co_await sync->add(title, found.list, found.account);
        } catch (const std::exception& error) {
            // The field keeps its text, so the user can send it again.
            toasts->show(TaskFailure::message(error, "Could not add the task"));
            logFailure("task add", error);
            co_return;
        }
        // Emptied only when it still holds what was added; a title typed meanwhile stays.
        if (auto self = weak.lock(); self && self->newTaskTitle_ == typed)
            self->setNewTaskTitle({});
    });
}

} // namespace tolmo
