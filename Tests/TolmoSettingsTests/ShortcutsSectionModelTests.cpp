/*
 * Drives the shortcuts settings model through a real registry, key capture and confirmation queue,
 * with no widgets involved. A case calls add() to make a row wait, feeds the capture a key press
 * through offer(), and then reads the outcome from the model's waiting row or refusal, the
 * registry's chords and the stored text. The capture is shared state: it runs only while a row
 * waits, and whatever ends the wait must also stop it. Log lines are compared as well, so changes
 * are expected to be logged and refusals are not.
 */
#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoFoundationTests/CapturedLog.h"
#include "TolmoKeyboardTests/ShortcutBindingsTesting.h"
#include "TolmoSettings/ShortcutsSectionModel.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <map>

namespace tolmo {
namespace {

using namespace tolmo::testing;
using Strings = std::vector<std::string>;
using Refusal = ShortcutsSectionModel::Refusal;

// Shared by the symbol cases below, which expect the same sentence.
const char* const layoutRefusal = "This key depends on the keyboard layout and cannot be assigned. Letters, "
                                  "digits, function keys and keys such as Return or Delete can.";

// Member order matters: the store needs the folder, the registry needs the store and the log, and
// the model needs them all. The model comes last so that it is destroyed first, while the capture
// it may have to stop still exists.
class ShortcutsSectionModelTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    SettingsStore settings = SettingsStore::open(folder.path() / "defaults.json");
    CapturedLog captured;
    // The bindings are chosen for their clashes: three scopes, a fixed quit chord that belongs to
    // no binding, and one chord on "/", which makes that symbol assignable while ";" is not.
    ShortcutRegistry registry{
        {binding("commandBar.open", {"cmd+k"}), binding("settings.open", {"cmd+,"}),
         binding("mail.archive", {"e"}, ShortcutScope::mailList, ShortcutBinding::Group::mail),
         binding("mail.help", {"shift+/"}, ShortcutScope::mailList, ShortcutBinding::Group::mail),
         binding("compose.send", {"cmd+return"}, ShortcutScope::composeOpen),
         binding("mail.next", {"j"}, ShortcutScope::mailList, ShortcutBinding::Group::navigation)},
        {{"Quit tolmo", chord("cmd+q")}},
        settings,
        captured.log("ShortcutRegistry")};
    ShortcutCapture capture;
    Confirmations confirmations;
    // Only these two commands have a window title; an owner missing here, such as mail.help, is
    // named by its binding's own title.
    std::map<std::string, std::string> windowTitles{{"commandBar.open", "Open the command bar"},
                                                    {"mail.archive", "Archive"}};
    ShortcutsSectionModel model{registry, capture, confirmations,
                                AvailableCommands([](const CommandID&) { return true; },
                                                  [this](const CommandID& id) -> std::optional<std::string> {
                                                      auto title = windowTitles.find(id.rawValue);
                                                      if (title == windowTitles.end())
                                                          return std::nullopt;
                                                      return title->second;
                                                  }),
                                captured.log("ShortcutsSectionModel")};

