/*
 * Drives the whole main window over sample mail and checks its layout, its sidebar in docked and
 * floating form, and what it remembers. A test usually shows the window at a chosen width, then
 * changes it through shell state, commands or real clicks, and reads the result back from the
 * widgets and the state. Width is the main input: it decides whether an open sidebar is docked
 * beside the columns or floats over them. Layout and click effects may need pending events to run,
 * so many steps process them before checking.
 */
#include "MainWindowFixture.h"
#include "TolmoCommandBar/Views/CommandBarField.h"
#include "TolmoCommandBar/Views/CommandBarView.h"
#include "TolmoMail/Views/MailSidebarView.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoSettings/Views/OutlineButton.h"
#include "TolmoSettings/Views/SettingsSidebar.h"
#include "TolmoSettings/Views/SettingsView.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/FloatingDismissal.h"
#include "TolmoShell/Views/FloatingSidebarPanel.h"
#include "TolmoShell/Views/ShellColumnCard.h"
#include "TolmoShell/Views/ShellRootView.h"
#include "TolmoShell/Views/ShellSidebarList.h"
#include "TolmoShell/Views/ShellSplitView.h"
#include "TolmoShell/Views/ShellToolbarView.h"
#include "TolmoShell/Views/ToastView.h"

#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// GoogleTest builds a new object for each test, so the window, its models and its scratch settings
// are not shared between tests.
class MainWindowTest : public ::testing::Test, public MainWindowFixture {
protected:
    ShellRootView& root() const { return window->root(); }
    ShellSplitView& split() const { return root().split(); }
    // A widget counts as visible only when its window is shown too, so this is false before
    // showAt.
    bool dockedSidebarShows() const { return split().sidebar() && split().sidebar()->isVisible(); }
    // Needs the mail surface to be on show, since the list is looked up inside its message column.
    MessageListView& messageList() const {
        return *split().column(ShellContent::messageList)->findChild<MessageListView*>();
    }
    // A press and release at a point of `widget`, as the user clicks.
    static void click(QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at); }
};

TEST_F(MainWindowTest, AFirstRunOpensAt1400By900AndNeverSmallerThan900By560) {
    // Checked before showing, so the size comes from building the window and not from a layout
    // pass.
    EXPECT_EQ(window->size(), QSize(1400, 900));
    EXPECT_EQ(window->minimumSize(), QSize(900, 560));
    window->show();
    window->resize(600, 300);
    EXPECT_GE(window->width(), 900);
    EXPECT_GE(window->height(), 560);
}

TEST_F(MainWindowTest, ALaterRunOpensWhereTheLastOneWasUnlessTheFrameIsNotRemembered) {
    showAt(1100, 700);
    window->move(40, 30);
    window->close();
    // The new window reads the same scratch settings, which is how a later launch is imitated
    // within one test.
    make();
    EXPECT_EQ(window->size(), QSize(1100, 700));

    // The saved 1100 by 700 is still in the settings, yet this window must fall back to the size
    // of a first run.
    make(false);
    EXPECT_EQ(window->size(), QSize(1400, 900));
}

TEST_F(MainWindowTest, ClosingOnlyHidesTheWindowWithItsStateIntact) {
    showAt(1400);
    commands->show(ViewKind::calendar);
    MainWindow* before = window.get();
    // Either result of close() is accepted as long as the window ends up hidden.
    EXPECT_TRUE(window->close() == false || window->isHidden());
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(closes, 1);
    window->show();
    EXPECT_EQ(window.get(), before);
    EXPECT_EQ(commands->view(), ViewKind::calendar);
    // The first of the two showings is the one in showAt.
    EXPECT_EQ(showings, 2); // each showing starts the libraries, which start once
}

// The docking limit is tested on both sides: at 1179 pixels an open sidebar is docked, at 1178 it
// floats. The overlay setting makes it float at any width, and a closed sidebar appears in neither
// form.
TEST_F(MainWindowTest, EachWidthGivesItsRungOfTheLayout) {
    struct Case {
        const char* name;
        int width;
        bool sidebarOpen;
        bool alwaysOverlay;
        bool docked;
        bool floating;
    } cases[] = {
        {"wide, docked", 1400, true, false, true, false},
        {"the docking width", 1179, true, false, true, false},
        {"a pixel short of it", 1178, true, false, false, true},
        {"narrow", 950, true, false, false, true},
        {"wide, always overlaid", 1400, true, true, false, true},
        {"wide, sidebar closed", 1400, false, false, false, false},
        {"narrow, sidebar closed", 950, false, false, false, false},
    };
    showAt(1400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shell state carries over from one case to the next, so each case sets both flags again.
        shell.setSidebarOpen(c.sidebarOpen);
        shell.setAlwaysOverlay(c.alwaysOverlay);
        resize(c.width);
        EXPECT_EQ(shell.windowWidth(), double(c.width));
        EXPECT_EQ(dockedSidebarShows(), c.docked);
        EXPECT_EQ(root().floatingPanel() != nullptr, c.floating);
        // The state must agree with the widgets: it names a sidebar exactly when one is docked or
        // floating.
        ASSERT_TRUE(shell.shownSidebar().has_value() == (c.docked || c.floating));
        // The list and the reading pane stay, whatever the width.
        EXPECT_TRUE(split().column(ShellContent::messageList)->isVisible());
        EXPECT_TRUE(split().column(ShellContent::readingPane)->isVisible());
    }
}

