/*
 * Drives the command bar's model without a window: text goes into the buffer, Tab (commitSelected)
 * turns the highlighted candidate into chips, and Return (run) takes up the rest and either runs
 * the command or refuses, mostly with a message. The model gets its commands through a function,
 * answered from a list that tests may change midway. Runs are recorded with the bar's state at
 * that moment, so the order of effects can be checked too. The model keeps its history, so earlier
 * lines in a test matter to later arrows.
 */
#include "CommandBarTesting.h"
#include "TolmoCommandBar/CommandBarModel.h"
#include "TolmoCommandBar/CommandText.h"
#include "TolmoFoundationTests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Chips = std::vector<CommandChip>;

const Catalogue catalogue;

// The test window: the catalogue's commands as bindings that record their runs, with twelve folders for
// every choice and an archive that can be made unavailable.
class CommandBarModelTest : public ::testing::Test {
protected:
    // Filled inside the command's handler, so the last two fields tell what had already happened
    // to the bar when the command ran.
    struct Run {
        CommandID id;
        CommandArguments arguments;
        bool barWasEmpty;
        int closesBefore;
    };

    CommandBarModelTest() : model([this] { return bindings(); }, captured.log("CommandBarModel")) {
        model.close = [this] { ++closes; };
    }

    // Built anew from commands at each call, so a test that reassigns the list changes what the
    // model is offered next.
    std::vector<CommandBinding> bindings() {
        std::vector<CommandBinding> list;
        for (const auto& command : commands) {
            CommandBinding::Options options;
            // Only the folder's text is folded here, so the word must arrive folded. An empty word
            // keeps all twelve.
            options.values = [this](const CommandParameter&, std::string_view word) {
                std::vector<CommandValue> kept;
                for (const auto& folder : folders) {
                    if (CommandText::folded(folder.text).starts_with(word))
                        kept.push_back(folder);
                }
                return kept;
            };
            if (command.id.rawValue == "message.archive")
                options.unavailableReason = [this] { return archiveReason; };
            // The handler copies the id, as command refers into a list that tests replace.
            list.emplace_back(
                command,
                [this, id = command.id](const CommandArguments& arguments) {
                    runs.push_back({id, arguments, model.chips().empty() && model.buffer().empty(), closes});
                },
                std::move(options));
        }
        return list;
    }

    void type(std::string text) { model.setBuffer(std::move(text)); }

    Strings runIDs() const {
        Strings ids;
        for (const auto& run : runs)
            ids.push_back(run.id.rawValue);
        return ids;
    }

    CapturedLog captured;
    std::vector<AppCommand> commands = catalogue.all();
    // Tests name these by position, and the filter keeps their order: 2 is Drafts, 6 Work, 7
    // Family, 9 Travel. Reordering them changes expected results.
    std::vector<CommandValue> folders{value("Inbox"),    value("Archive"), value("Drafts"), value("Sent"),
                                      value("Junk"),     value("Trash"),   value("Work"),   value("Family"),
                                      value("Receipts"), value("Travel"),  value("Taxes"),  value("Old")};
    std::optional<std::string> archiveReason;
    std::vector<Run> runs;
    int closes = 0;
    // Declared last, so the members its functions read are built before it and outlive it.
    CommandBarModel model;
};

} // namespace

TEST_F(CommandBarModelTest, AFreshBarIsEmptyAndReturnOnItRunsNothing) {
    CommandBarModel fresh([] { return std::vector<CommandBinding>(); });
    EXPECT_TRUE(fresh.chips().empty());
    EXPECT_EQ(fresh.buffer(), "");
    EXPECT_EQ(fresh.selection(), 0u);
    EXPECT_FALSE(fresh.message());
    fresh.close();
    fresh.moveSelection(-1); // no history
    EXPECT_TRUE(fresh.chips().empty());

    // The refused word leaves a message. Replacing it with blanks clears that, and Return on
    // blanks returns false without setting another.
    type("zzz");
    model.run();
    type("  ");
    EXPECT_FALSE(model.run());
    EXPECT_FALSE(model.message());
    EXPECT_TRUE(runs.empty());
}

TEST_F(CommandBarModelTest, EveryAssignmentOfTheBufferResetsTheHighlightAndTheRefusal) {
    int changes = 0;
    auto subscription = model.changes().subscribe([&] { ++changes; });
    type("zzz");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(model.run());
    EXPECT_EQ(model.message(), "No command called \"zzz\"");
    EXPECT_EQ(changes, 2);
    type("zzz");
    EXPECT_FALSE(model.message());
    EXPECT_EQ(changes, 3); // only the message changed

    type("re");
    model.moveSelection(1);
    EXPECT_EQ(model.selection(), 1u);
    // The same text again still moves the highlight from row 1 to row 0: equal text is not
    // skipped.
    type("re");
    EXPECT_EQ(model.selection(), 0u);
}

