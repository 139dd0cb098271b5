#pragma once

#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/Database/Statement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace tolmo {

struct ConnectionOptions {
    bool queryOnly = false; // a reader: SQLite refuses every write on it
    bool foreignKeys = true;
    int busyTimeoutMilliseconds = 5000;
};

// One SQLite connection, used by one thread at a time. Keeps its prepared statements for reuse and
// records which tables the statements it runs read and change.
class Connection {
public:
    // Opens (creating when missing) the database at `path`; ":memory:" gives a private in-memory database.
    Connection(const std::string& path, const ConnectionOptions& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Finalises the cached statements and closes; throws when SQLite refuses (a statement still alive).
    void close();
    sqlite3* handle() const { return handle_; }

    // Runs one statement of the program's own text with bound arguments, the statement kept for reuse.
    template <typename... A> void execute(std::string_view sql, const A&... arguments) {
        Lease lease(*this, sql);
        lease->bindAll(arguments...);
        while (lease->step()) {
        }
    }
    void execute(std::string_view sql, const Arguments& arguments);

    // Runs several statements separated by semicolons, without arguments and without caching them.
    void executeScript(std::string_view sql);

    // Every row of the query, each turned into a value by `decode(const Row&)`.
    template <typename Decode, typename... A>
    auto fetchAll(std::string_view sql, Decode&& decode, const A&... arguments) {
        Lease lease(*this, sql);
        lease->bindAll(arguments...);
        return collect(*lease, decode);
    }
    template <typename Decode>
    auto fetchAll(std::string_view sql, Decode&& decode, const Arguments& arguments) {
        Lease lease(*this, sql);
        lease->bindAll(arguments);
        return collect(*lease, decode);
    }

    // The first row of the query, decoded; nullopt when there is none.
    template <typename Decode, typename... A>
    auto fetchOne(std::string_view sql, Decode&& decode, const A&... arguments)
        -> std::optional<std::decay_t<decltype(decode(std::declval<const Row&>()))>> {
        Lease lease(*this, sql);
        lease->bindAll(arguments...);
        if (!lease->step())
            return std::nullopt;
        return decode(lease->row());
    }

    // The first column of the first row as T; nullopt when there is no row.
    template <typename T, typename... A>
    std::optional<T> fetchValue(std::string_view sql, const A&... arguments) {
        return fetchOne(
            sql, [](const Row& row) { return row.get<T>(0); }, arguments...);
    }

    std::int64_t lastInsertedRowID() const;
    // Rows changed by the last INSERT, UPDATE or DELETE itself (not by cascades).
    std::int64_t changes() const;
    bool isInTransaction() const;

    // Work for once the running write has committed, in the order given; the pool drops it when the write
    // rolls back. Its failures are its own: the commit stands.
    void afterCommit(std::function<void()> work) { afterCommit_.push_back(std::move(work)); }
    std::vector<std::function<void()>> takeAfterCommit() { return std::exchange(afterCommit_, {}); }
    // Work for once the running write has rolled back, the latest first; dropped when it commits. It undoes
    // what the write did outside the database; its failures are its own.
    void afterRollback(std::function<void()> work) { afterRollback_.push_back(std::move(work)); }
    std::vector<std::function<void()>> takeAfterRollback() { return std::exchange(afterRollback_, {}); }

    // Read tracking: while on, the tables every statement run reads are collected.
    void startTrackingReads();
    TableSet stopTrackingReads();

    // The tables changed since the last take or discard (rows really changed, cascades included).
    TableSet takeChangedTables();
    void discardChangedTables();

    // A cached statement, lent for one run: reset when the lease ends.
    class Lease {
    public:
        Lease(Connection& connection, std::string_view sql);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Statement* operator->() const { return statement_; }
        Statement& operator*() const { return *statement_; }

    private:
        Statement* statement_;
    };

private:
    friend class Statement;
    struct SQLHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
    };

    template <typename Decode> static auto collect(Statement& statement, Decode& decode) {
        std::vector<std::decay_t<decltype(decode(std::declval<const Row&>()))>> values;
        while (statement.step())
            values.push_back(decode(statement.row()));
        return values;
    }

    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    void noteStepped(Statement& statement, std::int64_t changesBefore);

    sqlite3* handle_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>, SQLHash, std::equal_to<>> cache_;
    Statement* compiling_ = nullptr; // the statement SQLite is compiling, for the authorizer
    bool trackingReads_ = false;
    TableSet readTables_;
    TableSet changedTables_;
    std::uint64_t changeGeneration_ = 1;
    std::vector<std::function<void()>> afterCommit_;
    std::vector<std::function<void()>> afterRollback_;
};

} // namespace tolmo
