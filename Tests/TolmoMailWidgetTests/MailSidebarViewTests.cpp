/*
 * Drives the mail sidebar with a fixed library and checks the tree it builds, the selection it
 * shares with the viewer, the open rows it stores, the new folder button and the wrapping of
 * health lines. Data goes from the source into the tree's model, which the tests read back as
 * indented text or walk row by row. Choices, expansions and presses go the other way, into the
 * source, the settings file and the handlers. Library changes are often made under a living
 * sidebar, since it must keep its selection, open rows and row identities through a rebuild.
 */
#include "SampleMail.h"
#include "TolmoCommon/Kit/SidebarRowID.h"
#include "TolmoCommon/Views/EmptyStateView.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoMail/Views/MailSidebarView.h"
#include "TolmoMail/Views/SidebarRowDelegate.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <string>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

class MailSidebarViewTest : public ::testing::Test {
protected:
    MailSidebarViewTest() {
        handlers.addAccount = [this] { ++accountsAdded; };
    }

    // The sidebar works on the fixture's own members and must be destroyed before them. Handlers
    // assigned after this call still take effect, which the new folder test relies on.
    std::unique_ptr<MailSidebarView> makeSidebar() {
        return std::make_unique<MailSidebarView>(source, chipSource, expansion, handlers);
    }
    // Each row as "title (count)" indented by its depth, "*" after the selectable ones.
    static void lines(const QAbstractItemModel& model, const QModelIndex& parent, int depth,
                      std::vector<std::string>& out) {
        // Goes depth first, a parent before its children, so the output reads from top to bottom
        // like a fully opened tree, whatever is really expanded. Northwind lies at depth 3
        // (Accounts, Priya Raman, Clients, Northwind) and gets six spaces.
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            std::string line =
                std::string(std::size_t(depth) * 2, ' ') + index.data().toString().toStdString();
            // A row without a count gives 0 here, just as a count of zero does, and neither prints
            // brackets.
            if (const int count = index.data(SidebarRowDelegate::countRole).toInt())
                line += " (" + std::to_string(count) + ")";
            if (model.flags(index) & Qt::ItemIsSelectable)
                line += " *";
            out.push_back(line);
            lines(model, index, depth + 1, out);
        }
    }
    static std::vector<std::string> lines(const MailSidebarView& sidebar) {
        std::vector<std::string> out;
        lines(sidebar.model(), {}, 0, out);
        return out;
    }
    // The row titled `title` (its first), found through the whole tree.
    static QModelIndex find(const MailSidebarView& sidebar, const QString& title) {
        // The search starts at the first top row and looks into a row's children before its next
        // sibling, so a title that occurs several times, such as "Inbox", gives the unified row
        // rather than an account's. One hit ends it.
        const auto matches = sidebar.model().match(sidebar.model().index(0, 0), Qt::DisplayRole, title, 1,
                                                   Qt::MatchExactly | Qt::MatchRecursive);
        return matches.isEmpty() ? QModelIndex() : matches.first();
    }
    // Sets the current row and the selection together, replacing what was selected. The title is
    // looked up at each call because a rebuild makes old indexes useless.
    void choose(MailSidebarView& sidebar, const QString& title) {
        sidebar.tree().selectionModel()->setCurrentIndex(find(sidebar, title),
                                                         QItemSelectionModel::ClearAndSelect);
    }

    // The order of these members matters: the directory must exist before the store opens a file
    // in it, and the store before the expansion that is kept in it. They are destroyed in reverse,
    // so the directory goes after both.
    TemporaryDirectory directory;
    SettingsStore settings = SettingsStore::open(directory.path() / "settings.json");
    SidebarExpansion expansion{settings};
    FixedSidebarSource source;
    FixedChipSource chipSource;
    MailSidebarHandlers handlers;
    int accountsAdded = 0;
};