TEST_F(MainWindowTest, TheContentListStartsAt500AndItsDividerIsGrabbedOver11Pixels) {
    showAt(1400);
    QWidget* list = split().list();
    EXPECT_EQ(list->width(), ShellSplitView::listStart);
    QWidget* grip = split().listGrip();
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->width(), ShellSplitView::grabWidth);
    EXPECT_EQ(split().splitter()->handleWidth(), 1);
    // A drag that starts ten pixels right of the divider still moves it.
    const QPoint start(grip->width() - 1, grip->height() / 2);
    // The grip is 11 pixels wide and starts at the divider, so the press at its last column, x 10,
    // is ten pixels off the one-pixel line. Moving 60 to the left takes the list from 500 to 440.
    QTest::mousePress(grip, Qt::LeftButton, {}, start);
    QTest::mouseMove(grip, start + QPoint(-60, 0));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, start + QPoint(-60, 0));
    EXPECT_EQ(list->width(), ShellSplitView::listStart - 60);
    // QRect's right() is the last column inside the list, so one more is where the divider lies
    // and the grip must follow it.
    EXPECT_EQ(grip->x(), list->geometry().right() + 1);
}

TEST_F(MainWindowTest, EachSurfaceKeepsItsColumnsAcrossASwitch) {
    showAt(1400);
    QSplitter* mail = split().splitter();
    commands->show(ViewKind::tasks);
    EXPECT_NE(split().splitter(), mail);
    EXPECT_FALSE(shell.shownSidebar().has_value()); // the tasks surface has no sidebar
    EXPECT_EQ(split().sidebar(), nullptr);
    commands->show(ViewKind::mail);
    // The same splitter object returns, not a rebuilt one, which is what keeps the columns as they
    // were left.
    EXPECT_EQ(split().splitter(), mail);
    EXPECT_TRUE(dockedSidebarShows());
}

TEST_F(MainWindowTest, TheCardsLieFlatWhereTheyMeetTheWindowsEdges) {
    showAt(1400);
    // The casts rely on column() returning the card itself and not the view inside it.
    auto* list = static_cast<ShellColumnCard*>(split().column(ShellContent::messageList));
    auto* pane = static_cast<ShellColumnCard*>(split().column(ShellContent::readingPane));
    EXPECT_TRUE(list->flatLeading());
    EXPECT_FALSE(list->flatTrailing());
    EXPECT_FALSE(pane->flatLeading());
    EXPECT_TRUE(pane->flatTrailing());
}

// Under the panel at the narrow rung lies the message list; a row at y lies beside the panel at x 400.
TEST_F(MainWindowTest, AClickBesideTheFloatingSidebarDismissesItAndStillSelectsTheRow) {
    // 1000 pixels is below the docking width, so the open sidebar floats.
    showAt(1000);
    ASSERT_NE(root().floatingPanel(), nullptr);
    auto& list = messageList().list();
    const QRect row = list.visualRect(list.model()->index(2, 0));
    // The panel covers x 8 to 267, so this point is at 307, clear of the panel and level with the
    // third row.
    const QPoint beside(root().floatingPanel()->geometry().right() + 40, row.center().y());
    // The point was worked out in the root view's coordinates, while the click needs those of the
    // list's viewport.
    const QPoint inList = list.viewport()->mapFrom(&root(), beside);
    ASSERT_TRUE(list.viewport()->rect().contains(inList));
    click(list.viewport(), inList);
    QApplication::processEvents();
    EXPECT_TRUE(shell.floatingSidebarDismissed());
    EXPECT_EQ(root().floatingPanel(), nullptr);
    // One click must do both jobs: the dismissal may not swallow it. The comparison relies on row
    // 2 of the list being message 2 of the source.
    EXPECT_EQ(mail.list.selectedMessageID(), mail.list.messages()[2].placement.id);
}

