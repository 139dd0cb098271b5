/*
 * Clicks and resizes a main window and checks what its toolbar shows and which commands it runs.
 * Each test first calls showAt to give the layout a width, then acts on the toolbar and reads the
 * outcome from commands, shell or the fixture's run counts. State also flows the other way:
 * opening settings or a sync notification changes the toolbar without a click on it.
 */
#include "MainWindowFixture.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/SearchPill.h"
#include "TolmoShell/Views/ShellToolbarView.h"
#include "TolmoShell/Views/ToolbarButton.h"
#include "TolmoShell/Views/ViewSwitch.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Kind = ShellToolbarItem::Kind;

class ShellToolbarViewTest : public ::testing::Test, public MainWindowFixture {
protected:
    ShellToolbarView& toolbar() const { return window->toolbar(); }
    SearchPill& pill() const { return toolbar().search().pill(); }
};

TEST_F(ShellToolbarViewTest, EachSurfaceAndWidthShowsItsItemsInOrder) {
    struct Case {
        const char* name;
        ViewKind view;
        // Settings open over the view and not in its place: tasks alone shows no sidebar toggle,
        // tasks with settings over it does.
        bool settings;
        int width;
        std::vector<Kind> kinds;
    } cases[] = {
        {"mail, wide",
         ViewKind::mail,
         false,
         1400,
         {Kind::sidebarToggle, Kind::search, Kind::viewSwitch, Kind::newMessage, Kind::getMail, Kind::panel,
          Kind::theme, Kind::help}},
        {"tasks: no sidebar",
         ViewKind::tasks,
         false,
         1400,
         {Kind::search, Kind::viewSwitch, Kind::newMessage, Kind::getMail, Kind::panel, Kind::theme,
          Kind::help}},
        {"settings over tasks",
         ViewKind::tasks,
         true,
         1400,
         {Kind::sidebarToggle, Kind::search, Kind::viewSwitch, Kind::newMessage, Kind::getMail, Kind::panel,
          Kind::theme, Kind::help}},
        {"too narrow for the switch",
         ViewKind::mail,
         false,
         1000,
         {Kind::sidebarToggle, Kind::search, Kind::newMessage, Kind::getMail, Kind::panel, Kind::theme,
          Kind::help}},
    };
    showAt(1400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commands->show(c.view);
        if (c.settings)
            shell.openSettings();
        resize(c.width);
        EXPECT_EQ(toolbar().shownKinds(), c.kinds);
        // Without this the "settings over tasks" case would leave the settings open for the mail
        // case that follows.
        shell.closeSettings();
    }
}

TEST_F(ShellToolbarViewTest, ThePillStaysCentredOnTheWindowAsWideAsTheFitAllows) {
    for (int width : {2000, 1400, 1100, 900}) {
        SCOPED_TRACE(width);
        showAt(width);
        // The pill lies inside the toolbar, so its position is mapped to the window before the
        // centres are compared.
        const QRect onWindow(pill().mapTo(window.get(), QPoint()), pill().size());
        // QRect::center works in whole pixels, with the right edge at left + width - 1: a 400
        // pixel pill at x 500 in a 1400 pixel window gives (500 + 899) / 2 = 699 against 700.0.
        // The margin takes up this rounding.
        EXPECT_NEAR(onWindow.center().x(), window->width() / 2.0, 1.5);
        EXPECT_EQ(pill().width(), int(toolbar().fit().pillWidth));
    }
}

TEST_F(ShellToolbarViewTest, ThePillOpensTheCommandBarAfresh) {
    showAt(1400);
    commands->bar().setBuffer("arch");
    QTest::mouseClick(&pill(), Qt::LeftButton);
    EXPECT_TRUE(commands->isBarOpen());
    EXPECT_EQ(commands->bar().buffer(), "");
    // The second click finds the bar already open: it has to clear the buffer again and must not
    // close the bar.
    commands->bar().setBuffer("arch");
    QTest::mouseClick(&pill(), Qt::LeftButton);
    EXPECT_TRUE(commands->isBarOpen());
    EXPECT_EQ(commands->bar().buffer(), "");
    EXPECT_EQ(pill().chord().toStdString(), "Ctrl+K");
}

TEST_F(ShellToolbarViewTest, TheViewSwitchLeavesSettingsAndShowsItsView) {
    showAt(1400);
    auto& views = toolbar().viewSwitch();
    QTest::mouseClick(&views.segment(ViewKind::calendar), Qt::LeftButton);
    EXPECT_EQ(commands->view(), ViewKind::calendar);
    EXPECT_TRUE(views.segment(ViewKind::calendar).chosen());
    EXPECT_FALSE(views.segment(ViewKind::mail).chosen());

    shell.openSettings();
    EXPECT_TRUE(views.segment(ViewKind::calendar).chosen()); // the view under settings
    // This segment is already the chosen one, so the click changes no view, but it must still
    // close the settings.
    QTest::mouseClick(&views.segment(ViewKind::calendar), Qt::LeftButton);
    EXPECT_FALSE(shell.settingsShown());
    EXPECT_EQ(commands->view(), ViewKind::calendar);
    EXPECT_EQ(runs("scoped inbox"), 0);
}

TEST_F(ShellToolbarViewTest, TheSidebarToggleFollowsTheSidebarAndRunsItsCommand) {
    showAt(1400);
    auto* toggle = toolbar().button(Kind::sidebarToggle);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName().toStdString(), "Hide Sidebar");
    EXPECT_TRUE(toggle->autoRaise()); // flat while the sidebar shows
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(shell.sidebarOpen());
    // The pointer from before the click is used again, so the toolbar has to update this button in
    // place and not build another.
    EXPECT_EQ(toggle->accessibleName().toStdString(), "Show Sidebar");
    EXPECT_FALSE(toggle->autoRaise());
    EXPECT_TRUE(toggle->toolTip().contains("Show the sidebar"));
}

TEST_F(ShellToolbarViewTest, GetMailTurnsWhileAnAccountSyncsAndThePanelButtonNeverWorks) {
    showAt(1400);
    auto* getMail = toolbar().button(Kind::getMail);
    EXPECT_FALSE(getMail->turning());
    syncing = true;
    // The flag is set before the notification, since the button is expected to take up the state
    // when notified.
    syncChanges.notify();
    EXPECT_TRUE(getMail->turning());
    syncing = false;
    syncChanges.notify();
    EXPECT_FALSE(getMail->turning());
    EXPECT_FALSE(toolbar().button(Kind::panel)->isEnabled());
    QTest::mouseClick(getMail, Qt::LeftButton);
    EXPECT_EQ(runs("mail.get"), 1);
}

} // namespace
