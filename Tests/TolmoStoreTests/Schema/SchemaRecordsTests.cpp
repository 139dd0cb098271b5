/*
 * Inserts mail records into an in-memory database and reads each back by its id, expecting the
 * fetched record to equal the one in memory. The inserts share one write block and build on each
 * other: the account's id goes into the folder, the message and the identity, and the placement
 * needs the ids of both message and folder, so their order matters.
 */
#include "TolmoStore/AccountRecord.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/FolderRecord.h"
#include "TolmoStore/IdentityRecord.h"
#include "TolmoStore/MessageRecord.h"
#include "TolmoStore/PlacementRecord.h"
#include "TolmoStore/Schema/MailDatabase.h"

#include <gtest/gtest.h>

using namespace tolmo;

namespace {

// The mail records and the final schema agree on every table and column, both ways.
TEST(SchemaRecordsTest, MailRecordsRoundTripThroughTheirTables) {
    auto database = MailDatabase::inMemory();
    database->writer().writeNow([](Connection& connection) {
        auto account = AccountRecord::gmail("a@example.com", 1234.5);
        // The record must hold its id once this returns, because the lines below dereference it.
        RecordRows::insert(connection, account);
        EXPECT_EQ(RecordRows::fetchOne<AccountRecord>(connection, *account.id), account);

        FolderRecord folder(*account.id, "[Gmail]/All Mail", "All Mail", "/", FolderRole::allMail, true);
        // The constructor call above does not carry these two values; setting them here puts them
        // through the comparison as well.
        folder.directory = "[Gmail]/All Mail";
        folder.uidValidity = 9;
        RecordRows::insert(connection, folder);
        EXPECT_EQ(RecordRows::fetchOne<FolderRecord>(connection, *folder.id), folder);

        MessageHeaderFields headers;
        headers.messageIDHeader = "<m@x>";
        headers.references = "<r@x>";
        headers.subject = "Hello";
        headers.senderAddress = "ann@example.com";
        headers.recipients = "bob@example.com";
        MessageRecord message(*account.id, "mid:<m@x>", 42, headers, 1.5e9, 2048, std::nullopt);
        message.byteState = ByteState::full;
        RecordRows::insert(connection, message);
        EXPECT_EQ(RecordRows::fetchOne<MessageRecord>(connection, *message.id), message);

        PlacementRecord placement(*message.id, *folder.id, 7, MessageFlags{true, false, true});
        RecordRows::insert(connection, placement);
        EXPECT_EQ(RecordRows::fetchOne<PlacementRecord>(connection, *placement.id), placement);

        IdentityRecord identity("me@example.com", "Me", account.id, true);
        RecordRows::insert(connection, identity);
        EXPECT_EQ(RecordRows::fetchOne<IdentityRecord>(connection, *identity.id), identity);
    });
}

} // namespace