TEST_F(MainWindowTest, ClicksInsideThePanelOrOnTheToolbarLeaveItUp) {
    showAt(1000);
    auto* panel = root().floatingPanel();
    ASSERT_NE(panel, nullptr);
    auto& tree = static_cast<MailSidebarView*>(panel->list().view())->tree();
    click(tree.viewport(), QPoint(40, 12));
    click(&window->toolbar(), QPoint(window->toolbar().width() / 2, 4));
    QApplication::processEvents();
    EXPECT_FALSE(shell.floatingSidebarDismissed());
    // The same panel object shows that it stayed up, and was not dismissed and built again.
    EXPECT_EQ(root().floatingPanel(), panel);
}

TEST_F(MainWindowTest, ADismissedSidebarComesBackWhenShownOrWhenTheWindowWidensEnoughToDockIt) {
    showAt(1000);
    // Twenty pixels in from the list's right edge is well away from the panel on the left.
    click(messageList().list().viewport(), QPoint(messageList().width() - 20, 30));
    QApplication::processEvents();
    ASSERT_TRUE(shell.floatingSidebarDismissed());
    shell.showSidebar();
    EXPECT_NE(root().floatingPanel(), nullptr);

    click(messageList().list().viewport(), QPoint(messageList().width() - 20, 30));
    QApplication::processEvents();
    ASSERT_EQ(root().floatingPanel(), nullptr);
    // Docking clears the dismissal. That is why the panel floats again at 1000 below, although it
    // was dismissed at that width earlier.
    resize(1300);
    EXPECT_FALSE(shell.floatingSidebarDismissed());
    EXPECT_TRUE(dockedSidebarShows());
    resize(1000);
    EXPECT_NE(root().floatingPanel(), nullptr);
}

TEST_F(MainWindowTest, TheFloatingPanelHangsInsideTheContentWithAnInsetThatIsNeverNegative) {
    showAt(1000, 700);
    auto* panel = root().floatingPanel();
    ASSERT_NE(panel, nullptr);
    // The panel keeps 8 pixels from the content's edges, so its height is the content's less 16.
    EXPECT_EQ(panel->geometry(), QRect(8, 8, 260, root().height() - 16));
    // The toolbar sits above the content: no band to clear, and no negative inset for lack of one.
    EXPECT_EQ(panel->topInset(), 0);
    EXPECT_GE(panel->list().geometry().top(), 0);
    const ShellColumnFactory factory({mail.list, mail.sidebar, mail.chip, expansion, {}, mail.reader}, {},
                                     *commands);
    // Built by hand with a band of 30 to check the other case. The panel already hangs 8 pixels
    // down, so 22 remain to be cleared; with no band the same sum would give -8, and the inset
    // stays at 0.
    FloatingSidebarPanel banded(ShellSidebarContent::folders, shell, factory, root().dismissal(), 30,
                                nullptr);
    EXPECT_EQ(banded.topInset(), 22);
}

TEST_F(MainWindowTest, TheCommandBarOpensFourteenPixelsDownWithTheKeyboardAndGivesItBack) {
    showAt(1400);
    // The list gets the keyboard first, so there is a known place for it to return to when the bar
    // closes.
    messageList().list().setFocus();
    commands->openBar(std::nullopt);
    auto& bar = root().commandBar();
    ASSERT_TRUE(bar.isVisible());
    // The widget's geometry includes the margin for its shadow, so that margin is added to find
    // where the visible bar starts.
    EXPECT_EQ(bar.y() + CommandBarView::shadowMargin, ShellRootView::barTopInset);
    // One pixel of tolerance, since the middle of a whole-pixel rectangle is rounded.
    EXPECT_NEAR(bar.geometry().center().x(), root().width() / 2, 1);
    EXPECT_TRUE(bar.field().hasFocus());
    commands->setBarOpen(false);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(messageList().list().hasFocus());
}

TEST_F(MainWindowTest, ToastsShowSixteenPixelsAboveTheBottomOfTheContent) {
    showAt(1400);
    toastQueue->show("Archived.");
    auto& toast = root().toast();
    ASSERT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.geometry().bottom() + 1, root().height() - ToastView::bottomInset);
    // The toast must be placed again when the content changes size under it, not only when it
    // appears.
    resize(1000);
    EXPECT_EQ(toast.geometry().bottom() + 1, root().height() - ToastView::bottomInset);
    EXPECT_NEAR(toast.geometry().center().x(), root().width() / 2, 1);
}

