/*
 * Checks what the command bar offers and where it believes the typist is, given the chips already
 * set and the text being typed. A completer is built from a command list, a function that supplies
 * values and a function that may give a reason why a command is unavailable. With no command
 * settled, position() reports a Head and candidates() offers commands; once one is settled it
 * reports a Slot, and keywords or values are offered instead. The tests at the end cover lookups
 * by verb, pooled spellings and equivalent Unicode forms.
 */
#include "CommandBarTesting.h"
#include "TolmoCommandBar/CommandCompleter.h"
#include "TolmoCommandBar/CommandText.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Chips = std::vector<CommandChip>;
using Head = CommandCompleter::Head;
using Slot = CommandCompleter::Slot;

// Also feeds the default argument of completer() below, so it has to be declared before it.
const Catalogue catalogue;

// Folders for every choice; the word typed narrows them as the mail window's folder values do.
std::vector<CommandValue> folders(const AppCommand&, const CommandParameter&, std::string_view word) {
    // The short "in" stands last on purpose of the ranking cases: it is an exact match for "in"
    // and has to overtake "Inbox". It also equals a keyword of the find command, so both can
    // appear in one list.
    std::vector<CommandValue> all{value("Inbox", "ada@example.org"), value("Archive"), value("Invoices"),
                                  value("in")};
    std::vector<CommandValue> kept;
    for (auto& folder : all) {
        // The folder name is folded but the word is not, so this relies on the completer passing a
        // word that is already lower-cased. "INB" would match nothing here.
        if (CommandText::folded(folder.text).starts_with(word))
            kept.push_back(folder);
    }
    return kept;
}

// Archive is the one command given a reason for being unavailable; for the rest the function
// returns nothing.
CommandCompleter completer(std::vector<AppCommand> commands = catalogue.all()) {
    return CommandCompleter(std::move(commands), folders, [](const AppCommand& command) {
        return command.id.rawValue == "message.archive" ? std::optional<std::string>("No message is chosen.")
                                                        : std::nullopt;
    });
}

// Keeps the order and any duplicates, since the tests check ranking and expect "in" twice in some
// lists.
Strings names(const std::vector<CommandCandidate>& candidates) {
    Strings names;
    for (const auto& candidate : candidates)
        names.push_back(candidate.name);
    return names;
}

} // namespace

// A match may come from the verb, the noun, a spelling or a shorthand, but the name shown is the
// command's own head. So "re" lists "get mail" through "refresh", and the result is sorted by "get
// mail", not by the word that matched.
TEST(CommandCompleterTest, HeadCandidatesAreRankedExactFirstThenAlphabetically) {
    struct Case {
        const char* typed;
        Strings names;
    } cases[] = {
        // Nothing typed: every command, none exact, by head.
        {"",
         {"archive", "find", "get mail", "mark read", "move", "open folder", "reply", "reply all", "show",
          "show panel", "show sidebar"}},
        {"reply", {"reply", "reply all"}},
        {"reply ", {"reply all"}}, // the space moves on to the next word
        {"REPLY ", {"reply all"}},
        {"fold", {"open folder"}}, // an object noun alone
        {"mail", {"get mail"}},
        {"g", {"open folder", "get mail"}}, // the shorthand "g" is exact and wins over the alphabet
        {"Go", {"open folder"}},
        {"re", {"get mail", "mark read", "reply", "reply all"}}, // by "refresh", "read", "reply"
        {"read", {"mark read"}},
        {"mark ", {"mark read"}},
        {"fetch ", {"get mail"}},
        {"display p", {"show panel"}}, // a spelling on one command serves its verb's others
        {"sh", {"show", "show panel", "show sidebar"}},
        {"get\tmail", {}}, // a tab is inside the word
        {"zzz", {}},
    };
    // The variable's name is already in scope in its own initialiser and hides the function, so
    // the call needs the leading colons.
    auto completer = ::completer();
    for (const auto& testCase : cases)
        EXPECT_EQ(names(completer.candidates({}, testCase.typed)), testCase.names)
            << '"' << testCase.typed << '"';
}

// An unavailable command is still offered; the reason travels with it in the third field.
TEST(CommandCompleterTest, ACommandCandidateCarriesItsTitleAvailabilityAndChip) {
    auto candidates = completer().candidates({}, "arch");
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0], (CommandCandidate{"archive", "Archive", "No message is chosen.",
                                               CommandChip::command(catalogue.archive)}));
}

