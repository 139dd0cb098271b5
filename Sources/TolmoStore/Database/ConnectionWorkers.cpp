/*
 * Runs posted jobs on a set of threads, each tied to one connection. Callers put jobs in a shared
 * queue under the mutex, and whichever worker is free takes the front one and runs it outside the
 * lock. Stopping raises a flag under the same mutex. Workers leave only when that flag is set and
 * the queue is empty, and the connections are closed after every thread has been joined.
 */
#include "TolmoStore/Database/ConnectionWorkers.h"

#include "TolmoStore/Database/DatabaseError.h"

#include <algorithm>
#include <exception>

namespace tolmo {

ConnectionWorkers::ConnectionWorkers(std::vector<std::unique_ptr<Connection>> connections)
    : connections_(std::move(connections)) {
    // Each thread keeps a reference to its element of connections_, so the vector must not grow or
    // shrink while the threads run.
    for (auto& connection : connections_)
        threads_.emplace_back([this, &connection] { run(*connection); });
    for (auto& thread : threads_)
        threadIDs_.push_back(thread.get_id());
}

ConnectionWorkers::~ConnectionWorkers() {
    try {
        stop();
    } catch (const std::exception&) {
        // Connections that refuse to close are released by their destructors.
    }
}

void ConnectionWorkers::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            throw DatabaseError::closed();
        jobs_.push_back(std::move(job));
        queued_.fetch_add(1, std::memory_order_release);
    }
    jobsReady_.notify_one();
}

void ConnectionWorkers::stop() {
    {
        std::lock_guard lock(mutex_);
        // A repeated call after the threads are gone returns here, so the destructor does not
        // close the connections again after an explicit stop.
        if (stopping_ && threads_.empty())
            return;
        stopping_ = true;
    }
    jobsReady_.notify_all();
    for (auto& thread : threads_)
        if (thread.joinable())
            thread.join();
    threads_.clear();
    std::exception_ptr failure;
    for (auto& connection : connections_) {
        try {
            connection->close();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool ConnectionWorkers::runsOnCurrentThread() const {
    auto current = std::this_thread::get_id();
    return std::find(threadIDs_.begin(), threadIDs_.end(), current) != threadIDs_.end();
}

void ConnectionWorkers::run(Connection& connection) {
    for (;;) {
        Job job;
        {
            // Jobs tend to come in runs (a store operation after another): a short wait before sleeping saves
            // the wake-up of every next one.
            for (int round = 0; round < 200 && queued_.load(std::memory_order_acquire) == 0; ++round)
                std::this_thread::yield();
            std::unique_lock lock(mutex_);
            jobsReady_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // An empty queue at this point means stopping_ is set, since the wait ends for no
            // other reason; with jobs left, a stopping worker carries on.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            queued_.fetch_sub(1, std::memory_order_release);
        }
        // The mutex is free by now, so other workers can take jobs meanwhile and the job itself
        // may post.
        job(connection);
    }
}

} // namespace tolmo
