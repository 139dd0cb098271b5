/*
 * Checks a database pool with real threads: writes run one at a time, readers see the last commit,
 * and observations fetch again after commits that touch their tables. Fixture tests open a fresh
 * file in a temporary directory, holding one parent, two children that go with it, and an empty
 * third table. Values reach an Observed collector from whatever thread delivers them, so tests
 * wait for a count or an end before reading them. To show that nothing was delivered, tests use a
 * pool with one reader and queue a last read behind any fetch still waiting.
 */
#include "Database/DatabaseTestSupport.h"
#include "TolmoStore/Database/DatabaseError.h"
#include "TolmoStore/Database/DatabasePool.h"
#include "TolmoStore/Database/ValueObservation.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <sys/stat.h>
#include <thread>

using namespace tolmo;
using tolmo::testing::Observed;

namespace {

// value() throws when the query gives no row. COUNT and SUM give one row even on an empty table,
// but a query for a single row's column needs that row in place before it is read or observed.
std::int64_t count(Connection& connection, const char* sql) {
    return connection.fetchValue<std::int64_t>(sql).value();
}

class DatabasePoolTest : public ::testing::Test {
protected:
    // Called by the tests rather than from SetUp, so that a test can pass its own options. The
    // children refer to parent 1, the first AUTOINCREMENT id, and other is left empty so that its
    // counts begin at 0.
    void open(DatabasePoolOptions options = {}) {
        pool = DatabasePool::open(directory.path() / "test.sqlite", options);
        pool->writeNow([](Connection& connection) {
            connection.executeScript(R"(
                CREATE TABLE parent (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
                CREATE TABLE child (id INTEGER PRIMARY KEY AUTOINCREMENT,
                                    parentID INTEGER NOT NULL REFERENCES parent(id) ON DELETE CASCADE);
                CREATE TABLE other (id INTEGER PRIMARY KEY AUTOINCREMENT, value INTEGER NOT NULL);
                INSERT INTO parent (name) VALUES ('a');
                INSERT INTO child (parentID) VALUES (1);
                INSERT INTO child (parentID) VALUES (1);)");
        });
    }

    // The sink and the ending hold a plain pointer to `observed`, so it must outlive the
    // observation. The tests declare it first, which destroys it last.
    DatabaseObservation observeCount(const char* sql, Observed<std::int64_t>& observed) {
        // The fetch runs again after this call has returned, so the lambda owns a copy of the text
        // instead of keeping the caller's pointer.
        std::string query = sql;
        return pool->observe<std::int64_t>(
            [query](Connection& connection) { return count(connection, query.c_str()); }, observed.sink(),
            observed.ending());
    }

    // Declared before the pool so that it is destroyed after it: the fixture lets go of the pool
    // while the files are still there.
    tolmo::testing::TemporaryDirectory directory;
    std::shared_ptr<DatabasePool> pool;
};

TEST_F(DatabasePoolTest, FilesArePrivateAndTheJournalIsAWriteAheadLog) {
    open();
    auto mode = [](const std::filesystem::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        // The mask drops the file type bits that st_mode also carries; what remains for a file its
        // owner alone may read and write is 0600.
        return status.st_mode & 0777;
    };
    auto journal = pool->readNow(
        [](Connection& connection) { return *connection.fetchValue<std::string>("PRAGMA journal_mode"); });
    EXPECT_EQ(journal, "wal");
    // SQLite keeps the -wal and -shm files beside the database while a write-ahead-log connection
    // is open, so the three modes are checked with the pool still open.
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(mode(directory.path() / (std::string("test.sqlite") + suffix)), 0600u) << suffix;
    // SQLite holds this setting per connection and not in the file, so the question goes to a
    // reader and tells about that reader's own setup.
    EXPECT_EQ(pool->readNow([](Connection& connection) { return count(connection, "PRAGMA foreign_keys"); }),
              1);
}

TEST_F(DatabasePoolTest, ReadersRefuseToWrite) {
    open();
    EXPECT_THROW(pool->readNow([](Connection& connection) {
        connection.execute("INSERT INTO other (value) VALUES (1)");
    }),
                 DatabaseError);
}

TEST_F(DatabasePoolTest, AFailedWriteRollsBackWhole) {
    open();
    EXPECT_THROW(pool->writeNow([](Connection& connection) {
        // This insert succeeds by itself. The foreign key of the next one fails, so a count of 0
        // afterwards shows that the good insert was undone along with it.
        connection.execute("INSERT INTO other (value) VALUES (?)", 1);
        connection.execute("INSERT INTO child (parentID) VALUES (?)", 99); // no such parent
    }),
                 DatabaseError);
    EXPECT_EQ(
        pool->readNow([](Connection& connection) { return count(connection, "SELECT COUNT(*) FROM other"); }),
        0);
}

TEST_F(DatabasePoolTest, AwaitableWritesAndReadsGiveTheirResults) {
    open();
    // The pool comes in as a parameter because a coroutine copies its parameters into its own
    // frame, whereas a capture would live in the lambda object and be gone once that is.
    auto rows = tolmo::testing::runAwaitable(
        [](std::shared_ptr<DatabasePool> pool) -> boost::asio::awaitable<std::int64_t> {
            auto id = co_await pool->write([](Connection& connection) {
                connection.execute("INSERT INTO other (value) VALUES (?)", 7);
                return connection.lastInsertedRowID();
            });
            // Uses the id that the first write handed back. The final sum of 8, not 7, shows that
            // the read saw both commits.
            co_await pool->write([id](Connection& connection) {
                connection.execute("UPDATE other SET value = 8 WHERE id = ?", id);
            });
            co_return co_await pool->read(
                [](Connection& connection) { return count(connection, "SELECT SUM(value) FROM other"); });
        }(pool));
    EXPECT_EQ(rows, 8);
    EXPECT_THROW(tolmo::testing::runAwaitable(pool->write(
                     [](Connection& connection) { connection.execute("INSERT INTO nowhere VALUES (1)"); })),
                 DatabaseError);
}

TEST_F(DatabasePoolTest, ReadersGoOnWhileALongWriteRuns) {
    open();
    // The first latch tells the test that the insert has run; the second keeps the writer inside
    // its transaction until the test has read.
    std::latch inserted(1), release(1);
    std::thread writer([&] {
        pool->writeNow([&](Connection& connection) {
            connection.execute("INSERT INTO other (value) VALUES (1)");
            inserted.count_down();
            release.wait();
        });
    });
    // Without this wait the read could come before the insert, and a count of 0 would prove
    // nothing about an open transaction.
    inserted.wait();
    // The write holds its transaction open; reads still run and see the last committed state.
    EXPECT_EQ(
        pool->readNow([](Connection& connection) { return count(connection, "SELECT COUNT(*) FROM other"); }),
        0);
    // Must come before the join: the writer waits on this latch, so joining first would block both
    // threads for good.
    release.count_down();
    writer.join();
    EXPECT_EQ(
        pool->readNow([](Connection& connection) { return count(connection, "SELECT COUNT(*) FROM other"); }),
        1);
}

TEST_F(DatabasePoolTest, WritesNeverInterleave) {
    open();
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    // Each thread takes its own copy of t, because the loop goes on changing the variable while
    // earlier threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                pool->writeNow([&](Connection& connection) {
                    // fetch_add gives the value from before the addition, so anything but 0 means
                    // that another write was already between this line and the fetch_sub below.
                    if (inside.fetch_add(1) != 0)
                        overlapped = true;
                    connection.execute("INSERT INTO other (value) VALUES (?)", t * 100 + i);
                    // Gives another thread a chance to step in halfway, where an overlap would do
                    // harm: lastInsertedRowID belongs to the connection, so a foreign insert here
                    // would send the update to the wrong row.
                    std::this_thread::yield();
                    connection.execute("UPDATE other SET value = value + 1 WHERE id = ?",
                                       connection.lastInsertedRowID());
                    inside.fetch_sub(1);
                });
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    // Four threads with ten writes each make 40 rows, so no write was lost.
    EXPECT_EQ(
        pool->readNow([](Connection& connection) { return count(connection, "SELECT COUNT(*) FROM other"); }),
        40);
}