// "flag" and "Flag" count as equal when sorting, so the list order must decide. Both orders are
// tried, with a prefix and with the full word, to show that neither case nor identifier breaks the
// tie.
TEST(CommandCompleterTest, EqualNamesKeepTheWindowsOrder) {
    auto lower = command("a.flag", "flag", std::nullopt, "Flag it");
    auto upper = command("b.flag", "Flag", std::nullopt, "Flag that");
    // The titles tell the two commands apart more plainly than names that differ in one capital.
    auto titles = [](const std::vector<CommandCandidate>& candidates) {
        Strings titles;
        for (const auto& candidate : candidates)
            titles.push_back(candidate.title);
        return titles;
    };
    EXPECT_EQ(titles(completer({lower, upper}).candidates({}, "fl")), (Strings{"Flag it", "Flag that"}));
    EXPECT_EQ(titles(completer({upper, lower}).candidates({}, "fl")), (Strings{"Flag that", "Flag it"}));
    EXPECT_EQ(titles(completer({upper, lower}).candidates({}, "flag")), (Strings{"Flag that", "Flag it"}));
}

// The order is by group and not by one alphabet: "panel" and "sidebar" are nouns, and "on" follows
// them although it would sort first.
TEST(CommandCompleterTest, AfterASharedVerbTheNounsComeFirstThenTheObjectlessCommandsSlot) {
    const auto& c = catalogue;
    auto completer = ::completer();
    Chips verb{CommandChip::verb("show")};
    auto candidates = completer.candidates(verb, "");
    EXPECT_EQ(names(candidates), (Strings{"panel", "sidebar", "on"}));
    // Choosing a noun gives a chip for the complete command, not for the noun alone.
    EXPECT_EQ(candidates[0].chip, CommandChip::command(c.showPanel));
    EXPECT_EQ(candidates[2].chip, CommandChip::keyword(c.where));
    EXPECT_EQ(names(completer.candidates(verb, "SI")), Strings{"sidebar"});
    EXPECT_EQ(names(completer.candidates(verb, "o")), Strings{"on"});
    // "o" could still grow into the keyword "on", so the position stays in the head. The test
    // below shows that "left", which begins neither a noun nor that keyword, moves into the slot
    // of the objectless command.
    EXPECT_EQ(completer.position(verb, "o"), CommandCompleter::Position(Head{"show", {}, "o"}));
    // A verb chip of another spelling names nothing: verbs are compared as written.
    EXPECT_EQ(names(completer.candidates({CommandChip::verb("display")}, "")), Strings{});
}

// A last word without a space after it may still grow, so "archive" is a Head and "archive " a
// Slot. "reply all" stays a Head too, while "reply to" falls back to the reply command, because
// "to" continues no head. The rest of the text keeps its case, tabs and trailing blanks but loses
// the blanks before it: "Archive  later " leaves "later ".
TEST(CommandCompleterTest, TypedWordsThatSpellACommandMoveIntoItsSlot) {
    const auto& c = catalogue;
    struct Case {
        const char* typed;
        CommandCompleter::Position position;
    } cases[] = {
        {"archive", Head{std::nullopt, {}, "archive"}},
        {"archive ", Slot{c.archive, {}, ""}},
        {"Archive  later ", Slot{c.archive, {}, "later "}},
        {"reply all", Head{std::nullopt, {"reply"}, "all"}},
        {"reply all  to\tBob", Slot{c.replyAll, {}, "to\tBob"}}, // the longer spelling wins
        {"reply to", Slot{c.reply, {}, "to"}},
        {"mark read now", Slot{c.markRead, {}, "now"}},
        {"go inbox", Slot{c.openFolder, {}, "inbox"}},
        {"m arc", Slot{c.move, {}, "arc"}},
        {"display sidebar", Head{std::nullopt, {"display"}, "sidebar"}},
        {"display sidebar ", Slot{c.showSidebar, {}, ""}},
        {"get mail\tnow", Head{std::nullopt, {"get"}, "mail\tnow"}},
    };
    auto completer = ::completer();
    for (const auto& testCase : cases)
        EXPECT_EQ(completer.position({}, testCase.typed), testCase.position) << '"' << testCase.typed << '"';

    // The slot takes its command from the command chip, and its tail holds just the chips after
    // it, here the keyword.
    Chips chips{CommandChip::verb("show"), CommandChip::command(c.show), CommandChip::keyword(c.where)};
    EXPECT_EQ(completer.position(chips, "Left "),
              CommandCompleter::Position(Slot{c.show, {chips[2]}, "Left "}));
    EXPECT_EQ(completer.position({CommandChip::verb("show")}, "left"),
              CommandCompleter::Position(Slot{c.show, {}, "left"}));
}

// "archive" is the verb of one command and a spelling of the other, and both fit one word long.
// Swapping the list swaps the winner, so a verb has no precedence over a spelling.
TEST(CommandCompleterTest, OfTwoEquallyLongFitsTheEarlierCommandWins) {
    auto stash = command("message.stash", "stash", std::nullopt, "Stash", {}, {"archive"});
    auto archive = catalogue.archive;
    EXPECT_EQ(completer({archive, stash}).position({}, "archive now"),
              CommandCompleter::Position(Slot{archive, {}, "now"}));
    EXPECT_EQ(completer({stash, archive}).position({}, "archive now"),
              CommandCompleter::Position(Slot{stash, {}, "now"}));
}

