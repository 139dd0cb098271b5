/*
 * Drives the settings pane and its sidebar as a user or a window command would, and reads back
 * what they show. Both widgets stand over the one SettingsModel of the base fixture: a test
 * changes the section or sub-page through the model, a button or a sidebar row, then checks that
 * the title, page, selected row and stored setting agree. The hosting window is played by
 * callbacks that count leaving settings and supply the accounts page. Steps that depend on layout,
 * mouse positions or recolouring need settle() first, because Qt does that work while events are
 * processed.
 */
#include "SettingsViewTesting.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowAppearance.h"
#include "TolmoSettings/Views/AboutSection.h"
#include "TolmoSettings/Views/AppearanceSection.h"
#include "TolmoSettings/Views/GeneralSection.h"
#include "TolmoSettings/Views/OutlineButton.h"
#include "TolmoSettings/Views/SettingsSidebar.h"
#include "TolmoSettings/Views/SettingsView.h"
#include "TolmoSettings/Views/ShortcutsSection.h"
#include "TolmoSettings/Views/SyncSection.h"

#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tolmo {
namespace {

// Adds to the scratch settings of the base what a hosting window would supply: storage for two
// bound values, a way out of settings and the accounts page.
class SettingsSurfaceTest : public testing::SettingsViewTest {
protected:
    ThemeChoice theme = ThemeChoice::light;
    bool overlay = false;
    int leftSettings = 0;
    // A QPointer turns null when its widget is destroyed, so a test can tell whether the page
    // still exists without owning it or touching freed memory.
    QPointer<QWidget> accountsPage;

