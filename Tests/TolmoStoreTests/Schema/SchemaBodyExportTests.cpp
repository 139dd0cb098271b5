#include "Schema/SchemaFixture.h"
#include "TolmoStore/Schema/BodyExport.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::SchemaFixture;
namespace fs = std::filesystem;

namespace {

class SchemaBodyExportTest : public ::testing::Test {
protected:
    // Runs the export over a v1 fixture database, with `directories` for its folders.
    int exportBodies(const MailTree& tree, const std::map<std::int64_t, std::string>& directories) {
        SchemaFixture::build(directory.path() / "old.sqlite", 1, SchemaFixture::legacyMail);
        auto pool = DatabasePool::open(directory.path() / "old.sqlite");
        BodyExport exporter(tree);
        pool->writeNow([&](Connection& connection) { exporter.run(connection, directories); });
        return exporter.failed();
    }

    tolmo::testing::TemporaryDirectory directory;
};

TEST_F(SchemaBodyExportTest, AGroupWhoseFoldersHaveNoDirectoryCountsOnce) {
    MailTree tree(directory.path() / "Mail.noindex");
    // m1 of a@ lies in folders 1 and 4, neither placed; b@'s m1 in folder 5 is.
    EXPECT_EQ(exportBodies(tree, {{2, "Work"}, {5, "INBOX"}}), 1);
    EXPECT_TRUE(fs::exists(tree.fileURL({{"b@example.com", "INBOX"}, 10}, false)));
    EXPECT_FALSE(fs::exists(tree.fileURL({{"a@example.com", "INBOX"}, 10}, false)));
}

TEST_F(SchemaBodyExportTest, AFailedWriteIsCountedAndTheUpdateStillCompletes) {
    // A tree root that is a file: nothing can be written below it.
    fs::path blocked = directory.path() / "Mail.noindex";
    { std::ofstream(blocked) << "not a directory"; }
    SchemaFixture::build(directory.path() / "mail.sqlite", 2, SchemaFixture::legacyMail);
    MailDatabase database(directory.path() / "mail.sqlite", MailTree(blocked));
    EXPECT_EQ(database.unexportedBodies(), 2);
    // The bodies are lost to the tree, but the messages say what the database had.
    auto states = database.writer().readNow([](Connection& connection) {
        return connection.fetchAll(
            "SELECT byteState FROM message WHERE identity = 'mid:<m1>' ORDER BY accountID",
            [](const Row& row) { return row.get<std::string>(0); });
    });
    EXPECT_EQ(states, (std::vector<std::string>{"full", "full"}));
}

} // namespace
