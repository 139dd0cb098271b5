/*
 * Checks how bindings are laid out for display: chords as key names, rows gathered into groups,
 * groups split over two columns, and conflicts named by their owner. The list tests build a
 * registry on a temporary settings file and pass it to ShortcutTable with window, which says which
 * commands are on offer and under what titles. Rows thus combine the chords in force with the
 * titles and availability that the window gives. After a change to the registry the groups have to
 * be asked for again.
 */
#include "ShortcutBindingsTesting.h"
#include "TolmoCommon/Keyboard/ShortcutTable.h"
#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;
using Key = KeyChord::Key;
using Group = ShortcutBinding::Group;

namespace {

using Strings = std::vector<std::string>;

// A group weighs one for its title and one for each row, hence weight - 1 rows. The weight has to
// be at least 1, as 0 would wrap round to a huge unsigned count.
ShortcutGroup groupOfWeight(std::string title, std::size_t weight) {
    return {std::move(title), std::vector<ShortcutRow>(weight - 1, ShortcutRow{"id", "row", {}, true, true})};
}

Strings titles(const std::vector<ShortcutGroup>& groups) {
    Strings titles;
    for (const auto& group : groups)
        titles.push_back(group.title);
    return titles;
}

// A window that offers "mail.get" under its own title, and "mail.send" without one.
const AvailableCommands
    window([](const CommandID& id) { return id == CommandID("mail.get") || id == CommandID("mail.send"); },
           [](const CommandID& id) -> std::optional<std::string> {
               if (id == CommandID("mail.get"))
                   return "Get new mail";
               // A command on offer without a title leaves the binding's own title in use.
               return std::nullopt;
           });

} // namespace

// The stored modifiers are renamed and put in a fixed order: ctrl becomes Meta, cmd Ctrl and opt
// Alt, shown as Meta, Ctrl, Alt, Shift whatever their order in the text. A plus key is not
// escaped, so cmd++ shows as Ctrl++.
TEST(ShortcutTextTest, ChordsShowInTheDesktopsStyle) {
    const struct {
        const char* chord;
        Strings keys;
        const char* text;
    } cases[] = {
        {"cmd+shift+k", {"Ctrl", "Shift", "K"}, "Ctrl+Shift+K"},
        {"shift+opt+ctrl+cmd+1", {"Meta", "Ctrl", "Alt", "Shift", "1"}, "Meta+Ctrl+Alt+Shift+1"},
        {"ctrl+opt+return", {"Meta", "Alt", "Return"}, "Meta+Alt+Return"},
        {"j", {"J"}, "J"},
        {"cmd++", {"Ctrl", "+"}, "Ctrl++"},
        {"\xC3\xA9", {"\xC3\xA9"}, "\xC3\xA9"},
        {"f12", {"F12"}, "F12"},
        {"space", {"Space"}, "Space"},
        {"forwarddelete", {"Del"}, "Del"},
        {"delete", {"Backspace"}, "Backspace"},
        {"home", {"Home"}, "Home"},
        {"end", {"End"}, "End"},
        {"pageup", {"PgUp"}, "PgUp"},
        {"pagedown", {"PgDown"}, "PgDown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortcutText::keys(chord(c.chord)), c.keys) << c.chord;
        EXPECT_EQ(ShortcutText::text(chord(c.chord)), c.text) << c.chord;
    }
}

// Groups go left in order until that column weighs at least half the total, rounded down. For 2,
// 2, 10, 1 half of 15 is 7: after two groups the left weighs 4, so the third goes there too and
// makes 14.
TEST(ShortcutTableTest, ColumnsBalanceTheGroupsWeights) {
    const struct {
        std::vector<std::size_t> weights;
        std::size_t left;
    } cases[] = {
        {{}, 0},
        {{5, 4, 3, 2}, 2}, // total 14, half 7
        {{1, 100}, 2},     // the first weighs less than half, so the second goes left too
        {{7, 6}, 1},       // total 13, half 6
        {{2, 2, 10, 1}, 3},
        {{3}, 1},
    };
    for (const auto& c : cases) {
        std::vector<ShortcutGroup> groups;
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            groups.push_back(groupOfWeight("group " + std::to_string(i), c.weights[i]));
        auto columns = ShortcutTable::columns(groups);
        ASSERT_EQ(columns.left.size(), c.left) << ::testing::PrintToString(c.weights);
        // The split may neither reorder nor lose a group, so both columns put together must give
        // the input again.
        std::vector<ShortcutGroup> joined = columns.left;
        joined.insert(joined.end(), columns.right.begin(), columns.right.end());
        EXPECT_EQ(joined, groups);
    }
}

class ShortcutTableListTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    SettingsStore settings = SettingsStore::open(folder.path() / "defaults.json");

    // Lets the id and the command differ, which binding does not. The chord is cmd+g in the global
    // scope for all of them, so two of these in one registry conflict; the title still comes from
    // the id.
    ShortcutBinding runs(std::string id, std::string command, Group group) {
        auto made = binding(std::move(id), {"cmd+g"}, ShortcutScope::global, group);
        made.action = ShortcutAction::Run{CommandID(std::move(command))};
        return made;
    }
};

