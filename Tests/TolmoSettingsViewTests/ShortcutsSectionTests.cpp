/*
 * Exercises the Shortcuts page against a real registry, capture and confirmation queue, using the
 * small set of bindings from the base fixture. A test clicks a row's buttons or changes the
 * registry, offers key presses to the capture as if typed, and reads the rows again. An edit goes
 * from the page through the section model to the registry and comes back as changed rows, so row()
 * processes events before each lookup. Refusals, waiting and reset buttons are checked as parts of
 * a row that exist only while they apply.
 */
#include "SettingsViewTesting.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/QtMainQueue.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoSettings/Views/ChordChip.h"
#include "TolmoSettings/Views/ShortcutSettingsRow.h"
#include "TolmoSettings/Views/ShortcutsSection.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace tolmo {
namespace {

using namespace tolmo::testing;

// The page is a member here, so it is built after the base's section model and destroyed before
// it.
class ShortcutsSectionTest : public SettingsViewTest {
protected:
    ShortcutsSection page{shortcuts};

    // Runs pending events and then looks the row up anew, so the caller sees the state after the
    // last edit. Tests ask again after an edit instead of relying on an earlier reference.
    const ShortcutSettingsRow& row(const std::string& id) {
        settle();
        auto* found = page.row(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Gives the keys in their stored spelling, such as pagedown, which differs from the PgDown
    // shown in tool tips.
    QStringList chips(const std::string& id) {
        QStringList shown;
        for (auto* chip : row(id).chips())
            shown << QString::fromStdString(chip->chord().storedText());
        return shown;
    }
};

TEST_F(ShortcutsSectionTest, ListsTheBindingsByGroupWithTheirKeys) {
    EXPECT_EQ(page.cardTitles(), (std::vector<std::string>{"General", "Mail", "Navigation"}));
    EXPECT_EQ(chips("mail.next"), (QStringList{"j", "pagedown"}));
    // The title comes from the fixture's title function, which knows a name for this one command
    // and returns nothing for the others.
    EXPECT_EQ(row("commandBar.open").row().title, "Open the command bar");
    EXPECT_EQ(row("mail.next").chips()[1]->removeButton().toolTip(), PlainText::toolTip("Remove PgDown"));
    // With no binding changed by the user there is nothing to reset, so Reset all is disabled and
    // no row has a reset button. Every row still offers adding a key, including the unavailable
    // one checked below.
    EXPECT_FALSE(page.resetAll().isEnabled());
    for (const auto* shown : page.rows()) {
        EXPECT_EQ(shown->resetButton(), nullptr);
        EXPECT_NE(shown->addButton(), nullptr);
    }

    // A command the window does not have yet is dimmed and says so, and can still be edited.
    const auto& find = row("mail.find");
    // The fixture reports every command but mail.find as available, so this row alone carries the
    // note and the opacity effect. The archive row below is the counterexample.
    ASSERT_NE(find.notAvailable(), nullptr);
    EXPECT_EQ(find.notAvailable()->text(), "Not available yet");
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(find.graphicsEffect());
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.42);
    EXPECT_EQ(row("mail.archive").notAvailable(), nullptr);
    EXPECT_EQ(row("mail.archive").graphicsEffect(), nullptr);
}

TEST_F(ShortcutsSectionTest, EditsShowAtOnceWithTheirResetButtons) {
    row("mail.archive").addButton()->click();
    // While a row waits, the stop button takes the place of the add button and the chips are
    // hidden. The reference can serve all these checks because nothing is edited before the offer
    // below.
    const auto& waiting = row("mail.archive");
    EXPECT_TRUE(waiting.isWaiting());
    ASSERT_NE(waiting.stopButton(), nullptr);
    EXPECT_EQ(waiting.stopButton()->text(), "Press a key…");
    EXPECT_EQ(waiting.stopButton()->palette().color(QPalette::ButtonText),
              ViewTokens::colour(DesignTokens::Palette::accent, Appearance::light));
    EXPECT_EQ(waiting.addButton(), nullptr);
    EXPECT_TRUE(waiting.chips().empty());

    capture.offer(press("e")); // a key the binding has already: stored as the user's own
    EXPECT_FALSE(row("mail.archive").isWaiting());
    // Offering e again leaves the same key as before, yet the row can now be reset. What counts is
    // that a user's choice is stored, not that it differs from the default.
    EXPECT_NE(row("mail.archive").resetButton(), nullptr);
    EXPECT_TRUE(page.resetAll().isEnabled());

    // The same index is used twice on purpose. Removing j moves pagedown from place 1 to place 0,
    // and row() settles in between, so the second click removes the remaining key.
    row("mail.next").chips()[0]->removeButton().click();
    row("mail.next").chips()[0]->removeButton().click();
    ASSERT_NE(row("mail.next").notAssigned(), nullptr);
    EXPECT_EQ(row("mail.next").notAssigned()->text(), "Not assigned");
    // Reset brings back both default keys in their order, and its button disappears with the
    // stored choice.
    row("mail.next").resetButton()->click();
    EXPECT_EQ(chips("mail.next"), (QStringList{"j", "pagedown"}));
    EXPECT_EQ(row("mail.next").resetButton(), nullptr);
}

TEST_F(ShortcutsSectionTest, ARefusalShowsUnderItsRowOnlyAndOutlivesLeavingThePage) {
    page.show();
    row("settings.open").addButton()->click();
    // The chord already belongs to commandBar.open, so it is refused and the message names that
    // command by its title. The command modifier is written as Ctrl.
    capture.offer(press("k", command));
    ASSERT_NE(row("settings.open").refusal(), nullptr);
    EXPECT_EQ(row("settings.open").refusal()->text(),
              "\"Ctrl+K\" is already used by \"Open the command bar\".");
    for (const auto* shown : page.rows())
        if (shown->row().id() != "settings.open")
            EXPECT_EQ(shown->refusal(), nullptr);

    row("mail.archive").addButton()->click();
    // The refusal belongs to the last attempt and not to a row: a wait started on the archive row
    // removes the message under settings.open.
    EXPECT_EQ(row("settings.open").refusal(), nullptr) << "starting to wait clears it";
    // This chord is in no binding. It comes from the registry's separate list of taken chords,
    // whose label Quit tolmo appears in the message.
    capture.offer(press("q", command));
    ASSERT_NE(row("mail.archive").refusal(), nullptr);

    page.hide();
    page.show();
    ASSERT_NE(row("mail.archive").refusal(), nullptr) << "a refusal stays when the page is left";
    EXPECT_EQ(row("mail.archive").refusal()->text(), "\"Ctrl+Q\" is already used by \"Quit tolmo\".");

    row("mail.next").addButton()->click();
    // Hiding the page has two different effects: a refusal survived it above, but a running wait
    // must stop, or the capture would keep taking keys for a page out of sight.
    page.hide(); // leaving the page ends the wait
    EXPECT_EQ(shortcuts.waitingID(), std::nullopt);
    EXPECT_FALSE(capture.isCapturing());
    page.show();
    EXPECT_FALSE(row("mail.next").isWaiting());
}

TEST_F(ShortcutsSectionTest, ResetAllAsksFirst) {
    // The main queue is bound for this test alone and unbound in its last line, since the binding
    // is static and would carry over into later tests.
    auto queue = std::make_shared<QtMainQueue>();
    MainQueue::bind(queue);
    // The key is removed in the registry directly and not through the page, so the enabled button
    // also shows that the page follows changes made elsewhere.
    registry.removeChord(chord("e"), "mail.archive");
    settle();
    ASSERT_TRUE(page.resetAll().isEnabled());
    page.resetAll().click();
    settle();
    // The click only asks the question. The reset happens after the answer, which has to name the
    // id of the question being shown.
    ASSERT_TRUE(confirmations.question());
    EXPECT_EQ(confirmations.question()->request.title, "Reset all shortcuts?");
    confirmations.answer(confirmations.question()->id, ConfirmationAnswer::yes, false);
    settle();
    EXPECT_EQ(chips("mail.archive"), QStringList{"e"});
    EXPECT_FALSE(page.resetAll().isEnabled());
    MainQueue::bind(nullptr);
}

} // namespace
} // namespace tolmo