TEST_F(MailSidebarViewTest, WithoutAccountsItOffersToAddOne) {
    auto sidebar = makeSidebar();
    EXPECT_FALSE(sidebar->showsAccounts());
    EXPECT_EQ(sidebar->noAccounts().title(), "No Accounts");
    auto* button = sidebar->noAccounts().findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Add Account…");
    button->click();
    EXPECT_EQ(accountsAdded, 1);

    // The same sidebar leaves its empty state when accounts arrive; it need not be made again.
    source.setLibrary(sampleAccounts(), sampleFolders());
    EXPECT_TRUE(sidebar->showsAccounts());
}

TEST_F(MailSidebarViewTest, AllAccountsShowTheUnifiedRowsAndOneGroupPerAccount) {
    // Only account 2 is given a health entry, so only its group ends with a health line. Reaching
    // the server is not enough to leave the line out when watching for new mail is unavailable.
    source.setLibrary(
        sampleAccounts(), sampleFolders(),
        {{2, {AccountReach::reached(), AccountWatch::unavailable("the server refused IDLE.")}}});
    auto sidebar = makeSidebar();
    // The unified rows add up the accounts: Inbox is 12 + 4 = 16 and Drafts 2 + 1 = 3. Section
    // headings, account labels and the health line have no star, as they cannot be selected.
    EXPECT_EQ(lines(*sidebar), (std::vector<std::string>{
                                   "Mailbox",
                                   "  Inbox (16) *",
                                   "  Sent *",
                                   "  Drafts (3) *", // drafts count every message
                                   "  Trash *",
                                   "Accounts",
                                   "  Priya Raman",
                                   "    Inbox (12) *",
                                   "    Sent *",
                                   "    Drafts (2) *",
                                   "    Trash *",
                                   "    Clients (3) *",
                                   "      Northwind (2) *",
                                   "        Invoices (1) *",
                                   "    Travel *",
                                   "  Priya & Family",
                                   "    Inbox (4) *",
                                   "    Sent *",
                                   "    Drafts (1) *",
                                   "    Family *",
                                   "    New mail arrives late: the server refused IDLE.",
                               }));

    // One account chosen: its folders alone, no accounts section; a chosen account that is gone shows all.
    source.setAccountScope(AccountScope::account(2));
    EXPECT_EQ(lines(*sidebar).front(), "Mailbox");
    // The heading, the four folders of account 2 and its health line, which stays although the
    // account's label is gone.
    EXPECT_EQ(lines(*sidebar).size(), 6u);
    EXPECT_EQ(lines(*sidebar)[1], "  Inbox (4) *");
    source.setAccountScope(AccountScope::account(9));
    // The whole tree again, as many rows as in the list above: no account has the id 9.
    EXPECT_EQ(lines(*sidebar).size(), 21u);
}

// Light to dark while the window is open: the section rows take the new palette's colours at once.
TEST_F(MailSidebarViewTest, SectionRowsFollowAChangeOfPalette) {
    source.setLibrary(sampleAccounts(), sampleFolders(), {});
    auto sidebar = makeSidebar();
    // Asks the model item for its colour at each call, so the wait below sees a change made after
    // the palette was set.
    const auto sectionColour = [&] { return sidebar->model().item(0)->foreground().color(); };
    ASSERT_EQ(sidebar->model().item(0)->text(), "Mailbox");
    // Fixes the starting point: without a light colour first, finding the dark one later would not
    // prove that anything followed the palette.
    EXPECT_EQ(sectionColour(), ViewTokens::colour(DesignTokens::Palette::textSecondary, Appearance::light));
    QPalette dark = sidebar->palette();
    // A dark window background is all that changes here, and it is enough for the sidebar to count
    // as dark.
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    sidebar->setPalette(dark);
    // Lets events run while it checks, for at most 1000 milliseconds, so the new colour need not
    // be there when setPalette returns.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return sectionColour() ==
                   ViewTokens::colour(DesignTokens::Palette::textSecondary, Appearance::dark);
        },
        1000));
}

