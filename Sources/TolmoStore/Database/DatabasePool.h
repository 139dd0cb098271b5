#pragma once

#include "TolmoPlatform/HandOver.h"
#include "TolmoStore/Database/Connection.h"
#include "TolmoStore/Database/DatabaseObservation.h"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace tolmo {

class ConnectionWorkers;

struct DatabasePoolOptions {
    int readerCount = 4;
    int busyTimeoutMilliseconds = 5000;
};

// The database's connections: one writer on its own thread, which runs every write in order, and a pool of
// read-only connections that read committed states concurrently (WAL). An in-memory database has one
// connection that does both, serially.
//
// Every write is one BEGIN IMMEDIATE transaction; every read one snapshot. After a write's COMMIT has
// returned, the observations of the tables it changed (foreign-key cascades included) fetch again; a write
// that rolls back tells no one.
class DatabasePool : public std::enable_shared_from_this<DatabasePool> {
public:
    // Opens or creates the file (0600) in WAL mode with foreign keys enforced on every connection; the writer
    // syncs the log at every commit (synchronous FULL).
    static std::shared_ptr<DatabasePool> open(const std::filesystem::path& path,
                                              DatabasePoolOptions options = {});
    static std::shared_ptr<DatabasePool> inMemory();
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    // The database file; empty for the in-memory database.
    const std::filesystem::path& path() const { return path_; }

    // Runs `work(Connection&)` in a write transaction / a read snapshot / on the writer outside any
    // transaction (for statements SQLite refuses inside one, such as VACUUM INTO), and gives its result.
    template <typename F> auto write(F work) { return submitAwaitable(Kind::write, std::move(work)); }
    template <typename F> auto read(F work) { return submitAwaitable(Kind::read, std::move(work)); }
    template <typename F> auto writeOutsideTransaction(F work) {
        return submitAwaitable(Kind::plain, std::move(work));
    }

    // The same, blocking the calling thread until done (start-up, migrations, tests). Never call them from a
    // job of this pool.
    template <typename F> auto writeNow(F&& work) { return submitNow(Kind::write, work); }
    template <typename F> auto readNow(F&& work) { return submitNow(Kind::read, work); }
    template <typename F> auto writeOutsideTransactionNow(F&& work) { return submitNow(Kind::plain, work); }

    // Observes a query: `onValue` gets its result at once and again after each committed write that changed
    // a table the query read (notifications that arrive while a fetch runs are folded into one more fetch);
    // `onEnd` is called once, with the error when a fetch failed, or without one when the pool closed. Both
    // are called on a connection's thread, never at the same time. The observation lasts until cancelled.
    template <typename T>
    DatabaseObservation observe(std::function<T(Connection&)> query, std::function<void(T)> onValue,
                                std::function<void(std::exception_ptr)> onEnd) {
        return startObservation(
            [query = std::move(query), onValue](Connection& connection) -> std::function<void()> {
                auto value = std::make_shared<T>(query(connection));
                return [onValue, value] { onValue(std::move(*value)); };
            },
            std::move(onEnd));
    }

    // Waits for the queued work, ends every observation and closes the connections; throws when SQLite
    // refuses to close one. Later work fails with DatabaseError::closed().
    void close();

private:
    enum class Kind { write, read, plain };
    using Body = std::function<void(Connection&)>;
    using Done = std::function<void(std::exception_ptr)>;

    DatabasePool() = default;

    // Queues `body` in the transaction of its kind; `done` follows on the same thread, with the failure if
    // any.
    void submit(Kind kind, Body body, Done done);
    void run(Kind kind, Connection& connection, const Body& body);
    void announce(const TableSet& changed);
    void requireNotOnPoolThread() const;
    DatabaseObservation startObservation(detail::ObservedFetch fetch,
                                         std::function<void(std::exception_ptr)> onEnd);
    void scheduleFetch(const std::shared_ptr<detail::ObservationState>& state);
    void fetch(const std::shared_ptr<detail::ObservationState>& state, Connection& connection);
    void cancel(const std::shared_ptr<detail::ObservationState>& state);
    friend class DatabaseObservation;

    template <typename R> struct Slot {
        std::optional<R> value;
        template <typename F> void run(F& work, Connection& connection) { value.emplace(work(connection)); }
        R take() { return std::move(*value); }
    };
    template <typename F> using ResultOf = std::invoke_result_t<F&, Connection&>;
    template <typename F>
    using SlotOf = std::conditional_t<std::is_void_v<ResultOf<F>>, Slot<std::monostate>, Slot<ResultOf<F>>>;

    template <typename F> static void runInto(SlotOf<F>& slot, F& work, Connection& connection) {
        if constexpr (std::is_void_v<ResultOf<F>>)
            work(connection);
        else
            slot.run(work, connection);
    }

    template <typename F> ResultOf<F> submitNow(Kind kind, F& work) {
        requireNotOnPoolThread();
        SlotOf<F> slot;
        std::exception_ptr failure;
        std::mutex mutex;
        std::condition_variable finished;
        bool isDone = false;
        submit(
            kind, [&](Connection& connection) { runInto<F>(slot, work, connection); },
            [&](std::exception_ptr error) {
                std::lock_guard lock(mutex);
                failure = error;
                isDone = true;
                finished.notify_one();
            });
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return isDone; });
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<ResultOf<F>>)
            return slot.take();
    }

    template <typename F> boost::asio::awaitable<ResultOf<F>> submitAwaitable(Kind kind, F work) {
        auto slot = std::make_shared<SlotOf<F>>();
        auto shared = std::make_shared<F>(std::move(work));
        // A named initiation: g++ 12 mishandles lambda temporaries inside a co_await expression.
        auto initiation = [this, kind, slot, shared](auto handler) {
            using Handler = decltype(handler);
            auto home = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                            boost::asio::execution::outstanding_work.tracked);
            auto completion = std::make_shared<std::optional<std::pair<decltype(home), Handler>>>(
                std::in_place, std::move(home), std::move(handler));
            submit(
                kind, [slot, shared](Connection& connection) { runInto<F>(*slot, *shared, connection); },
                [completion](std::exception_ptr error) {
                    auto [tracked, waiter] = std::move(**completion);
                    completion->reset();
                    detail::handOver(std::move(tracked), std::move(waiter), error);
                });
        };
        co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(std::exception_ptr)>(
            std::move(initiation), boost::asio::use_awaitable);
        if constexpr (!std::is_void_v<ResultOf<F>>) {
            // Taken into a local first: g++ 12 destroys the frame's locals before a co_return operand that
            // reads through them is evaluated.
            ResultOf<F> result = slot->take();
            co_return result;
        }
    }

    std::filesystem::path path_;
    std::unique_ptr<ConnectionWorkers> writer_;
    std::unique_ptr<ConnectionWorkers> readers_; // null for the in-memory database: the writer reads too

    std::mutex observationsMutex_;
    std::vector<std::shared_ptr<detail::ObservationState>> observations_;
    bool closed_ = false;
};

} // namespace tolmo
