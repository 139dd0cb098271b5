/*
 * Pins down how the command value types behave: how a command's head is put together, which
 * parameter counts as greedy, when two values are equal, how arguments are looked up and what a
 * binding answers by default. The tests share one parameter and a function that makes a command;
 * each takes a new value, changes one field and compares again. No test depends on another.
 */
#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoCommon/Commands/CommandArguments.h"
#include "TolmoCommon/Commands/CommandBinding.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace tolmo;

namespace {

const CommandParameter folder{"in", "The folder to open", CommandParameter::Kind::choice(false), false};

// Returns a new value on each call, so a test may change its copy and still compare it with an
// untouched one.
AppCommand getMail() {
    return {CommandID("mail.get"), "get", CommandObject{"mail", "New mail"}, {"fetch", "sync", "refresh"}, {},
            "Get new mail",        {}};
}

} // namespace

TEST(AppCommandTest, TheHeadIsTheVerbFollowedByTheNounWhenThereIsOne) {
    auto command = getMail();
    EXPECT_EQ(command.head(), "get mail");
    // The head follows the current fields: dropping the object right after a head was read must
    // show at once.
    command.object.reset();
    EXPECT_EQ(command.head(), "get");
    command.verb = "mark read";
    EXPECT_EQ(command.head(), "mark read");
    command.object = CommandObject{"all", "Every message"};
    EXPECT_EQ(command.head(), "mark read all");
}

TEST(AppCommandTest, TheGreedyParameterIsTheFirstOneMarkedSo) {
    auto command = getMail();
    EXPECT_FALSE(command.greedy());
    CommandParameter words{std::nullopt, "Words", CommandParameter::Kind::text(), true};
    CommandParameter more{std::nullopt, "More words", CommandParameter::Kind::text(), true};
    command.parameters = {folder, words, more};
    // The folder parameter comes first but is not greedy, so it is skipped. The two greedy ones
    // differ only in their label, which is how the comparison tells that the earlier one was
    // returned.
    EXPECT_EQ(command.greedy(), words);
}

TEST(AppCommandTest, ValuesDifferingInAnyOneFieldAreDifferent) {
    auto reordered = getMail();
    // The same three spellings in another order make a different command.
    reordered.spellings = {"sync", "fetch", "refresh"};
    EXPECT_NE(reordered, getMail());
    EXPECT_EQ(getMail(), getMail());
    std::unordered_set<AppCommand> commands{getMail(), getMail(), reordered};
    // Three values go in and two stay, which needs equal commands to hash alike as well as compare
    // equal.
    EXPECT_EQ(commands.size(), 2u);

    CommandParameter noKeyword{std::nullopt, "Words", CommandParameter::Kind::text(), true};
    CommandParameter emptyKeyword{"", "Words", CommandParameter::Kind::text(), true};
    // Having no keyword is not the same as having an empty one.
    EXPECT_NE(noKeyword, emptyKeyword);
    EXPECT_NE(CommandParameter::Kind::choice(false), CommandParameter::Kind::choice(true));
    EXPECT_NE(CommandParameter::Kind::choice(false), CommandParameter::Kind::text());
}

TEST(CommandArgumentsTest, FirstFindsOnlyTheParameterEqualInEveryField) {
    CommandValue inbox{"Inbox", "7", "me@example.org"};
    CommandValue archive{"Archive", "8", std::nullopt};
    CommandParameter empty{"to", "Recipients", CommandParameter::Kind::choice(true), false};
    CommandArguments arguments({{folder, {inbox, archive}}, {empty, {}}});

    EXPECT_EQ(arguments.first(folder), inbox);
    // A parameter present with an empty value list gives nothing, just as an absent one does.
    EXPECT_FALSE(arguments.first(empty));
    // The lookup compares the whole parameter, not its keyword, so changing one field of a copy is
    // enough to miss the stored values.
    auto greedy = folder;
    greedy.isGreedy = true;
    EXPECT_FALSE(arguments.first(greedy));
    auto several = folder;
    several.kind = CommandParameter::Kind::choice(true);
    EXPECT_FALSE(arguments.first(several));
    EXPECT_FALSE(CommandArguments().first(folder));

    EXPECT_EQ(arguments, CommandArguments({{folder, {inbox, archive}}, {empty, {}}}));
    EXPECT_NE(arguments, CommandArguments({{folder, {archive, inbox}}, {empty, {}}}));
}

TEST(CommandBindingTest, ABindingMadeOfACommandAndItsRunIsAvailableFitsAndOffersNothing) {
    int runs = 0;
    CommandBinding binding(getMail(), [&](const CommandArguments&) { ++runs; });
    EXPECT_EQ(binding.reach, CommandBinding::Reach::bar);
    EXPECT_FALSE(binding.unavailableReason());
    EXPECT_TRUE(binding.fits());
    EXPECT_TRUE(binding.values(folder, "In").empty());
    binding.run(CommandArguments());
    EXPECT_EQ(runs, 1);

    // Only reach and the reason are given here, so fits keeps its default and still answers true.
    CommandBinding keysOnly(getMail(), [](const CommandArguments&) {},
                            {.reach = CommandBinding::Reach::keysOnly, .unavailableReason = [] {
                                 return std::optional<std::string>("Add an account first.");
                             }});
    EXPECT_EQ(keysOnly.reach, CommandBinding::Reach::keysOnly);
    EXPECT_EQ(keysOnly.unavailableReason(), "Add an account first.");
    EXPECT_TRUE(keysOnly.fits());
}