TEST_F(MailSidebarViewTest, TheSelectionIsTheViewersListScopeBothWays) {
    source.setLibrary(sampleAccounts(), sampleFolders());
    auto sidebar = makeSidebar();
    choose(*sidebar, "Drafts"); // the unified one comes first
    choose(*sidebar, "Northwind");
    EXPECT_EQ(source.scopeWrites,
              (std::vector<std::optional<MailListScope>>{MailListScope::unified(FolderRole::drafts),
                                                         MailListScope::folder(16)}));

    // Sections and account labels choose nothing.
    choose(*sidebar, "Accounts");
    choose(*sidebar, "Priya Raman");
    // Still the two writes from above: a row that cannot be selected must neither write a scope
    // nor clear the one in force.
    EXPECT_EQ(source.scopeWrites.size(), 2u);
    EXPECT_EQ(source.scope(), MailListScope::folder(16));

    // The viewer's own change selects its row, or none when no row shows it; nothing is written back.
    source.choose(MailListScope::folder(24));
    auto selected = sidebar->tree().selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), "Family");
    // No row shows folder 99, so the old highlight on Family must go instead of staying on a row
    // that is no longer the scope.
    source.choose(MailListScope::folder(99));
    EXPECT_TRUE(sidebar->tree().selectionModel()->selectedIndexes().isEmpty());
    // A new library keeps the selection on the scope's row.
    source.choose(MailListScope::folder(24));
    source.setLibrary(sampleAccounts(), sampleFolders());
    // Fetched again, as the indexes read before belong to the rows of the old library.
    selected = sidebar->tree().selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), "Family");
    EXPECT_EQ(source.scopeWrites.size(), 2u);
}

TEST_F(MailSidebarViewTest, OpenGroupsAndFoldersAreStoredAndComeBack) {
    source.setLibrary(sampleAccounts(), sampleFolders());
    {
        auto sidebar = makeSidebar();
        EXPECT_FALSE(sidebar->tree().isExpanded(find(*sidebar, "Priya Raman")));
        // Expanding in the tree is what stores the state: Priya Raman is account 1 and Clients is
        // folder 15, as the two checks on the expansion show.
        sidebar->tree().expand(find(*sidebar, "Priya Raman"));
        sidebar->tree().expand(find(*sidebar, "Clients"));
        EXPECT_TRUE(expansion.isAccountOpen(1));
        EXPECT_TRUE(expansion.isFolderOpen(15));
        // A rebuild keeps them open.
        source.setLibrary(sampleAccounts(), sampleFolders());
        EXPECT_TRUE(sidebar->tree().isExpanded(find(*sidebar, "Clients")));
        sidebar->tree().collapse(find(*sidebar, "Clients"));
        EXPECT_FALSE(expansion.isFolderOpen(15));
    }
    // A second store opened on the same file, so what it knows has been through the disk. Account
    // 1 was left open, while folder 15 was closed again before the first sidebar went away.
    SidebarExpansion reopened(SettingsStore::open(directory.path() / "settings.json"));
    EXPECT_EQ(reopened.openAccounts(), SidebarExpansion::IDs{1});
    EXPECT_TRUE(reopened.openFolders().empty());

    // A gone account is forgotten when the library changes under a sidebar.
    auto sidebar = makeSidebar();
    // Only account 2 is left, with its own folders. The fixture's expansion still had account 1
    // open from the block above, so the closed state found next comes from this change.
    source.setLibrary({sampleAccounts()[1]}, {{2, sampleFolders()[2]}});
    EXPECT_FALSE(expansion.isAccountOpen(1));
}

