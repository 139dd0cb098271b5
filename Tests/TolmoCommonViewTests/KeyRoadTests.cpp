// The key road from a real key event to a window's target: the filter, the anchor lookup and the menus'
// chords, with the matcher and actions of the keyboard layer doing what the shell's key monitor does.

#include "TolmoCommon/Keyboard/ShortcutMatcher.h"
#include "TolmoCommon/Views/KeyEventFilter.h"
#include "TolmoCommon/Views/MenuItems.h"
#include "TolmoCommon/Views/ShortcutTargetAnchor.h"
#include "TolmoKeyboardTests/FakeShortcutTarget.h"
#include "TolmoKeyboardTests/ShortcutBindingsTesting.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace tolmo {
namespace {

using namespace tolmo::testing;

// What the shell's key monitor does with a delivery: the bindings the press selects in the target's
// scopes, judged or performed in order until one acts.
class KeyMonitor {
public:
    // The filter's callback captures this and reads bindings_ through handle. Because bindings_ is
    // declared before filter_, the list exists before the filter does and is destroyed after it.
    explicit KeyMonitor(std::vector<ShortcutBinding> bindings)
        : bindings_(std::move(bindings)),
          filter_([this](const KeyEventFilter::Delivery& delivery) { return handle(delivery); }) {}

    // Of the presses that are not a modifier alone (a click with Ctrl presses Ctrl first).
    std::vector<KeyEventFilter::Phase> phases;
    // Grows in step with phases, so its back() tells about the latest recorded delivery.
    std::vector<bool> textFocus;

private:
    // True means that a binding acted and the press is taken, false lets it go on to the widget.
    // The recording comes before the check of the target, so deliveries to a window without a live
    // target are counted too.
    bool handle(const KeyEventFilter::Delivery& delivery) {
        if (delivery.press.reading().kind != KeyPress::Reading::Kind::modifierAlone) {
            phases.push_back(delivery.phase);
            textFocus.push_back(delivery.textFocused);
        }
        if (!delivery.target)
            return false;
        auto& target = *delivery.target;
        // The matcher gets the text focus as well as the scopes, so the same press can select a
        // binding on a button and none in a field.
        for (const auto& binding : ShortcutMatcher::bindings(delivery.press, bindings_,
                                                             target.shortcutScopes(), delivery.textFocused)) {
            // Judging only asks for the availability and runs nothing. A chord is therefore
            // handled twice, but its command is added to the target's ran list once, in the
            // perform phase.
            auto outcome = delivery.phase == KeyEventFilter::Phase::judge
                               ? binding.action.availability(target)
                               : binding.action.perform(target);
            // A binding that does not act passes the press to the next one, and the first that
            // acts ends the search.
            if (outcome.acted())
                return true;
        }
        return false;
    }

    std::vector<ShortcutBinding> bindings_;
    KeyEventFilter filter_;
};

// Each command is both declared and runnable, and an empty list gives a target on which nothing
// acts. The caller has to keep the pointer, because an anchor does not keep its target alive.
std::shared_ptr<FakeShortcutTarget> targetRunning(std::initializer_list<const char*> commands) {
    auto target = std::make_shared<FakeShortcutTarget>();
    for (const char* command : commands) {
        target->declared.insert(command);
        target->runnable.insert(command);
    }
    return target;
}

// A top-level window with a button and a text field, and an anchor for its target.
struct Window {
    explicit Window(std::shared_ptr<ShortcutTarget> target) : target(std::move(target)) {
        auto* layout = new QVBoxLayout(&widget);
        button = new QPushButton(QStringLiteral("Button"));
        field = new QLineEdit;
        layout->addWidget(button);
        layout->addWidget(field);
        // The bare name is the constructor's parameter, already moved from, so the anchor has to
        // be given the member.
        new ShortcutTargetAnchor(this->target, &widget);
        widget.show();
    }

    // The window must be active before the child takes the focus, or focusWidget() would not name
    // it. A failed ASSERT leaves only this helper, and the calling test goes on.
    void focus(QWidget* child) {
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
        child->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), child);
    }

    std::shared_ptr<ShortcutTarget> target;
    QWidget widget;
    // The layout makes the button and the field children of widget, which deletes them with
    // itself.
    QPushButton* button;
    QLineEdit* field;
};