// The last word of the text does the narrowing. With "in" typed while "from" is open, the exact
// value and the exact keyword come first, then "Inbox" and "Invoices". With "i" nothing is exact,
// so the values stay in the order supplied and the keyword "in" follows them.
TEST(CommandCompleterTest, SlotCandidatesFollowWhatTheOpenOrWaitingParameterTakes) {
    const auto& c = catalogue;
    auto withFolder = [&](const CommandParameter& parameter, std::string text) {
        return CommandChip::value(parameter, value(std::move(text)));
    };
    // The tail holds the chips after the command chip, which the loop below adds itself.
    struct Case {
        const char* name;
        AppCommand command;
        Chips tail;
        const char* typed;
        Strings names;
    } cases[] = {
        {"a waiting greedy text parameter lists the keywords", c.find, {}, "", {"in", "from", "subject"}},
        {"keywords are narrowed by the current word alone", c.find, {}, "report f", {"from"}},
        {"keywords typed in upper case", c.find, {}, "FROM", {"from"}},
        {"a waiting greedy choice lists its values only",
         c.move,
         {},
         "",
         {"Inbox", "Archive", "Invoices", "in"}},
        {"its keyword joins once a word is typed", c.move, {}, "t", {"to"}},
        {"an exact value comes first", c.move, {}, "in", {"in", "Inbox", "Invoices"}},
        {"a filled greedy parameter offers its keyword no more",
         c.move,
         {withFolder(c.to, "Archive")},
         "t",
         {}},
        {"no target lists every keyword", c.show, {}, "", {"on"}},
        {"an open choice lists its values",
         c.find,
         {CommandChip::keyword(c.from)},
         "",
         {"Inbox", "Archive", "Invoices", "in"}},
        {"an open choice with a word lists values then keywords",
         c.find,
         {CommandChip::keyword(c.in)},
         "i",
         {"Inbox", "Invoices", "in", "in"}},
        {"an exact keyword comes first",
         c.find,
         {CommandChip::keyword(c.from)},
         "in",
         {"in", "in", "Inbox", "Invoices"}},
        {"an open text parameter lists nothing for an empty word",
         c.find,
         {CommandChip::keyword(c.subject)},
         "",
         {}},
        {"an open text parameter lists the keywords for a word",
         c.find,
         {CommandChip::keyword(c.subject)},
         "plans s",
         {"subject"}},
        {"the filled greedy text parameter leaves the keywords",
         c.find,
         {CommandChip::text("report")},
         "",
         {"in", "from", "subject"}},
    };
    auto completer = ::completer();
    for (const auto& testCase : cases) {
        // The command chip has to come first, since it is what puts the completer into the slot of
        // this command.
        Chips chips{CommandChip::command(testCase.command)};
        chips.insert(chips.end(), testCase.tail.begin(), testCase.tail.end());
        EXPECT_EQ(names(completer.candidates(chips, testCase.typed)), testCase.names) << testCase.name;
    }
}

// The typed word is lower-cased before it meets the keyword, but the keyword is not. "Loud" is
// therefore looked up as "loud" and misses even when typed exactly.
TEST(CommandCompleterTest, KeywordsAreMatchedAsWrittenAndValuesShowTheirDetailOrTheParametersTitle) {
    const auto& c = catalogue;
    auto shouting = command("mail.shout", "shout", std::nullopt, "Shout",
                            {parameter("Loud", "How loud", CommandParameter::Kind::text())});
    auto completer = ::completer({shouting, c.move});
    EXPECT_EQ(names(completer.candidates({CommandChip::command(shouting)}, "l")), Strings{});
    EXPECT_EQ(names(completer.candidates({CommandChip::command(shouting)}, "Loud")), Strings{});

    auto values = completer.candidates({CommandChip::command(c.move)}, "inb");
    ASSERT_EQ(values.size(), 1u);
    // The value's detail takes the place of the title, and the chip carries both the parameter and
    // the complete value.
    EXPECT_EQ(values[0], (CommandCandidate{"Inbox", "ada@example.org", std::nullopt,
                                           CommandChip::value(c.to, value("Inbox", "ada@example.org"))}));
    auto undetailed = completer.candidates({CommandChip::command(c.move)}, "arch");
    ASSERT_EQ(undetailed.size(), 1u);
    // "Archive" is supplied without a detail, so the title of the parameter fills in.
    EXPECT_EQ(undetailed[0].title, "The folder to move to");
}

