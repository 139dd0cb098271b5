/*
 * Checks the registry that lays the user's stored chords over the shipped bindings, finds
 * conflicts and writes changes back to the settings. The fixture supplies shipped bindings, system
 * shortcuts, a settings file in a temporary folder and a captured log, so extra bindings have to
 * be added before made is called. A change passes the conflict check first; if it gets through,
 * its chord list is stored as one text, the bindings in force follow and observers are told. An
 * empty stored text means no chords, while no stored text means the shipped ones.
 */
#include "ShortcutBindingsTesting.h"
#include "TolmoCommon/Keyboard/ShortcutOverride.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoFoundationTests/CapturedLog.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Strings = std::vector<std::string>;

Strings storedTexts(const std::vector<KeyChord>& chords) {
    Strings texts;
    for (const auto& chord : chords)
        texts.push_back(chord.storedText());
    return texts;
}

class ShortcutRegistryTest : public ::testing::Test {
protected:
    // Declared before settings because members are built in order and the store opens a file in
    // this folder; on destruction the store goes first.
    TemporaryDirectory folder;
    SettingsStore settings = SettingsStore::open(folder.path() / "defaults.json");
    CapturedLog captured;

    // The scopes matter to the conflict tests: mail.help and mail.next share mailList and can
    // collide, while mail.reply and compose.send have no scope in common with the others.
    std::vector<ShortcutBinding> defaults{
        binding("commandBar.open", {"cmd+k"}),
        binding("mail.reply", {"r", "cmd+r"}, ShortcutScope::messageOpen, ShortcutBinding::Group::mail),
        binding("mail.help", {"cmd+shift+/"}, ShortcutScope::mailList),
        binding("compose.send", {"cmd+return"}, ShortcutScope::composeOpen),
        binding("mail.next", {"j", "pagedown"}, ShortcutScope::mailList, ShortcutBinding::Group::navigation),
    };
    std::vector<SystemShortcut> system{{"Close Window", chord("cmd+w")}, {"Select All", chord("cmd+a")}};

    // Writes past the registry, so no conflict check applies and a text that is no chord list can
    // be planted.
    void storeOverride(const std::string& id, const std::string& text) {
        settings.set(text, SettingsKey::shortcut(id));
    }
    std::optional<std::string> storedOverride(const std::string& id) const {
        return settings.value(SettingsKey::shortcut(id));
    }
    ShortcutRegistry made() {
        return ShortcutRegistry(defaults, system, settings, captured.log("ShortcutRegistry"));
    }
    // An unknown id makes value() throw, which fails the test instead of passing for a binding
    // with no chords.
    Strings chordsOf(const ShortcutRegistry& registry, const std::string& id) {
        return storedTexts(registry.binding(id).value().chords);
    }
};

} // namespace

// Blanks are the separator and a run of them counts as one, but a tab spoils the text. A single
// bad piece makes the whole text unreadable; nullopt tells that apart from the empty list that an
// empty text gives. Plus signs do not split chords, so "cmd++ +" reads as two.
TEST(ShortcutOverrideTest, AnOverrideIsTheChordsStoredTextsJoinedByBlanks) {
    const struct {
        const char* text;
        std::optional<Strings> chords;
    } cases[] = {
        {"", Strings{}},
        {"   ", Strings{}},
        {"cmd+k j", Strings{"cmd+k", "j"}},
        {"  cmd+k   j ", Strings{"cmd+k", "j"}},
        {"j j", Strings{"j", "j"}},
        {"cmd++ +", Strings{"cmd++", "+"}},
        {"cmd+k cmd+cmd+j", std::nullopt},
        {"cmd+k\tj", std::nullopt},
        {"meta+k", std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = ShortcutOverride::read(c.text);
        // Stops the test on a mismatch, since c.chords is dereferenced below on the strength of
        // read alone.
        ASSERT_EQ(read.has_value(), c.chords.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(storedTexts(*read), *c.chords) << c.text;
        }
    }
    EXPECT_EQ(ShortcutOverride::text({chord("cmd+k"), chord("j")}), "cmd+k j");
    EXPECT_EQ(ShortcutOverride::text({}), "");
}

TEST_F(ShortcutRegistryTest, WithoutOverridesTheShippedBindingsAreInForce) {
    auto registry = made();
    ASSERT_EQ(ids(registry.bindings()), ids(defaults));
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_EQ(registry.bindings()[i].chords, defaults[i].chords);
        EXPECT_TRUE(registry.isDefault(defaults[i].id));
    }
    EXPECT_FALSE(registry.hasOverrides());
    EXPECT_TRUE(captured.lines().empty());
}