TEST(KeyRoad, AChordReachesTheTargetOfTheFocusedWindowOnly) {
    // The stored "cmd" is Ctrl to Qt, so "cmd+shift+k" is the Ctrl+Shift+K clicked below.
    KeyMonitor monitor({binding("test.archive", {"cmd+shift+k"})});
    auto first = targetRunning({"test.archive"});
    auto second = targetRunning({"test.archive"});
    Window one(first), two(second);

    one.focus(one.button);
    QTest::keyClick(one.button, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(first->ran, std::vector<std::string>{"test.archive"});
    EXPECT_TRUE(second->ran.empty());

    two.focus(two.button);
    QTest::keyClick(two.button, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Still one run, the one from the first window: both targets can run the command, and the
    // focus alone decides which one does.
    EXPECT_EQ(first->ran.size(), 1u);
    EXPECT_EQ(second->ran, std::vector<std::string>{"test.archive"});
}

TEST(KeyRoad, EachPressIsJudgedOnceThenPerformedOnce) {
    KeyMonitor monitor({binding("test.archive", {"cmd+shift+k"})});
    // With no command declared, handle returns false in both phases, so nothing stops the press on
    // its way.
    auto target = targetRunning({});
    Window window(target);
    window.focus(window.button);
    // Nothing acts, so the press goes on from the button to its parents: the monitor still hears it once.
    QTest::keyClick(window.button, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    using Phase = KeyEventFilter::Phase;
    // The click also presses Ctrl and Shift, which handle leaves out of the list, so both entries
    // belong to K.
    EXPECT_EQ(monitor.phases, (std::vector<Phase>{Phase::judge, Phase::perform}));
}

TEST(KeyRoad, InATextFieldPlainKeysTypeAndChordsWithCtrlAct) {
    KeyMonitor monitor({binding("test.next", {"j"}), binding("test.archive", {"cmd+k"})});
    auto target = targetRunning({"test.next", "test.archive"});
    Window window(target);

    window.focus(window.field);
    // "j" is bound and runnable, yet in the field it selects nothing: the letter is typed and ran
    // stays empty.
    QTest::keyClick(window.field, Qt::Key_J);
    EXPECT_EQ(window.field->text(), QStringLiteral("j"));
    EXPECT_TRUE(target->ran.empty());
    QTest::keyClick(window.field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(target->ran, std::vector<std::string>{"test.archive"});
    EXPECT_EQ(window.field->text(), QStringLiteral("j")) << "a press that acted is not typed";
    EXPECT_TRUE(monitor.textFocus.back());

    // The same J outside a text field runs its command, so ran now holds the archive from the
    // field and then the next from the button.
    window.focus(window.button);
    QTest::keyClick(window.button, Qt::Key_J);
    EXPECT_EQ(target->ran, (std::vector<std::string>{"test.archive", "test.next"}));
    EXPECT_FALSE(monitor.textFocus.back());
}

TEST(KeyRoad, ABindingThatActsTakesTheKeyFromQtsOwnShortcuts) {
    auto target = targetRunning({"test.archive"});
    Window window(target);
    // The action has the same keys as the binding and lives in the same window, so both claim the
    // press.
    auto* qtShortcut = new QAction(&window.widget);
    qtShortcut->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    window.widget.addAction(qtShortcut);
    QSignalSpy fired(qtShortcut, &QAction::triggered);
    window.focus(window.button);
    {
        // The monitor lives only in this block, so its filter is gone before the second click.
        KeyMonitor monitor({binding("test.archive", {"cmd+shift+k"})});
        QTest::keyClick(window.button, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(target->ran.size(), 1u);
        EXPECT_EQ(fired.count(), 0);
    }
    // Without the road the same press is the QAction's: the key above was kept from it, not lost.
    QTest::keyClick(window.button, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // The count covers both clicks: none from the first, one from the second.
    EXPECT_EQ(fired.count(), 1);
}

TEST(KeyRoad, AWindowWithoutALiveTargetLeavesThePressToTheWindow) {
    KeyMonitor monitor({binding("test.archive", {"cmd+k"})});
    auto target = targetRunning({"test.archive"});
    Window window(target);
    // The window and the test each hold the target, and either pointer left over would keep it
    // alive for the anchor.
    window.target.reset();
    target.reset(); // the composer closed: its model went, the anchor holds it weakly
    window.focus(window.field);
    QTest::keyClick(window.field, Qt::Key_K, Qt::ControlModifier);
    // The press is still delivered for judging and performing. Both deliveries come without a
    // target, so handle returns false each time.
    EXPECT_EQ(monitor.phases.size(), 2u);
    EXPECT_EQ(ShortcutTargetAnchor::target(&window.widget), nullptr);
}

TEST(ShortcutTargetAnchor, TheLiveAnchorNearestTheWindowWins) {
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* deeper = new QWidget(inner);
    auto deep = std::make_shared<FakeShortcutTarget>();
    auto near = std::make_shared<FakeShortcutTarget>();
    auto gone = std::make_shared<FakeShortcutTarget>();
    // This anchor is made first but sits two levels below the window, so the two on inner, one
    // level below, go before it.
    new ShortcutTargetAnchor(deep, deeper);
    auto* nearAnchor = new ShortcutTargetAnchor(gone, inner);
    new ShortcutTargetAnchor(near, inner);
    // Both anchors on inner are equally near, and the one made first wins.
    EXPECT_EQ(ShortcutTargetAnchor::target(&window), gone);
    gone.reset();
    // The first anchor is still there, but its target is dead, so the lookup passes over it to the
    // next live one.
    EXPECT_EQ(ShortcutTargetAnchor::target(&window), near);
    // A new target brings the first anchor back to life, and it goes before its sibling again.
    nearAnchor->setTarget(deep);
    EXPECT_EQ(ShortcutTargetAnchor::target(&window), deep);

    // A dialog of the window is a window of its own, with its own target.
    QWidget bare;
    auto* dialog = new QWidget(&bare, Qt::Dialog);
    new ShortcutTargetAnchor(near, dialog);
    // The dialog is a child of bare in the object tree, yet the lookup from bare does not enter
    // it.
    EXPECT_EQ(ShortcutTargetAnchor::target(&bare), nullptr);
    EXPECT_EQ(ShortcutTargetAnchor::target(dialog), near);
    EXPECT_EQ(ShortcutTargetAnchor::target(nullptr), nullptr);
}

TEST(MenuItems, AnItemShowsItsChordAndFiresNothingByItself) {
    auto target = targetRunning({});
    Window holder(target);
    QMainWindow window;
    auto* menu = window.menuBar()->addMenu(QStringLiteral("Message"));
    auto* item = MenuItems::add(*menu, QStringLiteral("Archive"), chord("cmd+shift+k"));
    QSignalSpy fired(item, &QAction::triggered);
    // Qt menus draw what follows the tab in the shortcut column, so the chord is shown as text
    // only.
    EXPECT_EQ(item->text(), QStringLiteral("Archive\tCtrl+Shift+K"));
    // With a shortcut set, Qt would trigger the item on the press itself. Left empty, the item
    // shows the chord and the click below fires nothing.
    EXPECT_TRUE(item->shortcut().isEmpty());
    EXPECT_TRUE(item->shortcuts().isEmpty());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fired.count(), 0);

    EXPECT_EQ(MenuItems::text(QStringLiteral("Next"), std::nullopt), QStringLiteral("Next"));
    // The text is built anew from the name and the new chord, so the old "Ctrl+Shift+K" does not
    // stay in it.
    MenuItems::setChord(*item, QStringLiteral("Archive"), chord("e"));
    EXPECT_EQ(item->text(), QStringLiteral("Archive\tE"));
}

TEST(MenuItems, AnAmpersandInANameIsAnAmpersandNotAMnemonic) {
    QMenu menu;
    auto* item = MenuItems::add(menu, QStringLiteral("R&D & Sales"), std::nullopt);
    // Qt reads a single ampersand in an item's text as the mark of a mnemonic and a doubled one as
    // the character, so each of the two is doubled.
    EXPECT_EQ(item->text(), QStringLiteral("R&&D && Sales"));
    EXPECT_EQ(item->iconText(), QStringLiteral("R&D & Sales"));
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
}

} // namespace
} // namespace tolmo