TEST_F(MainWindowTest, TheWindowReportsWhetherItIsActive) {
    showAt(1400);
    EXPECT_TRUE(commands->windowIsKey());
    // A second top-level window takes the activation away, which the commands must then report.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_FALSE(commands->windowIsKey());
}

} // namespace

namespace {

// Forty projects under the work account: more rows than the sidebar has room for.
std::map<std::int64_t, std::vector<FolderSummary>> manyFolders() {
    auto folders = sampleFolders();
    for (int at = 0; at < 40; ++at)
        folders[1].push_back(
            folder({100 + at, "Project " + std::to_string(at), "/", std::nullopt, 0, 5, true, 1}));
    return folders;
}

// Works only while the mail sidebar is docked: sidebar() is null without one, and other surfaces
// put a different view there.
QTreeView& dockedTree(ShellSplitView& split) {
    return static_cast<MailSidebarView*>(split.sidebar()->view())->tree();
}

TEST_F(MainWindowTest, ASidebarShownAgainComesBackToTheRowTheUserHadScrolledTo) {
    // The long library is in place before the window is shown, so the first layout already has
    // something to scroll.
    mail.sidebar.setLibrary(sampleAccounts(), manyFolders());
    expansion.setAccountOpen(true, 1);
    showAt(1400, 600);
    auto& tree = dockedTree(split());
    // With a shorter range setValue(20) would be cut down, and the checks for 20 below would prove
    // nothing.
    ASSERT_GT(tree.verticalScrollBar()->maximum(), 20);
    tree.verticalScrollBar()->setValue(20);
    QApplication::processEvents();
    const auto kept = shell.sidebarTopRow(ShellSidebarContent::folders);
    ASSERT_TRUE(kept.has_value());

    shell.hideSidebar();
    shell.showSidebar();
    QApplication::processEvents();
    auto& again = dockedTree(split());

    EXPECT_NE(&again, &tree); // a fresh list for the new showing
    EXPECT_EQ(again.verticalScrollBar()->value(), 20);
    EXPECT_EQ(shell.sidebarTopRow(ShellSidebarContent::folders), kept);

    // The floating list of the same content shares the memory.
    resize(1000);
    // At 1000 pixels the docked list gives way to the panel, whose tree is a different widget and
    // must take its position from the shell state.
    ASSERT_NE(root().floatingPanel(), nullptr);
    auto& floating = static_cast<MailSidebarView*>(root().floatingPanel()->list().view())->tree();
    QApplication::processEvents();
    EXPECT_GE(floating.verticalScrollBar()->value(), 20);

    // Back at its very top it forgets the row.
    floating.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    // No value stands for the top, so a list shown later starts there.
    EXPECT_FALSE(shell.sidebarTopRow(ShellSidebarContent::folders).has_value());
}

} // namespace

namespace {

TEST_F(MainWindowTest, SettingsShowTheirSectionsBesideThePageAndTheBackStepLeavesThem) {
    // Closed beforehand, so that both the opening by settings and the return to closed afterwards
    // can be seen.
    shell.hideSidebar();
    showAt(1400);
    shell.openSettings();
    ASSERT_NE(split().sidebar(), nullptr);
    EXPECT_TRUE(dockedSidebarShows()); // opening settings opens the sidebar for its sections
    EXPECT_NE(dynamic_cast<SettingsSidebar*>(split().sidebar()->view()), nullptr);
    // The page declares no meta-object of its own: found by its type, not Qt's.
    SettingsView* page = nullptr;
    // Keeps the first child that is a settings page and passes over the rest.
    for (auto* child : split().column(ShellContent::settings)->findChildren<QWidget*>())
        page = page ? page : dynamic_cast<SettingsView*>(child);
    ASSERT_NE(page, nullptr);
    page->back().click();
    EXPECT_FALSE(shell.settingsShown());
    EXPECT_FALSE(shell.sidebarOpen()); // as it was before settings
    EXPECT_NE(split().column(ShellContent::messageList), nullptr);
}

} // namespace

namespace {

// Changing only the height must not notify observers, because the shell state follows the window's
// width.
TEST_F(MainWindowTest, AResizeThatKeepsTheWidthWakesNoObserverOfTheShellState) {
    showAt(1400, 800);
    int changes = 0;
    auto watch = shell.changes().subscribe([&] { ++changes; });
    window->resize(1400, 700);
    QApplication::processEvents();
    EXPECT_EQ(changes, 0);
    // The counterpart to the zero above: a new width does reach the observer, so the silence was
    // not a dead subscription.
    resize(1300);
    EXPECT_GT(changes, 0);
}

} // namespace