TEST_F(ShortcutRegistryTest, StoredOverridesReplaceTheShippedChordsUnlessOnePieceIsBroken) {
    storeOverride("commandBar.open", "");                              // no chords
    storeOverride("mail.reply", "cmd+r cmd+cmd+r ctrl+r");             // one piece names a modifier twice
    storeOverride("mail.next", " n  cmd+n n ");                        // duplicates stay
    settings.set(true, Setting<bool>("shortcut.compose.send", false)); // not a text: no override
    storeOverride("gone.binding", "cmd+g");                            // of no binding: ignored
    auto registry = made();

    EXPECT_EQ(chordsOf(registry, "commandBar.open"), Strings{});
    EXPECT_FALSE(registry.binding("commandBar.open")->menuChord());
    // One bad piece rejects the whole override, so the readable ctrl+r is not taken from it
    // either.
    EXPECT_EQ(chordsOf(registry, "mail.reply"), (Strings{"r", "cmd+r"}));
    EXPECT_EQ(chordsOf(registry, "mail.next"), (Strings{"n", "cmd+n", "n"}));
    EXPECT_EQ(chordsOf(registry, "compose.send"), Strings{"cmd+return"});
    // The answer depends on whether a value is stored under the key, not on whether the chords
    // differ: the boolean cannot be used as chords, yet it ends the default state.
    EXPECT_FALSE(registry.isDefault("compose.send"));
    EXPECT_TRUE(registry.isDefault("mail.help"));
    EXPECT_TRUE(registry.hasOverrides());
    EXPECT_EQ(storedOverride("mail.reply"), "cmd+r cmd+cmd+r ctrl+r"); // the bad text stays stored
    // One line is logged, for the unreadable text; the value of another type and the override of
    // an unknown binding pass in silence.
    EXPECT_EQ(
        captured.lines(),
        Strings{
            "[ERR] ShortcutRegistry shortcut override cmd+r cmd+cmd+r ctrl+r for mail.reply is not a chord "
            "list; using the default"});
}

// A leftover under an id that no shipped binding has is neither counted by hasOverrides nor
// removed by resetAll.
TEST_F(ShortcutRegistryTest, OverridesOfNoShippedBindingDoNotCount) {
    storeOverride("gone.binding", "cmd+g");
    auto registry = made();
    EXPECT_FALSE(registry.hasOverrides());
    EXPECT_TRUE(registry.isDefault("gone.binding"));
    registry.resetAll();
    EXPECT_EQ(storedOverride("gone.binding"), "cmd+g");
}

// A system shortcut wins over a binding with the same chord, and is reported whatever the scope
// and even for an unknown id. Between bindings a conflict needs a shared scope bit, another id and
// a chord that the same press could select; for an unknown id no binding is reported.
TEST_F(ShortcutRegistryTest, AChordTakenElsewhereIsAConflict) {
    defaults.push_back(binding("view.close", {"cmd+w"}, ShortcutScope::composeOpen));
    auto registry = made();
    const struct {
        const char* id;
        const char* chord;
        std::optional<std::string> owner;
    } cases[] = {
        {"commandBar.open", "cmd+w", "Close Window"}, // the desktop's, though a binding has it too
        {"mail.next", "cmd+a", "Select All"},
        {"mail.next", "cmd+shift+/", "Title of mail.help"},
        {"mail.next", "cmd+/", "Title of mail.help"}, // one press selects cmd+/ and cmd+shift+/
        {"mail.next", "cmd+shift+k", std::nullopt},
        {"mail.reply", "cmd+return", std::nullopt}, // the composer's scopes don't meet the message's
        {"commandBar.open", "cmd+r", std::nullopt}, // nor do global and messageOpen, as bits
        {"mail.reply", "cmd+r", std::nullopt},      // its own chord
        {"no.such.binding", "cmd+shift+/", std::nullopt},
        {"no.such.binding", "cmd+w", "Close Window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.chord);
        auto conflict = registry.conflict(c.id, chord(c.chord));
        ASSERT_EQ(conflict.has_value(), c.owner.has_value());
        if (conflict) {
            EXPECT_EQ(conflict->owner(), *c.owner);
        }
    }
    // The owner's name alone does not tell the two kinds of conflict apart, so the accessors are
    // checked as well.
    auto bySystem = registry.conflict("commandBar.open", chord("cmd+w"));
    ASSERT_TRUE(bySystem && bySystem->system());
    EXPECT_EQ(bySystem->system()->chord, chord("cmd+w"));
    auto byBinding = registry.conflict("mail.next", chord("cmd+/"));
    ASSERT_TRUE(byBinding && byBinding->binding());
    EXPECT_EQ(byBinding->binding()->id, "mail.help");
}

// The list is checked as a whole before anything is written: cmd+j is free, but cmd+/ collides
// with mail.help, so cmd+j is not stored either.
TEST_F(ShortcutRegistryTest, ARefusedChangeStoresNothing) {
    auto registry = made();
    int changes = 0;
    auto subscription = registry.changes().subscribe([&] { ++changes; });
    auto refused = registry.setChords({chord("cmd+j"), chord("cmd+/")}, "mail.next");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->owner(), "Title of mail.help");
    EXPECT_TRUE(registry.addChord(chord("cmd+w"), "commandBar.open"));
    EXPECT_FALSE(storedOverride("commandBar.open"));
    EXPECT_FALSE(storedOverride("mail.next"));
    EXPECT_EQ(chordsOf(registry, "mail.next"), (Strings{"j", "pagedown"}));
    EXPECT_EQ(changes, 0);
}