TEST_F(DatabasePoolTest, AnObservationGivesItsFirstValueAndOneAfterEachCommitOfItsTables) {
    open();
    Observed<std::int64_t> others, children;
    auto a = observeCount("SELECT COUNT(*) FROM other", others);
    auto b = observeCount("SELECT COUNT(*) FROM child", children);
    // Both first values must be in before anything is written. A first fetch that ran after the
    // insert would already count the new row and give 1 instead of 0.
    ASSERT_TRUE(others.waitForCount(1));
    ASSERT_TRUE(children.waitForCount(1));
    EXPECT_EQ(others.values().front(), 0);
    EXPECT_EQ(children.values().front(), 2);

    pool->writeNow(
        [](Connection& connection) { connection.execute("INSERT INTO other (value) VALUES (1)"); });
    ASSERT_TRUE(others.waitForCount(2));
    EXPECT_EQ(others.values().back(), 1);

    // Deleting the parent deletes its children by cascade: the children's observer hears of it.
    pool->writeNow([](Connection& connection) { connection.execute("DELETE FROM parent"); });
    ASSERT_TRUE(children.waitForCount(2));
    EXPECT_EQ(children.values().back(), 0);
    // Still the first value and the one after the insert: the delete touched parent and child,
    // which this query does not read.
    EXPECT_EQ(others.count(), 2u);
    a.cancel();
    b.cancel();
}

