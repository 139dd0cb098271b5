#include "TolmoStore/Database/DatabasePool.h"

#include "TolmoStore/Database/ConnectionWorkers.h"
#include "TolmoStore/Database/DatabaseError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tolmo {
namespace {

// SQLite creates a missing file with the process's default mode; mail is private, so the file is made
// first, 0600. SQLite gives its "-wal" and "-shm" files the mode of the database file.
void createPrivateFile(const std::filesystem::path& path) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot create " + path.string());
    ::fchmod(descriptor, 0600);
    ::close(descriptor);
}

void rollbackQuietly(Connection& connection) {
    if (!connection.isInTransaction())
        return;
    try {
        connection.execute("ROLLBACK");
    } catch (const DatabaseError&) {
        // SQLite has rolled back on its own already (an I/O or full-disk failure).
    }
}

} // namespace

std::shared_ptr<DatabasePool> DatabasePool::open(const std::filesystem::path& path,
                                                 DatabasePoolOptions options) {
    createPrivateFile(path);
    // Companions left by an older run keep their own mode; they hold mail too.
    for (const char* suffix : {"-wal", "-shm"})
        ::chmod((path.string() + suffix).c_str(), 0600);
    std::shared_ptr<DatabasePool> pool(new DatabasePool);
    pool->path_ = path;
    ConnectionOptions writerOptions;
    writerOptions.busyTimeoutMilliseconds = options.busyTimeoutMilliseconds;
    auto writer = std::make_unique<Connection>(path.string(), writerOptions);
    auto mode = writer->fetchValue<std::string>("PRAGMA journal_mode = WAL");
    if (!mode || *mode != "wal")
        throw DatabaseError(SQLITE_ERROR, "the database cannot use a write-ahead log");
    // Each commit waits for its log to reach the disk, whatever default the SQLite at hand was built with:
    // a commit that returned survives a power cut.
    writer->execute("PRAGMA synchronous = FULL");

    ConnectionOptions readerOptions = writerOptions;
    readerOptions.queryOnly = true;
    std::vector<std::unique_ptr<Connection>> readers;
    for (int i = 0; i < std::max(1, options.readerCount); ++i)
        readers.push_back(std::make_unique<Connection>(path.string(), readerOptions));

    std::vector<std::unique_ptr<Connection>> writers;
    writers.push_back(std::move(writer));
    pool->writer_ = std::make_unique<ConnectionWorkers>(std::move(writers));
    pool->readers_ = std::make_unique<ConnectionWorkers>(std::move(readers));
    return pool;
}

std::shared_ptr<DatabasePool> DatabasePool::inMemory() {
    std::shared_ptr<DatabasePool> pool(new DatabasePool);
    std::vector<std::unique_ptr<Connection>> connections;
    connections.push_back(std::make_unique<Connection>(":memory:", ConnectionOptions{}));
    pool->writer_ = std::make_unique<ConnectionWorkers>(std::move(connections));
    return pool;
}

DatabasePool::~DatabasePool() {
    try {
        close();
    } catch (const std::exception&) {
        // The connections' destructors release what refused to close.
    }
}