TEST_F(CommandBarModelTest, TypingATabAndReturnRunTheCommand) {
    type("arch");
    EXPECT_TRUE(model.commitSelected());
    EXPECT_EQ(model.chips(), Chips{CommandChip::command(catalogue.archive)});
    EXPECT_EQ(model.buffer(), "");
    EXPECT_TRUE(model.run());
    EXPECT_EQ(runIDs(), Strings{"message.archive"});

    type("mark r"); // Return alone takes the highlighted command
    EXPECT_TRUE(model.run());
    EXPECT_EQ(runIDs(), (Strings{"message.archive", "message.read"}));
}

TEST_F(CommandBarModelTest, TabWithNothingToTakeChangesNothing) {
    type("zzz");
    EXPECT_FALSE(model.commitSelected());
    EXPECT_EQ(model.buffer(), "zzz");
    EXPECT_TRUE(model.chips().empty());
}

TEST_F(CommandBarModelTest, ASharedVerbIsLaidDownAloneAndReturnRunsItsCommandWithoutObject) {
    // Several commands share this verb, so Tab lays only the verb and leaves the object open. Case
    // does not matter: the chip holds it in lower case.
    type("Show");
    EXPECT_TRUE(model.commitSelected());
    EXPECT_EQ(model.chips(), Chips{CommandChip::verb("show")});
    EXPECT_EQ(model.buffer(), "");
    EXPECT_TRUE(model.run());
    EXPECT_EQ(runIDs(), Strings{"window.show"});

    type("show"); // Return lays the verb down on its own
    EXPECT_TRUE(model.run());
    EXPECT_EQ(runIDs(), (Strings{"window.show", "window.show"}));

    type("display");
    EXPECT_TRUE(model.commitSelected());
    type("si");
    EXPECT_TRUE(model.commitSelected());
    EXPECT_EQ(model.chips(), Chips{CommandChip::command(catalogue.showSidebar)});
}

TEST_F(CommandBarModelTest, EachRefusalHasItsSentenceAndLeavesTheLine) {
    // A second command under get leaves that verb without a single meaning. The short list fixes
    // which objects and keywords the refusals can name.
    auto getNews = command("news.get", "get", "news", "Get the news");
    commands = {catalogue.getMail, getNews, catalogue.archive, catalogue.show, catalogue.showPanel};
    archiveReason = "No message is chosen.";
    // A refusal may come after chips were laid: get becomes a verb chip and empties the field
    // before its missing object is reported. Where no chips were laid, the text stays as typed,
    // spaces included, though the message quotes the trimmed word.
    struct Case {
        const char* typed;
        std::string message;
        Chips chips;
        std::string buffer;
    } cases[] = {
        {"  zzz  ", "No command called \"zzz\"", {}, "  zzz  "},
        {"get", "\"get\" needs one of: mail, news", {CommandChip::verb("get")}, ""},
        {"archive", "No message is chosen.", {CommandChip::command(catalogue.archive)}, ""},
        {"get mail now", "\"get mail\" takes nothing more", {}, "get mail now"},
        {"show  later ", "\"later\" belongs to no field. Possible: on", {}, "show  later "},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.typed);
        model.reset();
        type(testCase.typed);
        EXPECT_FALSE(model.run());
        EXPECT_EQ(model.message(), testCase.message);
        EXPECT_EQ(model.chips(), testCase.chips);
        EXPECT_EQ(model.buffer(), testCase.buffer);
    }
    EXPECT_TRUE(runs.empty());
    type("x");
    EXPECT_FALSE(model.message());
}

TEST_F(CommandBarModelTest, PhrasesBeforeAKeywordBecomeATextChipAndWhatNoFieldTakesIsRefused) {
    // The o completes to the keyword on. One Tab lays three chips: the command, left as plain text
    // because it precedes the keyword, and the keyword.
    type("show left o");
    EXPECT_TRUE(model.commitSelected());
    EXPECT_EQ(model.chips(), (Chips{CommandChip::command(catalogue.show), CommandChip::text("left"),
                                    CommandChip::keyword(catalogue.where)}));
    type("Work");
    EXPECT_FALSE(model.run());
    EXPECT_EQ(model.message(), "\"left\" belongs to no field. Possible: on");
    // The value Return took on the way stays laid.
    EXPECT_EQ(model.chips().back(), CommandChip::value(catalogue.where, folders[6]));
    EXPECT_EQ(model.buffer(), "");
}

