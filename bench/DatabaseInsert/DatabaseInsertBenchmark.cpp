// 100,000 message rows in transactions of 100: through the database layer (writer thread, cached statements,
// bound parameters, change tracking) beside a plain sqlite3 loop on the same schema, indexes and settings.
#include "TolmoStore/Database/DatabasePool.h"
#include "TolmoStore/Database/Migrator.h"
#include "TolmoStore/Schema/MailMigrations.h"
#include "TolmoTestSupport/BenchmarkSize.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

using namespace tolmo;
namespace fs = std::filesystem;

// Keep this a multiple of rowsPerTransaction. Both batch loops insert whole batches, so 250 would
// insert 300 rows while the item count still reported 250.
const int rowCount = tolmo::testing::benchmarkSize(100'000);
constexpr int rowsPerTransaction = 100;

// Both benchmarks bind the eleven placeholders in this order. The references, copyRecipients,
// hasAttachments and byteState columns are literals and take no parameter, so the placeholder for
// subject is number 5 although its column is sixth. "references" is quoted because it is an SQL
// keyword.
constexpr const char* insertMessage =
    "INSERT INTO message (accountID, identity, threadID, messageIDHeader, \"references\", subject, "
    "senderName,"
    " senderAddress, recipients, copyRecipients, sentAt, size, hasAttachments, preview, byteState)"
    " VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?, '', ?, ?, NULL, ?, 'none')";

struct Row {
    std::string identity, messageID, subject;
};

Row row(int i) {
    return {"gm:" + std::to_string(1'000'000 + i), "<m" + std::to_string(i) + "@example.com>",
            "Subject of message " + std::to_string(i)};
}

// The process id keeps two benchmark runs at the same time out of each other's files. Within one
// process the path stays the same, so one database at a time can live there.
fs::path benchDirectory() {
    return fs::temp_directory_path() / ("tolmo-bench-" + std::to_string(::getpid()));
}

// A fresh database file at the current schema with one account.
fs::path freshDatabase() {
    fs::path directory = benchDirectory();
    // Each iteration inserts the same identities from 0 again, so rows of the previous one must be
    // gone. Removing the whole directory also takes SQLite's side files with it, and a missing
    // directory is no error.
    fs::remove_all(directory);
    fs::create_directories(directory);
    fs::path path = directory / "mail.sqlite";
    auto pool = DatabasePool::open(path);
    Migrator migrator;
    MailMigrations::registerAll(migrator, nullptr);
    migrator.migrate(*pool);
    // The message rows all name accountID 1, so this row has to exist before the first insert.
    pool->writeNow([](Connection& connection) {
        connection.execute(
            "INSERT INTO account (id, address, kind, imapHost, imapPort, imapSecurity, smtpHost, smtpPort,"
            " smtpSecurity, createdAt) VALUES (1, 'a@example.com', 'gmail', 'h', 993, 'tls', 's', 465, "
            "'tls', 0)");
    });
    // Closed before the path is handed out, so that the measured code opens the file with no setup
    // connection left on it.
    pool->close();
    return path;
}

// Argument 1: commits wait for the disk (the client's setting). Argument 0: they don't, which leaves the
// cost of the code alone, free of the disk's noise.
bool durable(const benchmark::State& state) {
    return state.range(0) != 0;
}

void DatabaseInsertThroughLayer(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto pool = DatabasePool::open(freshDatabase());
        // SQLite refuses to change synchronous inside a transaction, hence the call that runs
        // outside one. The setting belongs to the connection and not to the file, so it is made
        // again for each newly opened pool.
        if (!durable(state))
            pool->writeOutsideTransactionNow(
                [](Connection& connection) { connection.execute("PRAGMA synchronous = OFF"); });
        state.ResumeTiming();
        for (int start = 0; start < rowCount; start += rowsPerTransaction)
            pool->writeNow([start](Connection& connection) {
                // Leased once per transaction and reused for its 100 rows, so the lookup of the
                // statement is spread over the batch.
                Connection::Lease insert(connection, insertMessage);
                for (int i = start; i < start + rowsPerTransaction; ++i) {
                    Row r = row(i);
                    // Arguments follow the placeholders of insertMessage. For i = 5 the thread is
                    // 5, the sent time 1700000005 and the size 4101.
                    insert->execute(std::int64_t(1), r.identity, std::int64_t(i), r.messageID, r.subject,
                                    "Ann Example", "ann@example.com", "bob@example.com", 1.7e9 + i,
                                    std::int64_t(4096 + i), "A short preview of the body");
                }
            });
        // The explicit close keeps shutdown out of the timing: the pool goes out of scope only
        // after the clock runs again. It also ends use of the file before the next iteration
        // deletes it.
        state.PauseTiming();
        pool->close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
    fs::remove_all(benchDirectory());
}

// SQLITE_DONE and SQLITE_ROW are successes of sqlite3_step, so they pass too. Anything else prints
// the connection's last error and aborts, since a time with failed inserts would mean nothing.
void check(int result, sqlite3* db) {
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
        fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void DatabaseInsertRawSQLite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::path path = freshDatabase();
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a wrong path fails here instead of giving an empty database.
        // SQLITE_OPEN_NOMUTEX drops the connection's lock, which is allowed because only this
        // thread uses it.
        check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
        // Foreign key checks are a setting of each connection and have no effect when switched
        // inside a transaction, so they are set here, before the first BEGIN.
        check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON", nullptr, nullptr,
                           nullptr),
              db);
        sqlite3_busy_timeout(db, 5000);
        if (!durable(state))
            check(sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr), db);
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        // Prepared once for all rows, inside the timed part. The persistent flag tells SQLite that
        // the statement will be kept and reused.
        check(sqlite3_prepare_v3(db, insertMessage, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr), db);
        for (int start = 0; start < rowCount; start += rowsPerTransaction) {
            // IMMEDIATE takes the write lock at the start of the batch instead of at its first
            // insert.
            check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
            for (int i = start; i < start + rowsPerTransaction; ++i) {
                Row r = row(i);
                sqlite3_bind_int64(insert, 1, 1);
                // SQLITE_TRANSIENT makes SQLite copy the text. The strings of r die at the end of
                // each pass, while a binding outlives sqlite3_reset until it is replaced.
                sqlite3_bind_text(insert, 2, r.identity.data(), int(r.identity.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 3, i);
                sqlite3_bind_text(insert, 4, r.messageID.data(), int(r.messageID.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 5, r.subject.data(), int(r.subject.size()), SQLITE_TRANSIENT);
                // String literals live as long as the program, so SQLITE_STATIC can spare the
                // copy.
                sqlite3_bind_text(insert, 6, "Ann Example", -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 7, "ann@example.com", -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 8, "bob@example.com", -1, SQLITE_STATIC);
                sqlite3_bind_double(insert, 9, 1.7e9 + i);
                sqlite3_bind_int64(insert, 10, 4096 + i);
                sqlite3_bind_text(insert, 11, "A short preview of the body", -1, SQLITE_STATIC);
                check(sqlite3_step(insert), db);
                // A stepped statement must be reset before it can be bound again; otherwise the
                // next row's binds would be refused.
                sqlite3_reset(insert);
            }
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        }
        // Must come before sqlite3_close, which refuses to close a connection that still has
        // statements.
        sqlite3_finalize(insert);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
    fs::remove_all(benchDirectory());
}

} // namespace

// Real time: the layer's work runs on its writer thread, not the benchmark's.
BENCHMARK(DatabaseInsertThroughLayer)
    ->Unit(benchmark::kMillisecond)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseRealTime();
// Wall time here as well, so that both results are the same measure and include waits for the
// disk, which CPU time would leave out.
BENCHMARK(DatabaseInsertRawSQLite)
    ->Unit(benchmark::kMillisecond)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseRealTime();