// The whole list that would be stored is checked, not just the new chord. cmd+g is free, but the
// binding's own j is now also held by mail.help in the shared mailList scope.
TEST_F(ShortcutRegistryTest, AddingAChordChecksTheChordsTheBindingAlreadyHas) {
    storeOverride("mail.help", "j"); // stored by hand: now mail.next's j collides
    auto registry = made();
    auto refused = registry.addChord(chord("cmd+g"), "mail.next");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->owner(), "Title of mail.help");
    EXPECT_FALSE(storedOverride("mail.next"));
}

// An empty result from setChords or addChord means that no conflict was found. The accepted calls
// here are stored and announced even when the list comes out the same.
TEST_F(ShortcutRegistryTest, SetAddAndRemoveStoreTheResultingListAtOnce) {
    auto registry = made();
    int changes = 0;
    auto subscription = registry.changes().subscribe([&] { ++changes; });

    // The second cmd+j is dropped and the order of first appearance kept, giving "cmd+j j".
    // Reading a stored text, by contrast, keeps duplicates.
    EXPECT_FALSE(registry.setChords({chord("cmd+j"), chord("j"), chord("cmd+j")}, "commandBar.open"));
    EXPECT_EQ(storedOverride("commandBar.open"), "cmd+j j");
    EXPECT_EQ(chordsOf(registry, "commandBar.open"), (Strings{"cmd+j", "j"}));
    EXPECT_EQ(changes, 1);

    // The list it already has, or a chord it already holds: stored all the same, so no longer default.
    EXPECT_FALSE(registry.setChords({chord("cmd+shift+/")}, "mail.help"));
    EXPECT_FALSE(registry.isDefault("mail.help"));
    EXPECT_FALSE(registry.addChord(chord("r"), "mail.reply"));
    EXPECT_EQ(storedOverride("mail.reply"), "r cmd+r");
    EXPECT_FALSE(registry.isDefault("mail.reply"));

    EXPECT_FALSE(registry.addChord(chord("ctrl+r"), "mail.reply"));
    EXPECT_EQ(chordsOf(registry, "mail.reply"), (Strings{"r", "cmd+r", "ctrl+r"}));

    registry.removeChord(chord("f9"), "mail.next"); // not one of its chords: still written
    EXPECT_EQ(storedOverride("mail.next"), "j pagedown");
    registry.removeChord(chord("j"), "mail.next");
    registry.removeChord(chord("pagedown"), "mail.next");
    // The empty text has to stay stored: with the key removed, the binding would go back to j and
    // pagedown instead of having no chord.
    EXPECT_EQ(storedOverride("mail.next"), "");
    EXPECT_EQ(chordsOf(registry, "mail.next"), Strings{});

    EXPECT_FALSE(registry.setChords({chord("cmd+n")}, "compose.send"));
    EXPECT_FALSE(registry.setChords({chord("cmd+n")}, "mail.next")); // the scopes don't meet
    // Four calls of setChords, two of addChord and three of removeChord, the one for f9 included.
    EXPECT_EQ(changes, 9);
}

