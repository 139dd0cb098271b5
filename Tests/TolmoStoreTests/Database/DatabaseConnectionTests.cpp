/*
 * Exercises one in-memory SQLite connection through its public calls: binding arguments, reading
 * columns, reporting errors, and tracking which tables were changed or read. Tests start from the
 * same four-row table, built in SetUp on a connection of their own, so no rows pass from one test
 * to another. The tracking test depends on the order of its calls: setup changes are discarded
 * first, changed tables are taken after each statement, and reads are collected between start and
 * stop.
 */
#include "TolmoStore/Database/Connection.h"
#include "TolmoStore/Database/DatabaseError.h"
#include "TolmoStore/Database/IDList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tolmo;

namespace {

class DatabaseConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection.executeScript(R"(
            CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT, data BLOB);
            INSERT INTO item (id, name) VALUES (1, 'one'), (2, 'two'), (3, 'three'), (4, 'four');)");
    }
    Connection connection{":memory:", ConnectionOptions{}};
};

TEST_F(DatabaseConnectionTest, ValuesTravelOnlyAsParametersAndComeBackUnchanged) {
    // Text that would end the statement if it were spliced in stays a plain value.
    std::string hostile = "x'); DROP TABLE item; --";
    // SQLite binds a blob with a null data pointer as NULL, so a zero-length Blob is a case of its
    // own beside the std::nullopt note.
    Blob empty;
    connection.execute("INSERT INTO item (id, name, note, data) VALUES (?, ?, ?, ?)", 5, hostile,
                       std::nullopt, empty);
    auto row = connection.fetchOne(
        "SELECT name, note, data FROM item WHERE id = ?",
        [](const Row& row) {
            return std::make_tuple(row.get<std::string>(0), row.get<std::optional<std::string>>(1),
                                   row.get<std::optional<Blob>>(2));
        },
        5);
    ASSERT_TRUE(row);
    EXPECT_EQ(std::get<0>(*row), hostile);
    EXPECT_EQ(std::get<1>(*row), std::nullopt);
    EXPECT_EQ(std::get<2>(*row), Blob{}); // an empty blob, not NULL
    // Four seeded rows and the new one make 5, which also shows that the table outlived the
    // hostile text.
    EXPECT_EQ(connection.fetchValue<std::int64_t>("SELECT COUNT(*) FROM item"), 5);
}

TEST_F(DatabaseConnectionTest, AnIDListIsOneParameterWhateverItsLength) {
    auto names = [&](const std::vector<std::int64_t>& ids) {
        // json_each unpacks the one bound value into rows, so the SQL text is the same for no ids,
        // two or three. ORDER BY id decides the order of the result: {3, 1} still gives "one"
        // before "three".
        return connection.fetchAll(
            "SELECT name FROM item WHERE id IN (SELECT value FROM json_each(?)) ORDER BY id",
            [](const Row& row) { return row.get<std::string>(0); }, idListParameter(ids));
    };
    EXPECT_THAT(names({3, 1}), ::testing::ElementsAre("one", "three"));
    EXPECT_THAT(names({}), ::testing::IsEmpty());
    EXPECT_THAT(names({2, 4, 99}), ::testing::ElementsAre("two", "four"));
}

TEST_F(DatabaseConnectionTest, MisuseIsRefusedWithAClearError) {
    struct Case {
        const char* what;
        std::function<void()> run;
        int code;
    };
    std::vector<Case> cases{
        {"two statements in one text", [&] { connection.execute("DELETE FROM item; DELETE FROM item"); },
         SQLITE_MISUSE},
        {"too few arguments", [&] { connection.execute("UPDATE item SET name = ? WHERE id = ?", "x"); },
         SQLITE_RANGE},
        {"NULL read as a value",
         [&] { connection.fetchValue<std::string>("SELECT note FROM item WHERE id = 1"); }, SQLITE_MISMATCH},
        {"an unknown column name",
         [&] {
             connection.fetchOne("SELECT id FROM item",
                                 [](const Row& row) { return row.get<int>("nothing"); });
         },
         SQLITE_RANGE},
        {"a constraint", [&] { connection.execute("INSERT INTO item (id, name) VALUES (1, 'again')"); },
         SQLITE_CONSTRAINT},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const DatabaseError& error) {
            // SQLite's extended codes keep the primary code in their low byte. The repeated id 1,
            // for example, has the extended code SQLITE_CONSTRAINT_PRIMARYKEY, while the table of
            // cases expects plain SQLITE_CONSTRAINT.
            EXPECT_EQ(error.primaryResultCode(), c.code) << c.what;
        }
    }
    EXPECT_EQ(connection.fetchValue<std::int64_t>("SELECT COUNT(*) FROM item"), 4); // nothing ran half
}

TEST_F(DatabaseConnectionTest, ChangedTablesCountOnlyRowsReallyChangedAndIncludeCascades) {
    connection.executeScript(R"(
        CREATE TABLE part (id INTEGER PRIMARY KEY, itemID INTEGER NOT NULL REFERENCES item(id) ON DELETE CASCADE);
        INSERT INTO part (itemID) VALUES (1);)");
    // The script above has itself inserted a row into part, so its changes are dropped first;
    // otherwise they would show up in the take that must be empty.
    connection.discardChangedTables();
    connection.execute("DELETE FROM item WHERE id = ?", 99);
    EXPECT_TRUE(connection.takeChangedTables().empty());
    // The statement names item alone; part can be in the set just because the cascade deletes its
    // row for item 1.
    connection.execute("DELETE FROM item WHERE id = ?", 1);
    auto changed = connection.takeChangedTables();
    EXPECT_TRUE(changed.contains("item"));
    EXPECT_TRUE(changed.contains("part"));

    connection.startTrackingReads();
    // The cascade has emptied part, so the join gives no rows, yet both tables must count as read.
    connection.fetchAll("SELECT item.name FROM item JOIN part ON part.itemID = item.id",
                        [](const Row&) { return 0; });
    auto read = connection.stopTrackingReads();
    EXPECT_TRUE(read.contains("ITEM")); // names compare as SQLite compares them
    EXPECT_TRUE(read.contains("part"));
}

} // namespace