TEST_F(DatabasePoolTest, ARolledBackWriteNotifiesNoOne) {
    open({.readerCount = 1}); // one reader runs fetches in the order they were asked for
    Observed<std::int64_t> others, parents;
    auto a = observeCount("SELECT COUNT(*) FROM other", others);
    // This observer is the marker: its second value tells the test that the pool has dealt with
    // the commit that follows the rollback.
    auto b = observeCount("SELECT COUNT(*) FROM parent", parents);
    ASSERT_TRUE(others.waitForCount(1));
    ASSERT_TRUE(parents.waitForCount(1));

    // The insert works and the callback itself throws, so the rollback is caused by an exception
    // that does not come from SQLite.
    EXPECT_THROW(pool->writeNow([](Connection& connection) {
        connection.execute("INSERT INTO other (value) VALUES (1)");
        throw DatabaseError(1, "given up");
    }),
                 DatabaseError);
    // A later commit elsewhere: its fetch queues behind any the rollback would have asked for.
    pool->writeNow(
        [](Connection& connection) { connection.execute("INSERT INTO parent (name) VALUES ('b')"); });
    ASSERT_TRUE(parents.waitForCount(2));
    // On the single reader this empty read returns after the fetches queued before it, so a fetch
    // asked for by the rolled back write would have been counted by now.
    pool->readNow([](Connection&) {});
    EXPECT_EQ(others.count(), 1u);
    a.cancel();
    b.cancel();
}

TEST_F(DatabasePoolTest, AnObserverNeverSeesAValueOlderThanTheCommitThatWokeIt) {
    open();
    // The observed query reads row 1 directly, so the row has to exist before the first fetch.
    pool->writeNow(
        [](Connection& connection) { connection.execute("INSERT INTO other (id, value) VALUES (1, 0)"); });
    Observed<std::int64_t> observed;
    auto observation = observeCount("SELECT value FROM other WHERE id = 1", observed);
    for (int i = 1; i <= 50; ++i) {
        pool->writeNow([i](Connection& connection) {
            connection.execute("UPDATE other SET value = ? WHERE id = 1", i);
        });
        // The commit has returned; a value that reflects it must follow.
        ASSERT_TRUE(observed.waitUntil([i](const std::vector<std::int64_t>& values) {
            return !values.empty() && values.back() >= i;
        })) << "no value after commit "
            << i;
    }
    auto values = observed.values();
    // Equal neighbours are allowed, as a value may be delivered twice: 3, 3, 4 passes, while 4, 3
    // would mean that an older state came after a newer one.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 50);
    observation.cancel();
}

TEST_F(DatabasePoolTest, ACancelledObservationHearsNoMore) {
    open({.readerCount = 1});
    Observed<std::int64_t> cancelled, watching;
    auto a = observeCount("SELECT COUNT(*) FROM other", cancelled);
    // Runs the same query as the observation that gets cancelled, so its second value shows that
    // the commit did wake observers of this table.
    auto b = observeCount("SELECT COUNT(*) FROM other", watching);
    ASSERT_TRUE(cancelled.waitForCount(1));
    ASSERT_TRUE(watching.waitForCount(1));
    // Comes after the first value and before the write, so the count must stay at exactly 1.
    a.cancel();
    pool->writeNow(
        [](Connection& connection) { connection.execute("INSERT INTO other (value) VALUES (1)"); });
    ASSERT_TRUE(watching.waitForCount(2));
    pool->readNow([](Connection&) {}); // behind any fetch still queued on the one reader
    EXPECT_EQ(cancelled.count(), 1u);
    // A limit of zero looks at the state as it is now, without waiting for an end to arrive.
    EXPECT_FALSE(cancelled.waitForEnd(std::chrono::milliseconds(0))); // cancelling calls nothing
    b.cancel();
}