// An unknown id gives no conflict although nothing is stored, so an empty result alone does not
// prove that the change was made; the log line shows that it was not.
TEST_F(ShortcutRegistryTest, AChangeOfNoShippedBindingIsLoggedAndNotStored) {
    auto registry = made();
    EXPECT_FALSE(registry.setChords({chord("cmd+g")}, "no.such.binding"));
    registry.removeChord(chord("cmd+g"), "no.such.binding");
    EXPECT_FALSE(storedOverride("no.such.binding"));
    EXPECT_EQ(captured.lines(), (Strings{"[FTL] ShortcutRegistry no shortcut has the id no.such.binding",
                                         "[FTL] ShortcutRegistry no shortcut has the id no.such.binding"}));
    auto system = registry.addChord(chord("cmd+w"), "no.such.binding");
    ASSERT_TRUE(system && system->system());
}

TEST_F(ShortcutRegistryTest, ResetPutsBackTheShippedChords) {
    storeOverride("mail.reply", "ctrl+r");
    storeOverride("mail.next", "n");
    auto registry = made();
    int changes = 0;
    auto subscription = registry.changes().subscribe([&] { ++changes; });

    // The stored text is removed rather than overwritten with the shipped chords, and that is what
    // makes isDefault true again.
    registry.reset("mail.reply");
    EXPECT_FALSE(storedOverride("mail.reply"));
    EXPECT_TRUE(registry.isDefault("mail.reply"));
    EXPECT_EQ(chordsOf(registry, "mail.reply"), (Strings{"r", "cmd+r"}));
    registry.reset("commandBar.open"); // nothing stored: recomputed all the same
    EXPECT_EQ(changes, 2);

    // Planted after the registry was built; resetAll clears it together with the override of
    // mail.next.
    storeOverride("commandBar.open", "cmd+p");
    registry.resetAll();
    EXPECT_EQ(changes, 3); // one change for all
    EXPECT_FALSE(registry.hasOverrides());
    for (std::size_t i = 0; i < defaults.size(); ++i)
        EXPECT_EQ(registry.bindings()[i].chords, defaults[i].chords);
}

TEST_F(ShortcutRegistryTest, LookupsTakeTheFirstBindingInTheShippedOrder) {
    defaults.push_back({"mail.toggleRead",
                        "Mark as read or unread",
                        ShortcutBinding::Group::mail,
                        ShortcutScope::messageOpen,
                        ShortcutAction::RunFitting{{CommandID("message.read"), CommandID("message.unread")}},
                        {chord("u")}});
    defaults.push_back(binding("message.read", {"cmd+u"}));
    defaults.push_back({"bar.move",
                        "Move to a folder",
                        ShortcutBinding::Group::mail,
                        ShortcutScope::mailList,
                        ShortcutAction::Seed{CommandID("message.move"), {"to"}},
                        {chord("v")}});
    defaults.push_back({"bar.word",
                        "Type move",
                        ShortcutBinding::Group::mail,
                        ShortcutScope::mailList,
                        ShortcutAction::SeedWord{"message.move"},
                        {chord("cmd+shift+v")}});
    auto registry = made();
    EXPECT_EQ(registry.bindingRunning(CommandID("message.read"))->id, "mail.toggleRead");
    EXPECT_EQ(registry.bindingRunning(CommandID("message.unread"))->id, "mail.toggleRead");
    EXPECT_EQ(registry.bindingRunning(CommandID("mail.reply"))->id, "mail.reply");
    EXPECT_FALSE(registry.bindingRunning(CommandID("message.move")));
    EXPECT_EQ(registry.bindingSeeding(CommandID("message.move"))->id, "bar.move");
    EXPECT_FALSE(registry.bindingSeeding(CommandID("mail.reply")));
    EXPECT_FALSE(registry.binding("no.such.binding"));
}

// The symbols come from the shipped chords, not from those in force: "/" from mail.help, "+" and
// "=" from view.zoomIn, with letters and named keys left out. A capture started with this set
// therefore still accepts a symbol after its last chord was removed.
TEST_F(ShortcutRegistryTest, ShippedSymbolsStayWhateverTheUserChanged) {
    defaults.push_back(
        binding("view.zoomIn", {"cmd++", "cmd+="}, ShortcutScope::global, ShortcutBinding::Group::view));
    auto registry = made();
    registry.removeChord(chord("cmd+shift+/"), "mail.help");
    registry.setChords({}, "view.zoomIn");
    EXPECT_EQ(registry.shippedSymbols(), (std::set<std::string>{"+", "/", "="}));
}