    // The callbacks capture the fixture, so the view must not outlive it. Each test keeps the
    // result in a local variable, which is destroyed before the fixture's members.
    std::unique_ptr<SettingsView> made() {
        return std::make_unique<SettingsView>(
            model, settings, AppVersion{}, supportFiles,
            Bound<ThemeChoice>{[this] { return theme; }, [this](ThemeChoice choice) { theme = choice; }},
            Bound<bool>{[this] { return overlay; }, [this](bool on) { overlay = on; }}, shortcuts,
            [this] {
                // back() returns false when there was no sub-page to close. Only then does the
                // press count as leaving settings, so a press inside a sub-page leaves
                // leftSettings unchanged.
                if (!model.back())
                    ++leftSettings;
            },
            [this] {
                // The widget is created without a parent and handed over. The view has to delete
                // it, which the first test checks by destroying the view.
                accountsPage = new QWidget;
                return accountsPage.data();
            });
    }
};

TEST_F(SettingsSurfaceTest, EachSectionShowsItsPageAndTheAccountsPageIsKept) {
    auto view = made();
    EXPECT_EQ(view->title().text(), "General");
    EXPECT_EQ(view->breadcrumb().text(), "Settings");
    EXPECT_NE(dynamic_cast<GeneralSection*>(view->page()), nullptr);
    // Accounts stands at both ends of the table, so it is visited, left for four other sections
    // and then shown again. Its check reads accountsPage when it is called, not when the table is
    // built.
    const struct {
        SettingsSection section;
        const char* title;
        std::function<bool(QWidget*)> isItsPage;
    } cases[] = {
        {SettingsSection::accounts, "Accounts", [this](QWidget* page) { return page == accountsPage; }},
        {SettingsSection::sync, "Sync", [](QWidget* page) { return dynamic_cast<SyncSection*>(page); }},
        {SettingsSection::appearance, "Appearance",
         [](QWidget* page) { return dynamic_cast<AppearanceSection*>(page); }},
        {SettingsSection::keyboard, "Shortcuts",
         [](QWidget* page) { return dynamic_cast<ShortcutsSection*>(page); }},
        {SettingsSection::about, "About", [](QWidget* page) { return dynamic_cast<AboutSection*>(page); }},
        {SettingsSection::accounts, "Accounts", [this](QWidget* page) { return page == accountsPage; }},
    };
    for (const auto& c : cases) {
        model.show(c.section);
        EXPECT_EQ(view->title().text(), c.title);
        EXPECT_TRUE(c.isItsPage(view->page())) << c.title;
    }
    EXPECT_TRUE(accountsPage) << "the shell's accounts page lives as long as the pane";
    // Moving to another section may take the accounts page out of sight but must not delete it, or
    // the pointer would be null here.
    model.show(SettingsSection::sync);
    EXPECT_TRUE(accountsPage);
    // No events are processed between this and the check, so the page has to go together with the
    // view. A deletion deferred to the event loop would come too late.
    view.reset();
    EXPECT_FALSE(accountsPage);
}

TEST_F(SettingsSurfaceTest, GoingToAnotherSectionEndsAShortcutsWait) {
    auto view = made();
    model.show(SettingsSection::keyboard);
    // Adding a key to a binding starts a wait for the next press, which switches the shared
    // capture on. Left running, it would go on taking keys after the Shortcuts page is gone.
    shortcuts.add("mail.next");
    ASSERT_TRUE(capture.isCapturing());
    model.show(SettingsSection::about);
    EXPECT_EQ(shortcuts.waitingID(), std::nullopt);
    EXPECT_FALSE(capture.isCapturing());
}

TEST_F(SettingsSurfaceTest, TheBackButtonStepsOutOfASubPageThenLeaves) {
    auto view = made();
    model.show(SettingsSection::accounts);
    // An open sub-page takes over the title, so the section name moves into the breadcrumb and the
    // button reads Back. At the top of a section the title is the section name and the button
    // reads Done.
    model.navigator().open({SettingsSection::accounts, "ada@example.com"});
    EXPECT_EQ(view->back().text(), "Back");
    EXPECT_EQ(view->title().text(), "ada@example.com");
    EXPECT_EQ(view->breadcrumb().text(), "Settings \u203A Accounts");
    EXPECT_EQ(view->back().toolTip(), PlainText::toolTip(SettingsView::backToolTip));

    // The first click closes the sub-page, so model.back() returns true and the count stays 0. The
    // second finds nothing to close and raises it to 1.
    view->back().click();
    EXPECT_EQ(leftSettings, 0);
    EXPECT_EQ(view->back().text(), "Done");
    EXPECT_EQ(view->title().text(), "Accounts");
    view->back().click();
    EXPECT_EQ(leftSettings, 1);
}

TEST_F(SettingsSurfaceTest, ATallPageScrollsUnderAFixedHeader) {
    auto view = made();
    model.show(SettingsSection::keyboard);
    // A height of 240 is too little for the shortcut list, which gives the scroll bar a range. The
    // range is known only after the view is shown and its layout has run, hence the settle().
    view->resize(700, 240);
    view->show();
    settle();
    EXPECT_GT(view->scrollArea().verticalScrollBar()->maximum(), 0);
    // The position is taken relative to the whole view. A title inside the scrolled content would
    // move up by the scroll distance, while a fixed one keeps its y.
    const int headerTop = view->title().mapTo(view.get(), QPoint()).y();
    view->scrollArea().verticalScrollBar()->setValue(view->scrollArea().verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(view->title().mapTo(view.get(), QPoint()).y(), headerTop);
}

TEST_F(SettingsSurfaceTest, TheSidebarListsTheSectionsAndFollowsTheModel) {
    SettingsSidebar sidebar(model, AppVersion{});
    QStringList rows;
    for (int row = 0; row < sidebar.list().count(); ++row)
        rows << sidebar.list().item(row)->text();
    EXPECT_EQ(rows,
              (QStringList{"Settings", "General", "Accounts", "Sync", "Appearance", "Shortcuts", "About"}));
    // Row 0 is the heading, so the six sections take rows 1 to 6 and the initial General section
    // is row 1.
    EXPECT_EQ(sidebar.list().currentRow(), 1);
    EXPECT_EQ(sidebar.footer().text(), "tolmo development build");
    // The identity is the stored section id and not the visible label: row 5 reads Shortcuts but
    // is identified as keyboard. The heading has no identity at all.
    EXPECT_EQ(SettingsSidebar::identity(sidebar.list().model()->index(5, 0)),
              SidebarRowID(std::string("keyboard")));
    EXPECT_EQ(SettingsSidebar::identity(sidebar.list().model()->index(0, 0)), std::nullopt);

    model.show(SettingsSection::about); // a window command, a menu item
    EXPECT_EQ(sidebar.list().currentRow(), 6);

    // The opposite direction to the step above: choosing a row changes the model's section and
    // stores its id.
    sidebar.list().setCurrentRow(3);
    EXPECT_EQ(model.section(), SettingsSection::sync);
    EXPECT_EQ(settings.value(SettingsKey::settingsSection), "sync");

    // Choosing the row already selected still shows it: the sub-page closes and the id is stored again.
    model.navigator().open({SettingsSection::sync, "Advanced"});
    // A different value is put into the store so that writing sync again can be seen. Row 3 is
    // already current, so a handler that listened only for a change of row would miss this click.
    settings.set(std::string("elsewhere"), SettingsKey::settingsSection);
    sidebar.resize(240, 400);
    sidebar.show();
    settle();
    // The click needs the row's real rectangle, which exists only once the list has been shown and
    // laid out.
    const QRect row = sidebar.list().visualItemRect(sidebar.list().item(3));
    QTest::mouseClick(sidebar.list().viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(model.navigator().page(), std::nullopt);
    EXPECT_EQ(settings.value(SettingsKey::settingsSection), "sync");

    // The heading is never the selection.
    sidebar.list().setCurrentRow(0);
    // The attempt to select row 0 falls back to the row of the current section, Sync.
    EXPECT_EQ(sidebar.list().currentRow(), 3);
    EXPECT_EQ(SettingsSidebar(model, AppVersion{"2.0", "7"}).footer().text(), "tolmo 2.0 (7)");

    for (auto [size, side] :
         {std::pair{SidebarRowSize::small, 16}, {SidebarRowSize::medium, 20}, {SidebarRowSize::large, 24}})
        EXPECT_EQ(SettingsSidebar(model, AppVersion{}, nullptr, size).list().iconSize(), QSize(side, side));

    // The heading takes its colour again when the theme changes (the Appearance page is beside it).
    WindowAppearance::apply(Appearance::dark);
    // The new colour is looked for after pending events have run, since the item may be repainted
    // from a queued theme change.
    settle();
    EXPECT_EQ(sidebar.list().item(0)->foreground().color(),
              ViewTokens::colour(DesignTokens::Palette::textSecondary, Appearance::dark));
    // The appearance is set without naming a window, so it would outlast this test. Light is put
    // back because other tests compare against light colours.
    WindowAppearance::apply(Appearance::light);
}

} // namespace
} // namespace tolmo
