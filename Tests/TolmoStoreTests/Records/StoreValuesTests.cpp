/*
 * Checks what the store's value types carry over and how they compare, with no database involved.
 * One fixed entry, its ids set by hand as if it had been saved, feeds both tests: the first turns
 * it into an incoming placement, the second changes single fields of copies and expects equality
 * and set membership to notice.
 */
#include "TolmoStore/FolderSummary.h"
#include "TolmoStore/IncomingPlacement.h"
#include "TolmoStore/MessageEntry.h"
#include "TolmoStore/ServerPlacement.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace tolmo {
namespace {

// The message and the placement get different ids (10 and 21), so a test can tell which of the two
// an entry reports as its own.
MessageEntry storedEntry() {
    const MessageHeaderFields headers{
        "<m1@x>",    "<m0@x>",    "Hello", "Ann",
        "ann@x.org", "bob@x.org", "",      std::chrono::system_clock::time_point(std::chrono::seconds(99))};
    MessageRecord message(2, "mid:<m1@x>", 55, headers, 1700.0, 4096, std::nullopt);
    message.id = 10;
    message.preview = "Hi there";
    message.byteState = ByteState::full;
    PlacementRecord placement(10, 3, 8, MessageFlags{.isSeen = true, .isFlagged = true, .isAnswered = false});
    placement.id = 21;
    return MessageEntry{placement, message};
}

TEST(StoreValues, ReturningMessageTakesItsFieldsButNoDateOrHeaderBlock) {
    const MessageEntry entry = storedEntry();
    const IncomingPlacement returning = IncomingPlacement::returning(entry, 31);
    EXPECT_EQ(returning.uid, 31);
    EXPECT_EQ(returning.flags, entry.placement.flags());
    EXPECT_EQ(returning.identity, "mid:<m1@x>");
    EXPECT_EQ(returning.threadID, 55);
    EXPECT_EQ(returning.headers, (MessageHeaderFields{"<m1@x>", "<m0@x>", "Hello", "Ann", "ann@x.org",
                                                      "bob@x.org", "", std::nullopt}));
    EXPECT_EQ(returning.sentAt, 1700.0);
    EXPECT_EQ(returning.size, 4096);
    EXPECT_EQ(returning.hasAttachments, std::nullopt); // not yet known stays not known
    EXPECT_EQ(returning.headerBlock, std::nullopt);
}

TEST(StoreValues, EntriesDifferWhenTheirMessageDoes) {
    const MessageEntry entry = storedEntry();
    MessageEntry changed = entry;
    changed.message.preview = "Something else";
    EXPECT_NE(entry, changed);
    EXPECT_EQ(entry.id(), 21);
    // Three values go in and two stay: the plain copy must hash and compare equal to the original,
    // the changed one must remain apart.
    EXPECT_EQ(std::unordered_set<MessageEntry>({entry, changed, MessageEntry(entry)}).size(), 2u);

    FolderSummary summary{FolderRecord(2, "INBOX", "INBOX", "/", FolderRole::inbox, true), 3, 10};
    summary.folder.id = 4;
    FolderSummary recounted = summary;
    recounted.unreadCount = 2;
    EXPECT_NE(summary, recounted);
    EXPECT_EQ(summary.id(), 4);
    EXPECT_EQ(std::unordered_set<FolderSummary>({summary, recounted, FolderSummary(summary)}).size(), 2u);

    // The flags are equal here, so the second field alone must make the two differ.
    EXPECT_NE((ServerPlacement{MessageFlags{}, "gm:1", std::nullopt}),
              (ServerPlacement{MessageFlags{}, std::nullopt, std::nullopt}));
}

} // namespace
} // namespace tolmo
