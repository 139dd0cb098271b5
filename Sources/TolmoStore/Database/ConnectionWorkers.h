#pragma once

#include "TolmoStore/Database/Connection.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tolmo {

// Threads that each own one connection and take jobs from one queue in order: one thread for the
// writer, several for the readers.
class ConnectionWorkers {
public:
    using Job = std::function<void(Connection&)>;

    explicit ConnectionWorkers(std::vector<std::unique_ptr<Connection>> connections);
    ~ConnectionWorkers();
    ConnectionWorkers(const ConnectionWorkers&) = delete;
    ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

    // Queues a job, which must not throw. Throws DatabaseError::closed() once stopped.
    void post(Job job);
    // Refuses new jobs, lets the queued ones run, joins the threads, then closes the connections;
    // throws the first connection's refusal to close (all are still attempted).
    void stop();
    bool runsOnCurrentThread() const;

private:
    void run(Connection& connection);

    mutable std::mutex mutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    std::atomic<std::size_t> queued_{0}; // jobs_.size(), readable without the lock
    bool stopping_ = false;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> threadIDs_; // fixed at construction, so asking needs no lock
};

} // namespace tolmo
