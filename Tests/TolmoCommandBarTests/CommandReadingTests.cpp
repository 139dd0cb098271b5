/*
 * Checks how a row of chips and the text typed after them become the arguments of a command.
 * CommandReading is built from the chips and the command and records the open parameter and
 * whether the greedy one is filled. Its invocation() then adds the trailing text and yields the
 * arguments along with whatever no parameter claimed. The tests after that cover the chips
 * themselves, their text, equality and hashing.
 */
#include "CommandBarTesting.h"
#include "TolmoCommandBar/CommandReading.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

const Catalogue catalogue;
// Only "from", no greedy parameter: whatever has no keyword is unclaimed.
const AppCommand tag = command("mail.tag", "tag", std::nullopt, "Tag", {catalogue.from});

using Chips = std::vector<CommandChip>;
using Values = CommandArguments::Values;

CommandChip keyword(const CommandParameter& parameter) {
    return CommandChip::keyword(parameter);
}
// Stands for a value picked from a list, in contrast to text(), whose phrase ends up as a typed
// value.
CommandChip valueFor(const CommandParameter& parameter, std::string text) {
    return CommandChip::value(parameter, value(std::move(text)));
}
CommandChip text(std::string phrase) {
    return CommandChip::text(std::move(phrase));
}

} // namespace