TEST_F(CommandBarModelTest, ACommandTheWindowNoLongerOffersIsRefusedByItsTitle) {
    type("arch");
    model.run();
    // The line is already in the history, so its chip can be recalled after the command is gone,
    // with the title the message needs.
    commands = {catalogue.getMail};
    model.moveSelection(-1);
    EXPECT_EQ(model.chips(), Chips{CommandChip::command(catalogue.archive)});
    EXPECT_FALSE(model.run());
    EXPECT_EQ(model.message(), "Archive is not available in this window.");
}

TEST_F(CommandBarModelTest, TheHighlightStaysOnTheRowsShown) {
    type("mark "); // one candidate
    model.moveSelection(1);
    EXPECT_EQ(model.selection(), 0u);
    type("re"); // four candidates
    model.moveSelection(1);
    model.moveSelection(1);
    model.moveSelection(1);
    model.moveSelection(1);
    EXPECT_EQ(model.selection(), 3u);
    for (int i = 0; i < 5; ++i)
        model.moveSelection(-1);
    EXPECT_EQ(model.selection(), 0u);

    type("move "); // twelve folders, of which eight are shown
    ASSERT_EQ(model.candidates().size(), 12u);
    for (int i = 0; i < 20; ++i)
        model.moveSelection(1);
    // The limit is the rows shown, not the twelve candidates: 20 steps end at index 7, and Tab
    // then takes Family.
    EXPECT_EQ(model.selection(), CommandBarModel::shownCandidates - 1);
    EXPECT_TRUE(model.commitSelected());
    EXPECT_EQ(model.chips().back(), CommandChip::value(catalogue.to, folders[7]));
}

TEST_F(CommandBarModelTest, ReturnTakesTheHighlightedValueForAPartlyTypedOne) {
    // No keyword is typed: dr goes straight to the command's field, where only Drafts matches.
    type("move dr");
    EXPECT_TRUE(model.run());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments.values, (CommandArguments::Values{{catalogue.to, {folders[2]}}}));

    type("find in");
    model.commitSelected(); // the keyword "in"
    // Trash and Travel both match, in the folders' order, so one step down picks index 9.
    type("Tr");
    model.moveSelection(1); // Travel after Trash
    EXPECT_TRUE(model.run());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].arguments.values, (CommandArguments::Values{{catalogue.in, {folders[9]}}}));
}

TEST_F(CommandBarModelTest, ASuccessfulRunRemembersTheLineThenResetsAndClosesBeforeTheCommandRuns) {
    // Outer blanks are dropped and inner ones kept: the argument still has three spaces between
    // its words.
    type("find  quarterly   report ");
    EXPECT_TRUE(model.run());
    ASSERT_EQ(runs.size(), 1u);
    // If the reset came after the handler, a command that fills the bar again would have its work
    // wiped.
    EXPECT_TRUE(runs[0].barWasEmpty);
    EXPECT_EQ(runs[0].closesBefore, 1);
    EXPECT_EQ(runs[0].arguments.values,
              (CommandArguments::Values{{catalogue.words, {typed("quarterly   report")}}}));
    model.moveSelection(-1);
    EXPECT_EQ(model.chips(),
              (Chips{CommandChip::command(catalogue.find), CommandChip::text("quarterly   report")}));
    EXPECT_TRUE(model.run()); // a recalled line runs as it was
    EXPECT_EQ(runs[1].arguments, runs[0].arguments);
}

TEST_F(CommandBarModelTest, TheArrowsBrowseTheLinesRunBefore) {
    for (auto line : {"get mail", "arch", "mark read"})
        type(line), model.run();
    auto entry = [](const AppCommand& command) { return Chips{CommandChip::command(command)}; };

    type("re"); // not browsing: the arrows move the highlight
    model.moveSelection(-1);
    EXPECT_EQ(model.buffer(), "re");
    model.reset();

    model.moveSelection(-1);
    EXPECT_EQ(model.chips(), entry(catalogue.markRead));
    EXPECT_EQ(model.buffer(), "");
    type("x"); // still browsing
    // Typing does not end browsing once it has begun: this goes on from mark read to archive
    // instead of moving the highlight.
    model.moveSelection(-1);
    EXPECT_EQ(model.chips(), entry(catalogue.archive));
    model.moveSelection(-1);
    model.moveSelection(-1);
    EXPECT_EQ(model.chips(), entry(catalogue.getMail)); // the oldest holds
    model.moveSelection(1);
    model.moveSelection(1);
    EXPECT_EQ(model.chips(), entry(catalogue.markRead));
    model.moveSelection(1); // past the newest: an empty bar, browsing ends
    EXPECT_TRUE(model.chips().empty());
    model.moveSelection(1);
    EXPECT_TRUE(model.chips().empty());
    model.moveSelection(-1);
    EXPECT_EQ(model.chips(), entry(catalogue.markRead));
}

