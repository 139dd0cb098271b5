/*
 * Checks the small vocabulary the message actions share: which folder an archive or a delete goes
 * to, when two errors are equal and what they tell the user, and what a flag gesture is called. It
 * works on plain values, with no store or server.
 */
#include "TolmoMail/Engine/Actions/ActionDestination.h"
#include "TolmoMail/Engine/Actions/ActionError.h"
#include "TolmoMail/Engine/Actions/GestureNames.h"

#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

// The path is made from the id, and the id is set afterwards because the constructor does not take
// it.
FolderRecord folder(std::int64_t id, std::optional<FolderRole> role) {
    FolderRecord record(1, "F" + std::to_string(id), "F", "/", role, true);
    record.id = id;
    return record;
}

TEST(ActionDestinationTest, ADeleteGoesToTheFirstTrashAndAnArchiveToTheArchiveBeforeAllMail) {
    struct Case {
        ActionDestination destination;
        std::vector<FolderRecord> folders;
        std::optional<std::int64_t> chosen;
    };
    // The first row lists All Mail ahead of the archive and still expects 2, so the role outranks
    // the list order. Between two folders of the same role the earlier one wins, as the last row
    // shows with 1. Without a fitting folder there is no destination.
    const std::vector<Case> cases{
        {ActionDestination::archive, {folder(1, FolderRole::allMail), folder(2, FolderRole::archive)}, 2},
        {ActionDestination::archive, {folder(1, FolderRole::inbox), folder(2, FolderRole::allMail)}, 2},
        {ActionDestination::archive, {folder(1, FolderRole::trash)}, std::nullopt},
        {ActionDestination::deletion, {folder(1, FolderRole::inbox), folder(2, std::nullopt)}, std::nullopt},
        {ActionDestination::deletion, {folder(1, FolderRole::trash), folder(2, FolderRole::trash)}, 1},
    };
    for (const auto& each : cases) {
        auto chosen = destinationFolder(each.destination, each.folders);
        // Both sides are optionals, so the rows without a destination go through the same
        // comparison.
        EXPECT_EQ(chosen ? chosen->id : std::nullopt, each.chosen);
    }
}

TEST(ActionErrorTest, ErrorsAreEqualByCaseAndGestureName) {
    // The gesture name is part of the comparison, so a test that expects refused("Flag") also
    // proves which gesture failed.
    EXPECT_EQ(ActionError::refused("Flag"), ActionError::refused("Flag"));
    EXPECT_NE(ActionError::refused("Flag"), ActionError::refused("Unflag"));
    EXPECT_NE(ActionError::refused("Move"), ActionError::notAnswered("Move"));
    EXPECT_EQ(ActionError::gone(), ActionError::gone());
    EXPECT_NE(ActionError::gone(), ActionError::noDestination());
    EXPECT_EQ(ActionError::sourceKept("Move").action(), "Move");
    EXPECT_EQ(ActionError::inBothPlaces().action(), std::nullopt);
}

TEST(ActionErrorTest, AWriteNotAnsweredInTimeIsNotSaidToHaveFailedOnTheServer) {
    const std::string sentence = ActionError::notAnswered("Move").userMessage();
    // The wording must leave open whether the server did the write, while a refusal can say
    // plainly that the message is back.
    EXPECT_EQ(sentence, "Move did not finish in time and may still have reached the server. The message is "
                        "shown as it was until the next Get new mail.");
    EXPECT_EQ(ActionError::refused("Flag").userMessage(),
              "Flag did not go through; the message is back as it was.");
}

TEST(GestureNamesTest, FlagGesturesAreNamedByFlagAndValue) {
    EXPECT_EQ(GestureNames::ofFlag(imap::MessageFlag::flagged, true), "Flag");
    EXPECT_EQ(GestureNames::ofFlag(imap::MessageFlag::flagged, false), "Unflag");
    EXPECT_EQ(GestureNames::ofFlag(imap::MessageFlag::seen, true), "Mark as read");
    EXPECT_EQ(GestureNames::ofFlag(imap::MessageFlag::seen, false), "Mark as unread");
}

} // namespace
} // namespace tolmo::testing
