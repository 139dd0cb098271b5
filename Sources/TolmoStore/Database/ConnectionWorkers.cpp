#include "TolmoStore/Database/ConnectionWorkers.h"

#include "TolmoStore/Database/DatabaseError.h"

#include <algorithm>
#include <exception>

namespace tolmo {

ConnectionWorkers::ConnectionWorkers(std::vector<std::unique_ptr<Connection>> connections)
    : connections_(std::move(connections)) {
    for (auto& connection : connections_) threads_.emplace_back([this, &connection] { run(*connection); });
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
        if (stopping_) throw DatabaseError::closed();
        jobs_.push_back(std::move(job));
    }
    jobsReady_.notify_one();
}

void ConnectionWorkers::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    jobsReady_.notify_all();
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
    std::exception_ptr failure;
    for (auto& connection : connections_) {
        try {
            connection->close();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

bool ConnectionWorkers::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool ConnectionWorkers::runsOnCurrentThread() const {
    auto current = std::this_thread::get_id();
    return std::any_of(threads_.begin(), threads_.end(),
                       [&](const std::thread& thread) { return thread.get_id() == current; });
}

void ConnectionWorkers::run(Connection& connection) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            jobsReady_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(connection);
    }
}

} // namespace tolmo
