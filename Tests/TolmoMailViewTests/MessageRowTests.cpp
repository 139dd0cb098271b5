/*
 * Checks the texts of a row in the message list and the difference worked out between two states
 * of that list. The text functions take a message entry and put a substitute where a value is
 * missing. rowChange takes two lists of row prints, each an id with a mark for its content, and
 * tells which rows stay, go, arrive or need redrawing.
 */
#include "TolmoMail/MessageList/MessageRowText.h"
#include "TolmoMail/MessageList/RowChange.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolmo {
namespace {

TEST(MessageRowText, TheSenderSubjectAndPreviewLines) {
    MessageEntry entry;
    entry.message.senderAddress = "ann@example.org";
    EXPECT_EQ(MessageRowText::sender(entry), "ann@example.org");
    entry.message.senderName = "";
    EXPECT_EQ(MessageRowText::sender(entry), ""); // a name present but empty is still the name
    entry.message.senderName = "Ann Lee";
    EXPECT_EQ(MessageRowText::sender(entry), "Ann Lee");

    // The subject has not been set yet, so the placeholder stands in for it.
    EXPECT_EQ(MessageRowText::subject(entry), "(No Subject)");
    entry.message.subject = "Lunch";
    EXPECT_EQ(MessageRowText::subject(entry), "Lunch");

    // A missing and an empty preview both give one blank, never an empty string.
    EXPECT_EQ(MessageRowText::preview(entry), " ");
    entry.message.preview = "";
    EXPECT_EQ(MessageRowText::preview(entry), " ");
    entry.message.preview = "See you";
    EXPECT_EQ(MessageRowText::preview(entry), "See you");
}

// Rows by id; a negative id is that row with its content changed.
std::vector<RowPrint> rows(const std::vector<int>& ids) {
    std::vector<RowPrint> out;
    // The sign only sets the content mark: 3 and -3 are the same row with different content. Row 0
    // cannot be marked as changed, since -0 is 0.
    for (const int id : ids)
        out.push_back({std::abs(id), id < 0 ? 1u : 0u});
    return out;
}

TEST(RowChange, OnlyTheSpanThatChangedMoves) {
    struct Case {
        const char* name;
        std::vector<int> before;
        std::vector<int> after;
        RowChange change;
    };
    // The numbers in order: rows kept at the head, rows new above a kept block, the size of that
    // block, rows removed, rows inserted, then the changed rows by position in the new list. From
    // {1,2,3,4} to {8,9,-1,2} no head is shared, two rows are new above two kept ones, two fall
    // off, and changed row 1 now sits at position 2. In the last case the head already uses the
    // only remaining 1; counting it in the tail too would leave 1 - 1 - 1 = -1 rows inserted.
    const std::vector<Case> cases{
        {"the same rows", {1, 2, 3}, {1, 2, 3}, {3, 0, 0, 0, 0, {}}},
        {"a new message on top", {2, 3}, {1, 2, 3}, {0, 0, 0, 0, 1, {}}},
        {"one moved away from the middle", {1, 2, 3}, {1, 3}, {1, 0, 0, 1, 0, {}}},
        {"a new one on top of a full list pushes the oldest off", {1, 2, 3}, {0, 1, 2}, {0, 1, 2, 1, 0, {}}},
        {"two new on top, one read, two off", {1, 2, 3, 4}, {8, 9, -1, 2}, {0, 2, 2, 2, 0, {2}}},
        {"a row read on the head and one on the tail", {1, 2, 3, 4}, {-1, 5, -4}, {1, 0, 0, 2, 1, {0, 2}}},
        {"from nothing", {}, {1, 2}, {0, 0, 0, 0, 2, {}}},
        {"to nothing", {1, 2}, {}, {0, 0, 0, 2, 0, {}}},
        {"a row repeated keeps head and tail apart", {1, 1}, {1}, {1, 0, 0, 1, 0, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowChange(rows(c.before), rows(c.after)), c.change) << c.name;
}

} // namespace
} // namespace tolmo
