/*
 * Finds the rows of a scrolling list by identity, reads where they are and scrolls to them. Frames
 * are measured from the top of the visible area, so they change with the scroll position, and
 * topRow picks the row to remember from them. SidebarRowID::scroll works on either kind of list, a
 * scroll area through ScrollAreaRows or an item view through ItemViewRows.
 */
#include "TolmoCommon/Views/SidebarRows.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <string>

namespace tolmo {
namespace {

// A sidebar of 40 folder rows 24 pixels high, 120 pixels of them visible.
struct Sidebar {
    Sidebar() {
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        // Without margins and spacing, row n starts at exactly 24 * n, which the tests count on.
        // The content is 40 * 24 = 960 pixels high, so the scroll bar goes up to 840.
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int folder = 0; folder < 40; ++folder) {
            auto* row = new QLabel(QStringLiteral("Folder %1").arg(folder));
            row->setFixedHeight(24);
            SidebarRows::mark(*row, SidebarRowID(folder));
            rows->addWidget(row);
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.setFrameShape(QFrame::NoFrame);
        area.resize(200, 120);
        area.show();
        // The layout places the rows when the area is shown, and their frames mean nothing before
        // that.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    QScrollArea area;
};

TEST(SidebarRows, FramesAreInTheVisibleAreaSoScrollingMovesEveryRow) {
    Sidebar sidebar;
    auto atTop = SidebarRows::frames(sidebar.area);
    EXPECT_EQ(atTop.size(), 40u);
    EXPECT_EQ(atTop.frame(SidebarRowID(0))->y, 0);
    EXPECT_EQ(atTop.frame(SidebarRowID(3))->y, 72);
    // A list that has not been scrolled has no row to remember.
    EXPECT_EQ(atTop.topRow(sidebar.area.verticalScrollBar()->value()), std::nullopt);

    sidebar.area.verticalScrollBar()->setValue(100);
    auto scrolled = SidebarRows::frames(sidebar.area);
    // Row 0 has moved up by the 100 pixels scrolled, and row 5 from 5 * 24 = 120 to 20.
    EXPECT_EQ(scrolled.frame(SidebarRowID(0))->y, -100);
    EXPECT_EQ(scrolled.frame(SidebarRowID(5))->y, 20);
    // Row 4 spans -4 to 20 and is cut by the top edge, so row 5 is the first one wholly in view.
    EXPECT_EQ(scrolled.topRow(sidebar.area.verticalScrollBar()->value()), SidebarRowID(5));
}

TEST(SidebarRows, AListScrollsBackToTheRememberedRow) {
    Sidebar sidebar;
    ScrollAreaRows list(sidebar.area);
    SidebarRowID(10).scroll(list, RowAnchor::top);
    // Row 10 starts at 10 * 24 = 240.
    EXPECT_EQ(sidebar.area.verticalScrollBar()->value(), 240);
    EXPECT_EQ(SidebarRows::frames(sidebar.area).topRow(240), SidebarRowID(10));
    SidebarRowID(10).scroll(list, RowAnchor::bottom);
    // Row 10 ends at 264, and with its end at the bottom of the 120 pixels the list stands at 264
    // - 120 = 144.
    EXPECT_EQ(sidebar.area.verticalScrollBar()->value(), 240 - 96);
    // The text "10" and the number 10 are different identities, so the list stays at 144.
    SidebarRowID(std::string("10")).scroll(list, RowAnchor::top); // no row has that identity
    EXPECT_EQ(sidebar.area.verticalScrollBar()->value(), 240 - 96);
}

TEST(SidebarRows, OfTwoRowsWithOneIdentityTheLaterCounts) {
    QWidget content;
    auto* first = new QWidget(&content);
    auto* second = new QWidget(&content);
    first->setGeometry(0, 0, 100, 20);
    second->setGeometry(0, 40, 100, 20);
    SidebarRows::mark(*first, SidebarRowID(std::string("inbox")));
    SidebarRows::mark(*second, SidebarRowID(std::string("inbox")));
    QScrollArea area;
    area.setWidget(&content);
    auto frames = SidebarRows::frames(area);
    EXPECT_EQ(frames.size(), 1u);
    // The frame at 40 is the second widget's, the one marked later and lower in the content.
    EXPECT_EQ(frames.frame(SidebarRowID(std::string("inbox")))->y, 40);
    // Marking a widget again replaces its identity.
    SidebarRows::mark(*second, SidebarRowID(2));
    EXPECT_EQ(SidebarRows::identity(*second), SidebarRowID(2));
    EXPECT_EQ(SidebarRows::identity(area), std::nullopt);
    // The scroll area owns its widget and is destroyed before content, which is on the stack.
    // Taken back here, content is not deleted by the area.
    area.takeWidget();
}

// An account with 30 folders in a tree, rows 20 pixels high, 100 pixels of them visible.
TEST(ItemViewRows, TracksAndScrollsTheRowsOfATree) {
    QStandardItemModel model;
    auto* account = new QStandardItem(QStringLiteral("ada@example.com"));
    // Outside the folders' 0 to 29, so the account's identity is not shared with a folder.
    account->setData(100, Qt::UserRole);
    for (int folder = 0; folder < 30; ++folder) {
        auto* item = new QStandardItem(QStringLiteral("Folder %1").arg(folder));
        item->setData(folder, Qt::UserRole);
        item->setSizeHint(QSize(100, 20));
        account->appendRow(item);
    }
    account->setSizeHint(QSize(100, 20));
    model.appendRow(account);
    QTreeView view;
    view.setModel(&model);
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The adapter knows rows only by index, and this function turns each index into an identity
    // from the number stored under UserRole.
    ItemViewRows rows(view, [](const QModelIndex& index) -> std::optional<SidebarRowID> {
        return SidebarRowID(index.data(Qt::UserRole).toInt());
    });

    EXPECT_EQ(rows.frames().size(), 1u) << "a collapsed account shows no folders";
    view.expandAll();
    auto frames = rows.frames();
    // The account and its 30 folders, with those below the visible part counted too.
    EXPECT_EQ(frames.size(), 31u);
    EXPECT_EQ(frames.frame(SidebarRowID(100))->y, 0);
    // The account is the first row, so folder 4 is the sixth and starts at 5 * 20 = 100, just past
    // the visible area.
    EXPECT_EQ(frames.frame(SidebarRowID(4))->y, 100);

    SidebarRowID(10).scroll(rows, RowAnchor::top);
    auto scrolled = rows.frames();
    // Folder 10 starts at 11 * 20 = 220. The 31 rows make 620 pixels, so the view can scroll to
    // 520 and the folder does reach the top.
    EXPECT_EQ(scrolled.frame(SidebarRowID(10))->y, 0);
    EXPECT_EQ(scrolled.topRow(view.verticalScrollBar()->value()), SidebarRowID(10));
    SidebarRowID(std::string("10")).scroll(rows, RowAnchor::top);
    EXPECT_EQ(rows.frames().frame(SidebarRowID(10))->y, 0) << "an unknown row leaves the list where it is";
}

} // namespace
} // namespace tolmo