TEST_F(DatabasePoolTest, ADatabaseErrorEndsTheObservation) {
    open();
    Observed<std::int64_t> observed;
    auto observation = observeCount("SELECT COUNT(*) FROM other", observed);
    ASSERT_TRUE(observed.waitForCount(1));
    // Dropping the table counts as a change to it, so the fetch runs again, finds no table, and
    // its error is what ends the observation.
    pool->writeNow([](Connection& connection) { connection.execute("DROP TABLE other"); });
    ASSERT_TRUE(observed.waitForEnd());
    ASSERT_TRUE(observed.error());
    // The ending receives an exception pointer, which has to be rethrown before the type of the
    // error can be checked.
    EXPECT_THROW(std::rethrow_exception(observed.error()), DatabaseError);
}

TEST_F(DatabasePoolTest, ClosingEndsObservationsAndRefusesLaterWork) {
    open();
    Observed<std::int64_t> observed;
    auto observation = observeCount("SELECT COUNT(*) FROM other", observed);
    ASSERT_TRUE(observed.waitForCount(1));
    pool->close();
    ASSERT_TRUE(observed.waitForEnd());
    // Closing is a plain end: the ending is called with an empty exception pointer, unlike after
    // the dropped table.
    EXPECT_FALSE(observed.error());
    EXPECT_THROW(pool->writeNow([](Connection&) {}), DatabaseError);
    // The awaitable calls must refuse as well, and do so with the same error type as the blocking
    // ones.
    EXPECT_THROW(tolmo::testing::runAwaitable(pool->read([](Connection&) {})), DatabaseError);
}

TEST_F(DatabasePoolTest, AStreamOfValuesEndsWithTheDatabaseError) {
    open();
    auto stream = observeValues<std::int64_t>(
        *pool, [](Connection& connection) { return count(connection, "SELECT COUNT(*) FROM other"); });
    // The 0 is taken before the write, so that the next value can be told apart as the one after
    // the commit.
    EXPECT_EQ(tolmo::testing::nextValue(stream), 0);
    pool->writeNow(
        [](Connection& connection) { connection.execute("INSERT INTO other (value) VALUES (1)"); });
    EXPECT_EQ(tolmo::testing::nextValue(stream), 1);
    pool->writeNow([](Connection& connection) { connection.execute("DROP TABLE other"); });
    EXPECT_THROW(tolmo::testing::nextValue(stream), DatabaseError);
    // The error is thrown once. Asking again afterwards gives the ordinary end of the stream, not
    // the same error a second time.
    EXPECT_EQ(tolmo::testing::nextValue(stream), std::nullopt);
}

// A private in-memory database belongs to the connection that opened it, so a second reader
// connection would not see table t. Reads, writes and the observation's fetches therefore have to
// share one connection.
TEST(DatabasePoolInMemoryTest, OneConnectionReadsAndWritesAndObserves) {
    auto pool = DatabasePool::inMemory();
    pool->writeNow([](Connection& connection) { connection.execute("CREATE TABLE t (x INTEGER)"); });
    Observed<std::int64_t> observed;
    auto observation = pool->observe<std::int64_t>(
        [](Connection& connection) { return count(connection, "SELECT COUNT(*) FROM t"); }, observed.sink(),
        observed.ending());
    ASSERT_TRUE(observed.waitForCount(1));
    pool->writeNow([](Connection& connection) { connection.execute("INSERT INTO t VALUES (1)"); });
    ASSERT_TRUE(observed.waitForCount(2));
    // Compares the whole list, so an extra or repeated delivery up to this point would fail as
    // well as a wrong number.
    EXPECT_EQ(observed.values(), (std::vector<std::int64_t>{0, 1}));
    observation.cancel();
}

} // namespace
