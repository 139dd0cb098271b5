#pragma once

// Tasks an owner starts and leaves to run (a sync with a server), cancelled together when the
// owner shuts down, so that a quit need not wait for a slow peer. Finished tasks are let go as new ones
// join, so a long run keeps only those still running.

#include "TolmoPlatform/Task.h"

#include <vector>

namespace tolmo {

class TaskGroup {
public:
    void add(Task<void> task) {
        std::erase_if(tasks_, [](const Task<void>& held) { return held.isFinished(); });
        tasks_.push_back(std::move(task));
    }
    void cancelAll() {
        for (const auto& task : tasks_)
            task.cancel();
        tasks_.clear();
    }
    // Started and not yet seen finished.
    std::size_t size() const { return tasks_.size(); }

private:
    std::vector<Task<void>> tasks_;
};

} // namespace tolmo