TEST_F(CommandBarModelTest, TheHistoryKeepsTheNewestFiftyLines) {
    // Of the 51 lines, get mail is the oldest and find 1 the next, so only get mail is pushed out.
    // Sixty steps are more than the history holds and stop at the oldest line kept.
    for (int i = 0; i < 51; ++i) {
        type(i == 0 ? "get mail" : "find " + std::to_string(i));
        ASSERT_TRUE(model.run());
    }
    model.reset();
    for (int i = 0; i < 60; ++i)
        model.moveSelection(-1);
    EXPECT_EQ(model.chips(), (Chips{CommandChip::command(catalogue.find), CommandChip::text("1")}));
}

TEST_F(CommandBarModelTest, BackspaceInAnEmptyFieldTakesTheLastChipBack) {
    model.seed(catalogue.find.id, {"from"});
    model.uncommitLast();
    EXPECT_EQ(model.chips(), Chips{CommandChip::command(catalogue.find)});
    EXPECT_EQ(model.buffer(), "from");
    // Taking a chip back puts its word in the field, so the field is emptied before the next
    // Backspace.
    model.setBuffer("");
    model.uncommitLast();
    EXPECT_TRUE(model.chips().empty());
    EXPECT_EQ(model.buffer(), "find");
    model.setBuffer("");
    model.uncommitLast();
    EXPECT_EQ(model.buffer(), "");
}

TEST_F(CommandBarModelTest, SeedsLayDownWhatTheShellAsksFor) {
    // An unknown keyword is skipped and logged without failing the seed, and one given twice is
    // laid twice.
    EXPECT_TRUE(model.seed(catalogue.find.id, {"in", "nowhere", "in"}));
    EXPECT_EQ(model.chips(), (Chips{CommandChip::command(catalogue.find), CommandChip::keyword(catalogue.in),
                                    CommandChip::keyword(catalogue.in)}));
    EXPECT_EQ(captured.lines(), Strings{"[INF] CommandBarModel seed of mail.find names the keyword nowhere, "
                                        "which it does not take; left out"});

    type("x");
    // An unknown command fails, yet still clears what was typed before.
    EXPECT_FALSE(model.seed(CommandID("no.such"), {}));
    EXPECT_TRUE(model.chips().empty());
    EXPECT_EQ(model.buffer(), "");

    // find takes no keyword to: the call returns false but leaves the command laid, without the
    // value.
    EXPECT_FALSE(model.seedFilling(catalogue.find.id, "to", folders[0]));
    EXPECT_EQ(model.chips(), Chips{CommandChip::command(catalogue.find)});
    EXPECT_FALSE(model.seedFilling(CommandID("no.such"), "in", folders[0]));
    EXPECT_TRUE(model.chips().empty());
    EXPECT_TRUE(model.seedFilling(catalogue.move.id, "to", folders[1]));
    EXPECT_EQ(model.chips(), (Chips{CommandChip::command(catalogue.move), CommandChip::keyword(catalogue.to),
                                    CommandChip::value(catalogue.to, folders[1])}));

    // A seeded word becomes buffer text and replaces the chips. Two commands match it, and Return
    // runs the highlighted first one.
    model.seedWord("rep");
    EXPECT_TRUE(model.chips().empty());
    EXPECT_EQ(model.buffer(), "rep");
    ASSERT_EQ(model.candidates().size(), 2u);
    EXPECT_TRUE(model.run());
    EXPECT_EQ(runIDs(), Strings{"mail.reply"});
}

TEST_F(CommandBarModelTest, AvailabilityAndCommandsAreReadLiveFromTheBindings) {
    type("arch");
    // The buffer stays untouched from here on: candidates asks the bindings at each call, so a new
    // reason or a shorter list shows at once.
    EXPECT_FALSE(model.candidates()[0].unavailableReason);
    archiveReason = "The account has no archive.";
    EXPECT_EQ(model.candidates()[0].unavailableReason, "The account has no archive.");
    commands = {catalogue.getMail};
    EXPECT_TRUE(model.candidates().empty());
}
