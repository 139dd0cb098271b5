/*
 * Checks the rules that a window's commands must keep together, first as a list of breaches and
 * then as a split into admitted and refused commands. Small command lists go through
 * CommandCatalogue::breaches, and the result is compared both as values and as text.
 * CommandCatalogue::admitted takes the list in order, so what it refuses depends on which commands
 * were let in earlier. The last test covers equality and hashing of the breaches themselves.
 */
#include "CommandBarTesting.h"
#include "TolmoCommandBar/CommandCatalogue.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Breach = CommandCatalogue::Breach;
using Kind = Breach::Kind;
using Breaches = std::vector<Breach>;

const Catalogue catalogue;

// A greedy parameter may go without a keyword, so one of these in a command is no breach; a second
// one is.
const CommandParameter greedyText = parameter(std::nullopt, "Words", CommandParameter::Kind::text(), true);
// Neither greedy nor keyed, so each use of it in one command counts as a separate breach.
const CommandParameter unkeyed = parameter(std::nullopt, "Folder", CommandParameter::Kind::choice(false));

} // namespace

namespace tolmo {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// breach type and not in the unnamed one above. Failed comparisons then show the text form instead
// of raw bytes.
void PrintTo(const CommandCatalogue::Breach& breach, std::ostream* out) {
    *out << breach.textForm();
}
} // namespace tolmo