// The fourth value of a row is false where the window offers none of the commands to run:
// mail.send is enough for mail.toggleRead, while the empty list of view.none has nothing to offer.
// The last value is isDefault. The window's title replaces the binding's own for a plain Run, but
// not for view.bar, which seeds the same mail.get.
TEST_F(ShortcutTableListTest, RowsShowTheBindingsInForceByGroupInTheOrderTheyFirstAppear) {
    std::vector<ShortcutBinding> defaults{
        runs("mail.get", "mail.get", Group::mail),
        runs("general.unknown", "no.such.command", Group::general),
        {"mail.toggleRead",
         "Mark as read or unread",
         Group::mail,
         ShortcutScope::messageOpen,
         ShortcutAction::RunFitting{{CommandID("message.read"), CommandID("mail.send")}},
         {}},
        {"view.bar",
         "Open the command bar",
         Group::view,
         ShortcutScope::global,
         ShortcutAction::Seed{CommandID("mail.get"), {}},
         {chord("cmd+k")}},
        {"view.word", "Type a word", Group::view, ShortcutScope::global, ShortcutAction::SeedWord{"go"}, {}},
        {"view.none",
         "Toggle nothing",
         Group::view,
         ShortcutScope::global,
         ShortcutAction::RunFitting{{}},
         {}},
    };
    settings.set(std::string("cmd+shift+g"), SettingsKey::shortcut("mail.get"));
    settings.set(std::string("cmd+g"), SettingsKey::shortcut("general.unknown")); // the shipped chords
    ShortcutRegistry registry(defaults, {}, settings);

    auto groups = ShortcutTable::groups(registry, window);
    ASSERT_EQ(titles(groups), (Strings{"Mail", "General", "View"}));
    EXPECT_EQ(groups[0].rows,
              (std::vector<ShortcutRow>{{"mail.get", "Get new mail", {chord("cmd+shift+g")}, true, false},
                                        {"mail.toggleRead", "Mark as read or unread", {}, true, true}}));
    // The stored text equals the shipped chords, yet the row does not count as default, because a
    // value is stored.
    EXPECT_EQ(groups[1].rows,
              (std::vector<ShortcutRow>{
                  {"general.unknown", "Title of general.unknown", {chord("cmd+g")}, false, false}}));
    EXPECT_EQ(groups[2].rows,
              (std::vector<ShortcutRow>{{"view.bar", "Open the command bar", {chord("cmd+k")}, true, true},
                                        {"view.word", "Type a word", {}, true, true},
                                        {"view.none", "Toggle nothing", {}, false, true}}));
    EXPECT_TRUE(groups[0].rows[1].isUnbound());
    EXPECT_FALSE(groups[0].rows[0].isFixed());
    EXPECT_EQ(groups[0].weight(), 3u);

    registry.reset("general.unknown");
    EXPECT_TRUE(ShortcutTable::groups(registry, window)[1].rows[0].isDefault);
}

TEST_F(ShortcutTableListTest, TheOverviewEndsWithTheSystemGroup) {
    // Even without bindings or system shortcuts the overview has its last group, just with no
    // rows.
    ShortcutRegistry empty({}, {}, settings);
    auto overview = ShortcutTable::overview(empty, window);
    ASSERT_EQ(titles(overview), Strings{"System"});
    EXPECT_TRUE(overview[0].rows.empty());

    ShortcutRegistry registry({runs("mail.get", "mail.get", Group::mail)},
                              {{"Close Window", chord("cmd+w")}, {"Quit", chord("cmd+q")}}, settings);
    overview = ShortcutTable::overview(registry, window);
    ASSERT_EQ(titles(overview), (Strings{"Mail", "System"}));
    EXPECT_EQ(overview[1].rows,
              (std::vector<ShortcutRow>{{std::nullopt, "Close Window", {chord("cmd+w")}, true, true},
                                        {std::nullopt, "Quit", {chord("cmd+q")}, true, true}}));
    // A system row carries no binding id, so its own id is "system." followed by the title.
    EXPECT_EQ(overview[1].rows[0].id(), "system.Close Window");
    EXPECT_TRUE(overview[1].rows[0].isFixed());
}

// Both bindings ship with cmd+g and the registry takes them as they are, so asking for either id
// finds the other. The window has a title for mail.get but none for mail.send, whose binding is
// named by its own title; a system shortcut goes by its own name.
TEST_F(ShortcutTableListTest, TheOwnerOfAConflictIsNamedAsTheWindowShowsIt) {
    ShortcutRegistry registry(
        {runs("mail.get", "mail.get", Group::mail), runs("other", "mail.send", Group::mail)},
        {{"Close Window", chord("cmd+w")}}, settings);
    EXPECT_EQ(ShortcutTable::owner(*registry.conflict("other", chord("cmd+g")), window), "Get new mail");
    EXPECT_EQ(ShortcutTable::owner(*registry.conflict("mail.get", chord("cmd+g")), window), "Title of other");
    EXPECT_EQ(ShortcutTable::owner(*registry.conflict("other", chord("cmd+w")), window), "Close Window");
}