void DatabasePool::close() {
    // The writer first: its last commits may still queue fetches, which the readers run before they stop.
    std::exception_ptr failure;
    for (auto* workers : {writer_.get(), readers_.get()}) {
        if (!workers)
            continue;
        try {
            workers->stop();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    std::vector<std::shared_ptr<detail::ObservationState>> ending;
    {
        std::lock_guard lock(observationsMutex_);
        closed_ = true;
        for (auto& state : observations_)
            if (!state->ended) {
                state->ended = true;
                ending.push_back(state);
            }
        observations_.clear();
    }
    for (auto& state : ending)
        state->onEnd(nullptr);
    if (failure)
        std::rethrow_exception(failure);
}

void DatabasePool::requireNotOnPoolThread() const {
    if (writer_->runsOnCurrentThread() || (readers_ && readers_->runsOnCurrentThread()))
        throw std::logic_error("a database job waits for another job of the same pool");
}

void DatabasePool::submit(Kind kind, Body body, Done done) {
    ConnectionWorkers& workers = kind == Kind::read && readers_ ? *readers_ : *writer_;
    workers.post([this, kind, body = std::move(body), done = std::move(done)](Connection& connection) {
        std::exception_ptr failure;
        try {
            run(kind, connection, body);
        } catch (...) {
            failure = std::current_exception();
        }
        done(failure);
    });
}

void DatabasePool::run(Kind kind, Connection& connection, const Body& body) {
    // A read runs in a snapshot of its own, a write holds the write lock from its start, and plain work
    // runs its own statements; the changes of writes and plain work are announced once they stand.
    const char* begin = kind == Kind::read    ? "BEGIN DEFERRED"
                        : kind == Kind::write ? "BEGIN IMMEDIATE"
                                              : nullptr;
    const bool changes = kind != Kind::read;
    if (changes)
        connection.discardChangedTables();
    if (begin)
        connection.execute(begin);
    try {
        body(connection);
        if (begin)
            connection.execute("COMMIT");
    } catch (...) {
        rollbackQuietly(connection);
        connection.takeAfterCommit();
        auto undo = connection.takeAfterRollback();
        for (auto work = undo.rbegin(); work != undo.rend(); ++work) {
            try {
                (*work)();
            } catch (...) {
                // What it could not undo is left for the repairs at the next start.
            }
        }
        if (changes)
            connection.discardChangedTables();
        throw;
    }
    connection.takeAfterRollback();
    for (const auto& work : connection.takeAfterCommit()) {
        try {
            work();
        } catch (...) {
            // The commit stands; the work answers for what it leaves.
        }
    }
    if (changes)
        announce(connection.takeChangedTables());
}

// Runs on the writer after COMMIT has returned: a fetch queued now starts its snapshot later, so it sees
// this commit or a newer state, never an older one.
void DatabasePool::announce(const TableSet& changed) {
    if (changed.empty())
        return;
    std::vector<std::shared_ptr<detail::ObservationState>> starting;
    {
        std::lock_guard lock(observationsMutex_);
        for (auto& state : observations_) {
            if (state->ended || (state->knowsTables && !state->tables.intersects(changed)))
                continue;
            if (state->fetching) {
                state->changedDuringFetch = true;
            } else {
                state->fetching = true;
                starting.push_back(state);
            }
        }
    }
    for (auto& state : starting)
        scheduleFetch(state);
}

DatabaseObservation DatabasePool::startObservation(detail::ObservedFetch fetch,
                                                   std::function<void(std::exception_ptr)> onEnd) {
    auto state = std::make_shared<detail::ObservationState>();
    state->fetch = std::move(fetch);
    state->onEnd = std::move(onEnd);
    state->fetching = true;
    {
        std::lock_guard lock(observationsMutex_);
        if (closed_)
            throw DatabaseError::closed();
        // Registered before the first fetch, so that no commit slips between that fetch and the first
        // announcement it would miss.
        observations_.push_back(state);
    }
    scheduleFetch(state);
    return DatabaseObservation(weak_from_this(), state);
}

void DatabasePool::scheduleFetch(const std::shared_ptr<detail::ObservationState>& state) {
    ConnectionWorkers& workers = readers_ ? *readers_ : *writer_;
    try {
        workers.post([this, state](Connection& connection) { fetch(state, connection); });
    } catch (const DatabaseError&) {
        // The pool is closing; close() ends the observation.
    }
}

void DatabasePool::fetch(const std::shared_ptr<detail::ObservationState>& state, Connection& connection) {
    std::function<void()> deliver;
    TableSet tables;
    std::exception_ptr failure;
    try {
        connection.execute("BEGIN DEFERRED");
        connection.startTrackingReads();
        try {
            deliver = state->fetch(connection);
            tables = connection.stopTrackingReads();
            connection.execute("COMMIT");
        } catch (...) {
            connection.stopTrackingReads();
            rollbackQuietly(connection);
            throw;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    bool fetchAgain = false;
    {
        std::lock_guard lock(observationsMutex_);
        if (state->ended)
            return;
        if (failure) {
            state->ended = true;
            std::erase(observations_, state);
        } else {
            state->tables = std::move(tables);
            state->knowsTables = true;
        }
    }
    if (failure) {
        state->onEnd(failure);
        return;
    }
    deliver();
    {
        std::lock_guard lock(observationsMutex_);
        if (state->ended)
            return;
        fetchAgain = std::exchange(state->changedDuringFetch, false);
        state->fetching = fetchAgain;
    }
    if (fetchAgain)
        scheduleFetch(state);
}

void DatabasePool::cancel(const std::shared_ptr<detail::ObservationState>& state) {
    std::lock_guard lock(observationsMutex_);
    state->ended = true;
    std::erase(observations_, state);
}

void DatabaseObservation::cancel() const {
    if (!state_)
        return;
    if (auto pool = pool_.lock())
        pool->cancel(state_);
    else
        state_->ended = true;
}

} // namespace tolmo