TEST_F(MailSidebarViewTest, TheChosenRowOffersANewFolderWhereItBelongs) {
    source.setLibrary(sampleAccounts(), sampleFolders());
    // Opened before the sidebar is made, so that Northwind, which lies in Clients (folder 15)
    // under account 1, is laid out. A row inside a closed parent has an empty rectangle, and there
    // would be no button to press.
    expansion.setAccountOpen(true, 1);
    expansion.setFolderOpen(true, 15);
    auto sidebar = makeSidebar();
    sidebar->resize(260, 600);
    sidebar->show();
    const auto& delegate = static_cast<const SidebarRowDelegate&>(*sidebar->tree().itemDelegate());
    // The rows that offer a new folder, with the button's help.
    const auto offers = [&] {
        std::vector<std::string> out;
        // A lambda cannot name itself, so it is handed itself as its first argument in order to
        // descend into the children.
        const auto visit = [&](const auto& self, const QModelIndex& parent) -> void {
            for (int row = 0; row < sidebar->model().rowCount(parent); ++row) {
                const QModelIndex index = sidebar->model().index(row, 0, parent);
                // No value means that the row has no button; a row that offers one always has a
                // help text.
                if (const auto help = delegate.newFolderHelp(index))
                    out.push_back(index.data().toString().toStdString() + ": " + help->toStdString());
                self(self, index);
            }
        };
        visit(visit, {});
        return out;
    };
    using Offers = std::vector<std::string>;
    EXPECT_EQ(offers(), Offers{}) << "nothing chosen";
    // The help names the parent folder except for an inbox, unified or an account's own (folder
    // 11), where it is plain "New folder". The unified Sent row offers nothing.
    const struct {
        MailListScope chosen;
        Offers offers;
    } cases[] = {
        {MailListScope::unified(FolderRole::inbox), {"Inbox: New folder"}},
        {MailListScope::unified(FolderRole::sent), {}},
        {MailListScope::folder(11), {"Inbox: New folder"}},
        {MailListScope::folder(16), {"Northwind: New folder in Northwind"}},
        {MailListScope::folder(14), {"Trash: New folder in Trash"}},
    };
    for (const auto& c : cases) {
        // The cases run on one sidebar in turn, so each also checks that the offer has left the
        // row chosen before it.
        source.choose(c.chosen);
        EXPECT_EQ(offers(), c.offers);
    }

    // A press gives the folder as a command value; a reason changes the help, not the press.
    std::vector<std::optional<CommandValue>> asked;
    // Assigned after the sidebar was made; the press must reach the handler in force at that time.
    handlers.newFolder = [&](std::optional<CommandValue> value) { asked.push_back(std::move(value)); };
    const auto press = [&](const QString& title) {
        const QModelIndex index = find(*sidebar, title);
        // The delegate is asked where it puts the button in the row's rectangle. Both are in the
        // coordinates of the viewport, which is why the click goes there and not to the tree.
        const QRect plus =
            delegate.newFolderButton(sidebar->tree().visualRect(index), index, sidebar->tree());
        ASSERT_FALSE(plus.isEmpty()) << title.toStdString();
        QTest::mouseClick(sidebar->tree().viewport(), Qt::LeftButton, {}, plus.center());
    };
    source.choose(MailListScope::folder(16));
    press("Northwind");
    // Choosing comes before pressing, since only the chosen row has a button. The title finds the
    // unified inbox, the first of the three.
    source.choose(MailListScope::unified(FolderRole::inbox));
    press("Inbox");
    handlers.newFolderUnavailableReason = [] {
        return std::optional<std::string>("No folder can be made now.");
    };
    EXPECT_EQ(offers(), Offers{"Inbox: No folder can be made now."});
    press("Inbox");
    // One entry for each press, in order. A folder is given by its title, its id as text and its
    // account's address; the unified inbox belongs to no single account, so it gives no value,
    // with or without a reason.
    EXPECT_EQ(asked, (std::vector<std::optional<CommandValue>>{
                         CommandValue{"Northwind", "16", "priya.raman@northwind.example"}, std::nullopt,
                         std::nullopt}));
    EXPECT_EQ(source.scope(), MailListScope::unified(FolderRole::inbox)) << "the press chose no other row";
}