// A word in a breach is spelled as the later command writes it: "get mail" followed by "Get Mail"
// reports "Get Mail". One command can cause several breaches, listed in a fixed order. With the
// parameters greedy, unkeyed, greedy, unkeyed, the second greedy one is reported first, then one
// missing keyword for each unkeyed parameter, although an unkeyed one stands before the second
// greedy one.
TEST(CommandCatalogueTest, EachRuleFamilyNamesItsBreachWithItsTextForm) {
    const auto& c = catalogue;
    // Takes the command by value, so the caller's copy keeps its identifier while the returned one
    // clashes on the new identifier alone.
    auto renamed = [](AppCommand command, std::string id) {
        command.id = CommandID(std::move(id));
        return command;
    };
    // Both expected lists are ordered and run in parallel: the text at an index belongs to the
    // breach at the same index.
    struct Case {
        const char* name;
        std::vector<AppCommand> commands;
        Breaches breaches;
        Strings textForms;
    } cases[] = {
        {"an identifier claimed twice",
         {c.archive, command("message.archive", "stash", std::nullopt, "Stash")},
         {{Kind::idClaimedTwice, "message.archive", std::nullopt}},
         {"idClaimedTwice(\"message.archive\")"}},
        {"a head differing only in case, before the first-word clash",
         {c.getMail, command("mail.fetch", "Get", "Mail", "Fetch")},
         {{Kind::headClaimedTwice, "Get Mail", std::nullopt},
          {Kind::firstWordNamesTwoVerbs, "Get", std::nullopt}},
         {"headClaimedTwice(\"Get Mail\")", "firstWordNamesTwoVerbs(\"Get\")"}},
        {"a verb equal to another verb's spelling",
         {c.getMail, command("mail.sync", "SYNC", std::nullopt, "Sync")},
         {{Kind::firstWordNamesTwoVerbs, "SYNC", std::nullopt}},
         {"firstWordNamesTwoVerbs(\"SYNC\")"}},
        {"a shorthand equal to an object noun",
         {c.openFolder, command("mail.compose", "compose", std::nullopt, "Compose", {}, {}, {"Folder"})},
         {{Kind::shorthandIsAnotherWord, "Folder", std::nullopt}},
         {"shorthandIsAnotherWord(\"Folder\")"}},
        {"a verb equal to an earlier shorthand names the shorthand",
         {c.openFolder, command("mail.go", "go", std::nullopt, "Go")},
         {{Kind::shorthandIsAnotherWord, "go", std::nullopt}},
         {"shorthandIsAnotherWord(\"go\")"}},
        {"a shorthand repeated",
         {c.openFolder, command("mail.get2", "take", std::nullopt, "Take", {}, {}, {"G"})},
         {{Kind::shorthandIsAnotherWord, "G", std::nullopt}},
         {"shorthandIsAnotherWord(\"G\")"}},
        {"a keyword equal to a noun of its verb",
         {c.showSidebar, c.showPanel,
          command("window.show", "show", std::nullopt, "Show",
                  {parameter("Panel", "Where", CommandParameter::Kind::choice(false))})},
         {{Kind::wordAfterVerbClaimedTwice, "show", "Panel"}},
         {"wordAfterVerbClaimedTwice(verb: \"show\", word: \"Panel\")"}},
        {"a greedy parameter beside objects",
         {c.showSidebar, command("window.show", "show", std::nullopt, "Show", {greedyText})},
         {{Kind::greedyBesideObjects, "show", std::nullopt}},
         {"greedyBesideObjects(verb: \"show\")"}},
        {"two greedy and two unkeyed parameters",
         {command("mail.two", "two", std::nullopt, "Two", {greedyText, unkeyed, greedyText, unkeyed})},
         {{Kind::secondGreedy, "mail.two", std::nullopt},
          {Kind::parameterWithoutKeyword, "mail.two", std::nullopt},
          {Kind::parameterWithoutKeyword, "mail.two", std::nullopt}},
         {"secondGreedy(\"mail.two\")", "parameterWithoutKeyword(\"mail.two\")",
          "parameterWithoutKeyword(\"mail.two\")"}},
        {"quotes, backslashes and control characters are escaped",
         {c.archive, renamed(command("a\"b\\c\n\x1b", "x", std::nullopt, "X"), "message.archive"),
          command("a\"b\\c\t\x1b", "stash", std::nullopt, "Stash"),
          command("a\"b\\c\t\x1b", "keep", std::nullopt, "Keep")},
         {{Kind::idClaimedTwice, "message.archive", std::nullopt},
          {Kind::idClaimedTwice, "a\"b\\c\t\x1b", std::nullopt}},
         {"idClaimedTwice(\"message.archive\")", "idClaimedTwice(\"a\\\"b\\\\c\\t\\u{1B}\")"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The whole list is judged in one call, so breaches from several commands arrive together,
        // as in the escaping case, where two separate pairs clash.
        auto breaches = CommandCatalogue::breaches(testCase.commands);
        EXPECT_EQ(breaches, testCase.breaches);
        Strings textForms;
        for (const auto& breach : breaches)
            textForms.push_back(breach.textForm());
        EXPECT_EQ(textForms, testCase.textForms);
    }
}

// These are the near misses of the rules above. "reply" and "reply all" begin with the same word
// but are different verbs, and a spelling may be repeated as long as the commands share one verb.
TEST(CommandCatalogueTest, ListsThatKeepTheRulesHaveNoBreach) {
    const auto& c = catalogue;
    struct Case {
        const char* name;
        std::vector<AppCommand> commands;
    } cases[] = {
        {"nothing", {}},
        {"the test window", c.all()},
        {"reply and reply all are two verbs", {c.reply, c.replyAll}},
        {"one verb's commands repeat a spelling",
         {command("a.show", "show", "one", "One", {}, {"display"}),
          command("b.show", "show", "two", "Two", {}, {"display"})}},
        {"a greedy parameter on a verb without objects",
         {command("window.show", "show", std::nullopt, "Show", {greedyText})}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(CommandCatalogue::breaches(testCase.commands), Breaches{}) << testCase.name;
}

// The seven commands have the indices 0 to 6. Index 2 repeats the identifier of index 1, index 3
// brings an object to the verb whose greedy command is already in at index 0, and index 4 has two
// greedy parameters. That leaves 0, 1, 5 and 6.
TEST(CommandCatalogueTest, EachCommandIsJudgedAgainstTheOnesAdmittedBeforeIt) {
    const auto& c = catalogue;
    // It is in order by itself and comes first, so the later "show sidebar" is the one refused.
    auto greedyShow = command("window.show", "show", std::nullopt, "Show", {greedyText});
    auto stash = command("message.archive", "stash", std::nullopt, "Stash");
    // The refused stash holds the shorthand "go", which must not count against the later verb "go".
    auto stashGo =
        command("message.stash", "stash", std::nullopt, "Stash", {greedyText, greedyText}, {}, {"go"});
    auto go = command("mail.go", "go", std::nullopt, "Go");
    auto admission =
        CommandCatalogue::admitted({greedyShow, c.archive, stash, c.showSidebar, stashGo, go, c.find});
    // These are positions in the list passed in, so they keep their gaps where a command was
    // refused.
    EXPECT_EQ(admission.admitted, (std::vector<std::size_t>{0, 1, 5, 6}));
    // Must stop the test on failure, because the next lines index into the vector.
    ASSERT_EQ(admission.refused.size(), 3u);
    EXPECT_EQ(admission.refused[0],
              (CommandCatalogue::Refusal{2, {Kind::idClaimedTwice, "message.archive", {}}}));
    EXPECT_EQ(admission.refused[1], (CommandCatalogue::Refusal{3, {Kind::greedyBesideObjects, "show", {}}}));
    EXPECT_EQ(admission.refused[2],
              (CommandCatalogue::Refusal{4, {Kind::secondGreedy, "message.stash", {}}}));

    // An empty list gives an empty admission, with nothing admitted and nothing refused.
    EXPECT_EQ(CommandCatalogue::admitted({}), CommandCatalogue::Admission{});
    EXPECT_EQ(CommandCatalogue::admitted(c.all()).admitted.size(), c.all().size());
}

// The same payload "a" under two kinds makes two entries, and the same verb with "on" and "to"
// makes two more. The fifth entry repeats the first and must be dropped.
TEST(CommandCatalogueTest, BreachesAreEqualAndHashedByCaseAndPayload) {
    std::unordered_set<Breach> breaches{{Kind::secondGreedy, "a", {}},
                                        {Kind::parameterWithoutKeyword, "a", {}},
                                        {Kind::wordAfterVerbClaimedTwice, "show", "on"},
                                        {Kind::wordAfterVerbClaimedTwice, "show", "to"},
                                        {Kind::secondGreedy, "a", {}}};
    EXPECT_EQ(breaches.size(), 4u);
}