// In the second find case "quarterly report" fills the greedy parameter, so "draft" and "final"
// have nowhere to go and stay unclaimed, in order. A single choice closes once it has a value, so
// "report" after "Ada" goes to the greedy words, or is unclaimed for a command without them. A
// multiple choice stays open and takes chosen and typed values alike. A keyword followed by
// another keyword leaves no argument behind.
TEST(CommandReadingTest, ChipsAndTrailingTextGoToTheOpenParameterThenTheEmptyGreedyOneThenNowhere) {
    const auto& c = catalogue;
    struct Case {
        const char* name;
        AppCommand command;
        Chips chips;
        std::string trailing;
        // Describes the state after the chips alone. A parameter can stay open here even though
        // the trailing text fills it.
        std::optional<CommandParameter> open;
        // Also taken before the trailing text is added, so it is false in cases where that text
        // goes to the greedy parameter.
        bool isGreedyFilled;
        Values arguments;
        Strings unclaimed;
    } cases[] = {
        {"blanks only", c.find, {}, "  \t \u3000", std::nullopt, false, {}, {}},
        {"no greedy parameter", tag, {text("later")}, " soon ", std::nullopt, false, {}, {"later", "soon"}},
        {"the greedy parameter takes one phrase",
         c.find,
         {text("quarterly report"), text("draft")},
         "final",
         std::nullopt,
         true,
         {{c.words, {typed("quarterly report")}}},
         {"draft", "final"}},
        {"trailing text stays whole",
         c.find,
         {},
         "\t two   words\u00A0 ",
         std::nullopt,
         false,
         {{c.words, {typed("two   words")}}},
         {}},
        {"a line break inside the trailing text is kept",
         c.find,
         {},
         " one\ntwo ",
         std::nullopt,
         false,
         {{c.words, {typed("one\ntwo")}}},
         {}},
        {"a single choice closes after its value",
         c.find,
         {keyword(c.from), valueFor(c.from, "Ada")},
         "report",
         std::nullopt,
         false,
         {{c.from, {value("Ada")}}, {c.words, {typed("report")}}},
         {}},
        {"a single choice without greedy parameter",
         tag,
         {keyword(c.from), valueFor(c.from, "Ada")},
         "report",
         std::nullopt,
         false,
         {{c.from, {value("Ada")}}},
         {"report"}},
        {"a multiple choice stays open",
         c.find,
         {keyword(c.in), valueFor(c.in, "Inbox"), valueFor(c.in, "Sent"), text("Work")},
         "Later",
         c.in,
         false,
         {{c.in, {value("Inbox"), value("Sent"), typed("Work"), typed("Later")}}},
         {}},
        {"a value for another parameter closes the open one",
         c.find,
         {keyword(c.in), valueFor(c.from, "Ada")},
         "report",
         std::nullopt,
         false,
         {{c.from, {value("Ada")}}, {c.words, {typed("report")}}},
         {}},
        {"two keywords in a row", c.find, {keyword(c.from), keyword(c.in)}, "", c.in, false, {}, {}},
        {"the greedy parameter by its keyword",
         c.move,
         {keyword(c.to), text("Projects")},
         "Old",
         std::nullopt,
         true,
         {{c.to, {typed("Projects")}}},
         {"Old"}},
        {"a value fills the greedy parameter without its keyword",
         c.move,
         {valueFor(c.to, "Archive")},
         "Old",
         std::nullopt,
         true,
         {{c.to, {value("Archive")}}},
         {"Old"}},
        {"verb and command chips are passed over",
         c.find,
         {CommandChip::verb("find"), CommandChip::command(c.find), text("report")},
         "",
         std::nullopt,
         true,
         {{c.words, {typed("report")}}},
         {}},
        {"an open text parameter takes the trailing text",
         c.find,
         {text("report"), keyword(c.subject)},
         " minutes ",
         c.subject,
         true,
         {{c.words, {typed("report")}}, {c.subject, {typed("minutes")}}},
         {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CommandReading reading(testCase.chips, testCase.command);
        EXPECT_EQ(reading.open, testCase.open);
        EXPECT_EQ(reading.isGreedyFilled, testCase.isGreedyFilled);
        EXPECT_EQ(reading.command, testCase.command);
        // The trailing text is trimmed at both ends and kept whole inside, so blanks alone give
        // neither an argument nor an unclaimed phrase.
        auto invocation = reading.invocation(testCase.trailing);
        EXPECT_EQ(invocation.arguments.values, testCase.arguments);
        EXPECT_EQ(invocation.unclaimed, testCase.unclaimed);
    }
}

// The same reading can be asked again with other text, so invocation() must work on its own copy
// of the values. If "Ada" were stored, the second call would find the choice filled and closed.
TEST(CommandReadingTest, AddingTheTrailingTextLeavesTheReadingAsItWas) {
    const auto& c = catalogue;
    CommandReading reading({keyword(c.from)}, c.find);
    // A copy, so the comparison below would reveal a change in any compared field.
    auto before = reading;
    auto first = reading.invocation("Ada");
    auto second = reading.invocation("Ada");
    EXPECT_EQ(first.arguments, second.arguments);
    EXPECT_EQ(first.unclaimed, second.unclaimed);
    EXPECT_EQ(reading, before);
    EXPECT_EQ(reading.open, c.from); // the trailing text does not close it
    EXPECT_TRUE(reading.values.empty());
}

TEST(CommandChipTest, EachChipShowsItsText) {
    const auto& c = catalogue;
    auto untitled = c.from;
    // Without a keyword the chip has to fall back on the parameter's title, here "The sender".
    untitled.keyword.reset();
    struct Case {
        CommandChip chip;
        std::string text;
    } cases[] = {
        {CommandChip::verb("show"), "show"},
        {CommandChip::command(c.getMail), "get mail"},
        {CommandChip::command(c.markRead), "mark read"},
        {keyword(c.from), "from"},
        {keyword(untitled), "The sender"},
        {valueFor(c.in, "Inbox"), "Inbox"},
        {text("two  words"), "two  words"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(testCase.chip.text(), testCase.text);
}

// Each pair differs in one respect: the kind of chip with the same text, the title of the
// parameter, or a chosen value against a typed one.
TEST(CommandChipTest, ChipsAreEqualByCaseAndEveryFieldOfTheirPayload) {
    const auto& c = catalogue;
    auto otherTitle = c.from;
    otherTitle.title = "Someone else";
    std::unordered_set<CommandChip> chips{
        CommandChip::verb("find"),        CommandChip::text("find"), CommandChip::keyword(c.from),
        CommandChip::keyword(otherTitle), valueFor(c.from, "Ada"),   CommandChip::value(c.from, typed("Ada")),
        CommandChip::verb("find"),
    };
    // Seven chips go in and the second verb chip "find" repeats the first, which leaves six.
    EXPECT_EQ(chips.size(), 6u);
    EXPECT_NE(CommandChip::verb("find"), CommandChip::text("find"));
    EXPECT_EQ(valueFor(c.from, "Ada"), valueFor(c.from, "Ada"));
}