TEST_F(MailSidebarViewTest, EachTrackedRowHasAnIdentityOfItsOwnThatARebuildKeeps) {
    // Account 2 fails here so that the tree holds a health line, which must be passed over when
    // identities are collected.
    source.setLibrary(
        sampleAccounts(), sampleFolders(),
        {{2, {AccountReach::failed("Gmail did not accept the password."), AccountWatch::notTried()}}});
    auto sidebar = makeSidebar();
    const auto identities = [&] {
        std::vector<std::pair<std::string, SidebarRowID>> out;
        const auto visit = [&](const auto& self, const QModelIndex& parent) -> void {
            for (int row = 0; row < sidebar->model().rowCount(parent); ++row) {
                const QModelIndex index = sidebar->model().index(row, 0, parent);
                if (const auto id = sidebar->rowID(index))
                    out.emplace_back(index.data().toString().toStdString(), *id);
                self(self, index);
            }
        };
        visit(visit, {});
        return out;
    };
    const auto before = identities();
    // Four unified rows, two account labels and twelve folders; no section and no health line.
    ASSERT_EQ(before.size(), 18u);
    // Compares each pair once. Equal titles are no excuse: three rows are called Inbox, and each
    // needs an identity that differs from the others.
    for (std::size_t a = 0; a < before.size(); ++a)
        for (std::size_t b = a + 1; b < before.size(); ++b)
            EXPECT_FALSE(before[a].second == before[b].second)
                << before[a].first << " and " << before[b].first;
    EXPECT_TRUE(before[1].second == SidebarRowID(MailListScope::unified(FolderRole::sent)))
        << before[1].first;
    // Places 0 to 3 are the unified rows, so place 4 is the label of account 1, identified by the
    // account's id alone, and place 5 is its inbox, identified by its list scope.
    EXPECT_TRUE(before[4].second == SidebarRowID(std::int64_t(1))) << before[4].first;
    EXPECT_TRUE(before[5].second == SidebarRowID(MailListScope::folder(11))) << before[5].first;

    // This library has no health entry, so the health line disappears. As it had no identity, the
    // rest can still be compared place by place.
    source.setLibrary(sampleAccounts(), sampleFolders());
    const auto after = identities();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t index = 0; index < after.size(); ++index)
        EXPECT_TRUE(after[index].second == before[index].second) << after[index].first;
}

TEST_F(MailSidebarViewTest, TheHealthLineWrapsToAtMostThreeLines) {
    // The health line lies in the group of account 2; in a closed group it would have no height to
    // measure.
    expansion.setAccountOpen(true, 2);
    const auto healthRowHeight = [&](const std::string& sentence) {
        source.setLibrary(sampleAccounts(), sampleFolders(),
                          {{2, {AccountReach::failed(sentence), AccountWatch::notTried()}}});
        auto sidebar = makeSidebar();
        // The same width for each sentence, as the number of lines depends on it.
        sidebar->resize(260, 900);
        sidebar->show();
        // Lets the layout that showing the sidebar asked for happen before a row is measured.
        QApplication::processEvents();
        const QModelIndex health = find(*sidebar, QString::fromStdString(sentence));
        EXPECT_TRUE(health.isValid()) << sentence;
        return sidebar->tree().visualRect(health).height();
    };
    const int oneLine = healthRowHeight("Offline.");
    // Long enough for a second line at this width, and the base for the comparison at the end.
    const int twoLines = healthRowHeight("Gmail did not accept the password for this account.");
    std::string endless;
    // Sixty words of twelve characters, 720 in all, far more than three lines can hold.
    for (int word = 0; word < 60; ++word)
        endless += "unreachable ";
    const int capped = healthRowHeight(endless);
    const QFontMetrics caption(ViewTokens::font(DesignTokens::TypeRole::caption));
    EXPECT_GT(twoLines, oneLine);
    // The paddings are the same in both heights and cancel out, so a difference of one line's
    // spacing means three lines against two.
    EXPECT_EQ(capped - twoLines, caption.lineSpacing()) << "one line more, then no more";
}

} // namespace