// From "Old INBOX" the supplier must receive just "inbox", together with the parameter opened by
// the keyword chip.
TEST(CommandCompleterTest, TheValuesAreAskedWithTheLowerCasedWordAndTheOpenParameter) {
    const auto& c = catalogue;
    std::vector<std::pair<CommandParameter, std::string>> asked;
    CommandCompleter completer(
        catalogue.all(),
        [&](const AppCommand&, const CommandParameter& parameter, std::string_view word) {
            // The word is copied into a string, because a view need not stay valid after the call
            // returns.
            asked.emplace_back(parameter, std::string(word));
            return std::vector<CommandValue>();
        },
        [](const AppCommand&) { return std::nullopt; });
    completer.candidates({CommandChip::command(c.find), CommandChip::keyword(c.in)}, "Old INBOX");
    // One call is expected: the greedy parameter of the find command takes text and has no values
    // to ask for.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, c.in);
    EXPECT_EQ(asked[0].second, "inbox");
}

// sharedVerb() ignores case and outer blanks and also accepts a spelling, and it answers with the
// verb itself. objects() wants the verb as written, so "Show" finds nothing there.
TEST(CommandCompleterTest, SharedVerbsObjectsAndTheObjectlessCommandOfAVerb) {
    const auto& c = catalogue;
    auto completer = ::completer();
    EXPECT_EQ(completer.sharedVerb("show"), "show");
    EXPECT_EQ(completer.sharedVerb(" SHOW "), "show");
    EXPECT_EQ(completer.sharedVerb("display"), "show"); // by a spelling
    EXPECT_EQ(completer.sharedVerb("archive"), std::nullopt);
    EXPECT_EQ(completer.sharedVerb("show panel"), std::nullopt);
    EXPECT_EQ(completer.sharedVerb(""), std::nullopt);

    // The first command whose words match decides, even when later ones would share a verb.
    auto undo = command("move.undo", "undo", std::nullopt, "Undo", {}, {"back"});
    auto backOne = command("back.one", "back", "one", "One back");
    auto backTwo = command("back.two", "back", "two", "Two back");
    // "back" is first met as a spelling of "undo", a verb with a single command, so the answer is
    // nothing. With "back one" in front, the verb "back" has two commands and is returned.
    EXPECT_EQ(::completer({undo, backOne, backTwo}).sharedVerb("back"), std::nullopt);
    EXPECT_EQ(::completer({backOne, undo, backTwo}).sharedVerb("back"), "back");

    auto showAgain = command("panel.again", "show", "Panel", "The panel again");
    auto objects = ::completer({c.showSidebar, showAgain, c.showPanel, c.show, c.archive});
    // The sidebar command was given first but its noun is listed last, so the nouns are sorted.
    // "Panel" and "panel" both stay.
    EXPECT_EQ(objects.objects("show"), (Strings{"Panel", "panel", "sidebar"}));
    EXPECT_EQ(objects.objects("Show"), Strings{});
    EXPECT_EQ(objects.commandWithoutObject("show"), c.show);
    EXPECT_EQ(objects.commandWithoutObject("get"), std::nullopt);
}

// Spellings keep the order of first appearance: display and reveal from the first command, then
// expose, with the second reveal dropped.
TEST(CommandCompleterTest, SpellingsArePooledByVerbEachOnce) {
    auto first = command("a.show", "show", "one", "One", {}, {"display", "reveal"});
    auto second = command("b.show", "show", "two", "Two", {}, {"reveal", "expose"});
    auto other = command("c.hide", "hide", std::nullopt, "Hide");
    auto completer = ::completer({first, second, other});
    EXPECT_EQ(completer.spellings().at("show"), (Strings{"display", "reveal", "expose"}));
    // A verb without spellings has no entry at all, so a lookup with at() would throw for it.
    EXPECT_FALSE(completer.spellings().contains("hide"));
    EXPECT_EQ(names(completer.candidates({}, "expose ")), (Strings{"show one", "show two"}));
}

// The verb uses the single character é and the typed text uses e with a combining accent; both
// must lead to the same command. Plain "cafe" must not, because é counts as one whole character
// and e is no prefix of it.
TEST(CommandCompleterTest, CanonicallyEquivalentSpellingsMatch) {
    auto cafe = command("cafe.open", "caf\u00E9", std::nullopt, "Open the caf\u00E9");
    auto completer = ::completer({cafe});
    EXPECT_EQ(names(completer.candidates({}, "CAFE\u0301")), Strings{"caf\u00E9"});
    EXPECT_EQ(names(completer.candidates({}, "cafe")), Strings{});
    // Lookups that compare a verb as written still treat the two forms of é as equal.
    EXPECT_EQ(completer.commandWithoutObject("cafe\u0301"), cafe);
}