    // The id must name a binding in the registry, because the lookup is dereferenced without a
    // check.
    Strings chordsOf(const std::string& id) const {
        Strings texts;
        auto binding = registry.binding(id);
        for (const auto& chord : binding->chords)
            texts.push_back(chord.storedText());
        return texts;
    }
    // The raw override: nullopt means the shipped keys apply, while an empty string is an override
    // that leaves the command without keys.
    std::optional<std::string> stored(const std::string& id) const {
        return settings.value(SettingsKey::shortcut(id));
    }
    // The model's own log lines, without the registry's.
    Strings lines() const {
        Strings mine;
        // The name has 21 characters and a space follows it, so skipping 22 leaves only the
        // message.
        for (auto& line : captured.lines())
            if (line.find("ShortcutsSectionModel") != std::string::npos)
                mine.push_back(line.substr(line.find("ShortcutsSectionModel ") + 22));
        return mine;
    }
};

// At most one row waits, and the capture runs exactly as long as one does. Calling add() for
// another row moves the wait, and for the same row it works as a toggle.
TEST_F(ShortcutsSectionModelTest, AddingAKeyWaitsOnOneRowAtATime) {
    int changes = 0;
    auto watching = model.changed.subscribe([&] { ++changes; });

    model.add("mail.archive");
    EXPECT_EQ(model.waitingID(), "mail.archive");
    EXPECT_TRUE(capture.isCapturing());
    EXPECT_EQ(changes, 1);

    model.add("mail.next"); // moves the wait
    EXPECT_EQ(model.waitingID(), "mail.next");
    EXPECT_TRUE(capture.isCapturing());

    model.add("mail.next"); // the same control again ends it
    EXPECT_EQ(model.waitingID(), std::nullopt);
    EXPECT_FALSE(capture.isCapturing());

    model.stopWaiting(); // nothing waits: nobody is told
    // The count is taken after the wait has already ended, so it isolates the effect of one more
    // stopWaiting().
    const int before = changes;
    model.stopWaiting();
    EXPECT_EQ(changes, before);
}

TEST_F(ShortcutsSectionModelTest, APressedChordIsStoredAndLogged) {
    model.add("mail.archive");
    // A modifier pressed alone is taken by the capture, hence true, but it completes no chord, so
    // the row goes on waiting for the real key.
    EXPECT_TRUE(capture.offer(KeyPress{KeyPress::ModifierAlone{}, command | shift})); // keeps it waiting
    EXPECT_EQ(model.waitingID(), "mail.archive");

    capture.offer(press("a", command | shift));
    EXPECT_EQ(model.waitingID(), std::nullopt);
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_EQ(model.refusal(), std::nullopt);
    // The new chord is appended and the shipped "e" keeps working.
    EXPECT_EQ(chordsOf("mail.archive"), (Strings{"e", "cmd+shift+a"}));
    // An override holds the whole list of chords separated by spaces, not just the one added.
    EXPECT_EQ(stored("mail.archive"), "e cmd+shift+a");
    EXPECT_TRUE(model.hasChanges());
    EXPECT_EQ(lines(), (Strings{"mail.archive gained cmd+shift+a"}));
}

// A refusal ends the wait, names the row that asked and leaves the store untouched. The chord can
// belong to a fixed command, to a binding in the same scope, or to another binding whose title
// comes from the window or from the binding itself.
TEST_F(ShortcutsSectionModelTest, AChordAlreadyTakenIsRefusedWithItsOwnerAndNothingIsStored) {
    const struct {
        const char* id;
        KeyPress press;
        const char* sentence;
    } cases[] = {
        {"mail.archive", press("q", command), "\"Ctrl+Q\" is already used by \"Quit tolmo\"."},
        // The owner is the window's title of the command when it has one...
        {"settings.open", press("k", command), "\"Ctrl+K\" is already used by \"Open the command bar\"."},
        // ...else the binding's own title; the symbol is held whether shift typed it or not.
        {"mail.next", press("/", shift), "\"/\" is already used by \"Title of mail.help\"."},
        {"mail.next", press("e"), "\"E\" is already used by \"Archive\"."},
    };
    // The rounds share one model; each add() starts a fresh wait, so a refusal left by the
    // previous case does not carry over.
    for (const auto& c : cases) {
        model.add(c.id);
        capture.offer(c.press);
        EXPECT_EQ(model.waitingID(), std::nullopt) << c.id;
        ASSERT_TRUE(model.refusal()) << c.id;
        EXPECT_EQ(model.refusal()->bindingID, c.id);
        EXPECT_EQ(model.refusal()->text, c.sentence);
        EXPECT_EQ(stored(c.id), std::nullopt) << c.id;
    }
    EXPECT_FALSE(model.hasChanges());
    // The model logs changes only, so four refusals leave no line.
    EXPECT_EQ(lines(), Strings{});
}

// Some keys are refused for what they are, before any owner matters: Tab moves the focus, arrows
// belong to lists, and symbols depend on the layout unless a shipped chord already uses them.
TEST_F(ShortcutsSectionModelTest, KeysThatCannotBeShortcutsAreRefusedUnderTheirRow) {
    const struct {
        KeyPress press;
        const char* sentence;
    } cases[] = {
        {KeyPress::ofScalar(SpecialKeyScalar::tab, {}), "Tab cannot be assigned: it moves the focus."},
        {KeyPress::ofScalar(SpecialKeyScalar::downArrow, command),
         "The arrow keys belong to the list being worked in."},
        {press(";", command), layoutRefusal}, // no shipped chord uses ";"
        {press("\u00e9"), nullptr},           // a letter outside A-Z is a symbol: refused as well
    };
    // A null sentence stands for the layout refusal.
    for (const auto& c : cases) {
        model.add("mail.next");
        capture.offer(c.press);
        ASSERT_TRUE(model.refusal());
        EXPECT_EQ(model.refusal()->bindingID, "mail.next");
        EXPECT_EQ(model.refusal()->text, c.sentence ? c.sentence : layoutRefusal);
    }
    // A symbol some shipped chord uses is accepted, without the shift that typed it.
    model.add("mail.next");
    // Shift is dropped from a symbol, so this press is stored as "cmd+/". It does not clash with
    // mail.help, whose "shift+/" lacks the command modifier.
    capture.offer(press("/", command | shift));
    EXPECT_EQ(model.refusal(), std::nullopt);
    EXPECT_EQ(chordsOf("mail.next"), (Strings{"j", "cmd+/"}));
    EXPECT_EQ(chordsOf("mail.help"), Strings{"shift+/"});
}

// A refusal outlives the end of its wait, so the row can still show it, and goes away when the
// next wait starts.
TEST_F(ShortcutsSectionModelTest, EscapeEndsTheWaitAndClearsTheRefusalWithoutChangingAnything) {
    model.add("mail.next");
    capture.offer(KeyPress::ofScalar(SpecialKeyScalar::tab, {}));
    ASSERT_TRUE(model.refusal());
    model.stopWaiting(); // keeps the refusal
    EXPECT_TRUE(model.refusal());

    model.add("mail.archive"); // starting a wait clears it
    EXPECT_EQ(model.refusal(), std::nullopt);
    capture.offer(KeyPress::ofScalar(SpecialKeyScalar::tab, {}));
    model.add("mail.archive");
    // Escape cancels the wait: unlike Tab, it leaves no refusal behind, and it is not assigned.
    capture.offer(KeyPress::ofScalar(SpecialKeyScalar::escape, {}));
    EXPECT_EQ(model.waitingID(), std::nullopt);
    EXPECT_EQ(model.refusal(), std::nullopt);
    EXPECT_FALSE(model.hasChanges());
}

// A clash is looked for only among other bindings that can be active at the same time. The row's
// own chord is therefore accepted again without being doubled, and one key may serve two scopes
// that do not meet.
TEST_F(ShortcutsSectionModelTest, AChordTheBindingHasIsStoredOnceAndACrossScopeChordIsShared) {
    model.add("mail.archive");
    capture.offer(press("e"));
    EXPECT_EQ(model.refusal(), std::nullopt);
    EXPECT_EQ(chordsOf("mail.archive"), Strings{"e"});
    EXPECT_FALSE(registry.isDefault("mail.archive")); // an override now, though the keys look the same

    // compose.send lives only in the composer: the list's "j" is free there.
    model.add("compose.send");
    capture.offer(press("j"));
    EXPECT_EQ(model.refusal(), std::nullopt);
    EXPECT_EQ(chordsOf("compose.send"), (Strings{"cmd+return", "j"}));
    // Sharing takes nothing away: the list keeps its "j".
    EXPECT_EQ(chordsOf("mail.next"), Strings{"j"});
    EXPECT_EQ(lines(), (Strings{"mail.archive gained e", "compose.send gained j"}));
}

// Removing a key also ends a wait in progress, and a row without keys is a stored state of its
// own, different from an untouched row.
TEST_F(ShortcutsSectionModelTest, RemovingTheLastKeyLeavesNoneUntilReset) {
    model.add("mail.next");
    model.remove(chord("j"), "mail.next");
    EXPECT_EQ(model.waitingID(), std::nullopt);
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_EQ(chordsOf("mail.next"), Strings{});
    // The empty text keeps the shipped "j" from coming back; nullopt here would mean the default
    // again.
    EXPECT_EQ(stored("mail.next"), "");
    auto rows = model.groups();
    // Groups are indexed by position below: mail.next is the only binding in the navigation group,
    // so it is the first row of the third group.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].title, "Navigation");
    EXPECT_TRUE(rows[2].rows[0].isUnbound());
    EXPECT_FALSE(rows[2].rows[0].isDefault);
    EXPECT_TRUE(rows[1].rows[0].isDefault);

    model.reset("mail.next");
    EXPECT_EQ(chordsOf("mail.next"), Strings{"j"});
    // Reset erases the override instead of storing the shipped keys as one.
    EXPECT_EQ(stored("mail.next"), std::nullopt);
    EXPECT_EQ(lines(), (Strings{"mail.next gave up j", "mail.next reset to its shipped keys"}));
}

// Only the yes answer resets; the second button and a plain no both leave the overrides alone. The
// wait ends as soon as the question is asked, whatever the answer turns out to be.
TEST_F(ShortcutsSectionModelTest, ResetAllAsksAndResetsOnlyOnReset) {
    const struct {
        ConfirmationAnswer answer;
        bool resets;
    } cases[] = {{ConfirmationAnswer::second, false},
                 {ConfirmationAnswer::no, false},
                 {ConfirmationAnswer::yes, true}};
    for (const auto& c : cases) {
        // Gives each round an override to lose. The first two rounds reset nothing, so the chord
        // is already gone when the later ones begin.
        registry.removeChord(chord("e"), "mail.archive");
        model.add("mail.next");
        capture.offer(KeyPress::ofScalar(SpecialKeyScalar::tab, {}));
        model.add("mail.next");

        boost::asio::io_context main;
        bool finished = false;
        boost::asio::co_spawn(
            main,
            [&]() -> boost::asio::awaitable<void> {
                co_await model.resetAll();
                finished = true;
            },
            boost::asio::detached);
        // Runs the coroutine up to the point where it waits for the answer, without blocking.
        main.poll(); // the question keeps the loop's work outstanding
        EXPECT_EQ(model.waitingID(), std::nullopt);
        EXPECT_EQ(model.refusal(), std::nullopt);
        EXPECT_FALSE(capture.isCapturing());
        ASSERT_TRUE(confirmations.question());
        EXPECT_EQ(confirmations.question()->request, ShortcutsSectionModel::resetAllQuestion());
        // Still suspended: nothing may be reset before the answer arrives.
        EXPECT_FALSE(finished);

        confirmations.answer(confirmations.question()->id, c.answer, false);
        // An io_context that has stopped runs nothing until it is restarted, so this comes before
        // the second poll that resumes the coroutine.
        main.restart();
        main.poll();
        EXPECT_TRUE(finished);
        EXPECT_EQ(model.hasChanges(), !c.resets);
        EXPECT_EQ(chordsOf("mail.archive"), c.resets ? Strings{"e"} : Strings{});
    }
    // One line for three rounds: the refused resets log nothing, and the removals went straight to
    // the registry, whose lines are filtered out.
    EXPECT_EQ(lines(), Strings{"every shortcut reset to its shipped keys"});
    auto question = ShortcutsSectionModel::resetAllQuestion();
    EXPECT_EQ(question.title, "Reset all shortcuts?");
    EXPECT_EQ(question.confirmLabel, "Reset All");
    EXPECT_EQ(question.secondLabel, "Cancel");
    EXPECT_TRUE(question.isDestructive);
    EXPECT_EQ(question.stopAskingLabel, std::nullopt);
}

// A key press must reach only the wait it was meant for, and a capture must not outlive the model
// that started it.
TEST_F(ShortcutsSectionModelTest, AnAnswerForAWaitThatEndedIsIgnored) {
    model.add("mail.next");
    // A handler kept from the wait, as a capture restarted by someone else could still hold it.
    model.stopWaiting();
    // Restarts the capture with empty handlers, so the press that follows must not reach
    // mail.next.
    capture.start({}, {});
    capture.offer(press("x"));
    EXPECT_EQ(chordsOf("mail.next"), Strings{"j"});

    // A model that goes while its row waits stops the capture, which would swallow every key.
    {
        // A second model on the same capture and registry; leaving the block destroys it in the
        // middle of its wait.
        ShortcutsSectionModel gone{registry, capture, confirmations,
                                   AvailableCommands([](const CommandID&) { return true; },
                                                     [](const CommandID&) { return std::nullopt; })};
        gone.add("mail.next");
        EXPECT_TRUE(capture.isCapturing());
    }
    EXPECT_FALSE(capture.isCapturing());
    // False means the capture did not take the key, so it is free to go on to whoever else handles
    // it.
    EXPECT_FALSE(capture.offer(press("x")));
    EXPECT_EQ(chordsOf("mail.next"), Strings{"j"});
}

} // namespace
} // namespace tolmo
