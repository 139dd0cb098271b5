/*
 * Checks the message list against a fixed source and a clock the tests set by hand. It covers the
 * empty states, the text of rows, the selection shared with the viewer, the row changes the model
 * announces, the dates and the drawn unread dot. Messages and the viewer's choice go from the
 * source into the view, while a selection made in the list goes back and is recorded as a write.
 * Tests that replace the list watch the model's signals, because a reset would show the right rows
 * and still lose the selection.
 */
#include "SampleMail.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/EmptyStateView.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMail/Views/MessageRowDelegate.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unicode/calendar.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// Seconds since 1970 of a wall-clock time in the system's zone, which the list's dates use.
double localTime(int year, int month, int day, int hour, int minute, int second = 0) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    // A new calendar holds the present moment; clearing it keeps the current milliseconds out of
    // the result.
    calendar->clear();
    // The calendar counts months from 0, so March, given as 3, is passed as 2.
    calendar->set(year, month - 1, day, hour, minute, second);
    // The calendar's time is in milliseconds, the list's in seconds.
    return calendar->getTime(status) / 1000;
}

class MessageListViewTest : public ::testing::Test {
protected:
    MessageListViewTest() { source.setMessages(sampleInbox(now)); }

    std::unique_ptr<MessageListView> makeView() {
        // The view gets a function and not a value, so a test moves its time by assigning to now
        // after the view is made.
        auto view = std::make_unique<MessageListView>(source, [this] { return now; });
        view->resize(380, 600);
        view->show();
        // Rows have their final places, and can be grabbed as an image, only once the window is
        // really on show.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    QAbstractItemModel& model(const MessageListView& view) { return *view.list().model(); }
    std::optional<std::int64_t> highlighted(const MessageListView& view) {
        const auto rows = view.list().selectionModel()->selectedIndexes();
        if (rows.isEmpty())
            return std::nullopt;
        // Rows stand in the order of the source's messages, so the row number finds the message.
        // This holds as long as the view has taken in the latest list.
        return source.messages()[std::size_t(rows.first().row())].placement.id;
    }

    double now = localTime(2026, 3, 18, 9, 30);
    FixedListSource source;
};

TEST_F(MessageListViewTest, ShowsWhyItIsEmptyUntilAListWithMessagesIsChosen) {
    // No list chosen and a chosen list without messages are different states, each with a title of
    // its own.
    source.setScoped(false);
    auto view = makeView();
    EXPECT_FALSE(view->showsRows());
    EXPECT_EQ(view->emptyState().title(), "No Mailbox Selected");

    source.setScoped(true);
    source.setMessages({});
    EXPECT_FALSE(view->showsRows());
    EXPECT_EQ(view->emptyState().title(), "No Messages");

    source.setMessages(sampleInbox(now));
    EXPECT_TRUE(view->showsRows());
    EXPECT_EQ(model(*view).rowCount(), 7);
    // A subject that looks like markup is its characters.
    auto list = sampleInbox(now);
    list[0].message.subject = "<b>Bold</b> & <img src=x>";
    source.setMessages(list);
    EXPECT_EQ(model(*view).index(0, 0).data().toString(), "Priya Raman, <b>Bold</b> & <img src=x>");
    // The drawn paperclip is heard by a screen reader.
    list[0].message.hasAttachments = true;
    source.setMessages(list);
    // Only the accessible text gains the attachment; the display text checked next stays as it
    // was.
    EXPECT_EQ(model(*view).index(0, 0).data(Qt::AccessibleTextRole).toString(),
              "Priya Raman, <b>Bold</b> & <img src=x>, Has attachments");
    EXPECT_EQ(model(*view).index(0, 0).data().toString(), "Priya Raman, <b>Bold</b> & <img src=x>");
}

TEST_F(MessageListViewTest, TheSelectionIsTheViewersBothWaysWithoutEchoes) {
    auto view = makeView();
    view->list().selectionModel()->setCurrentIndex(model(*view).index(2, 0),
                                                   QItemSelectionModel::ClearAndSelect);
    // The sample ids start at 101 in row 0, so row 2 is message 103.
    EXPECT_EQ(source.selectedMessageID(), 103);
    EXPECT_EQ(source.writes, (std::vector<std::optional<std::int64_t>>{103}));

    // The viewer moves on by itself (a move chose the neighbour): the highlight follows, nothing is
    // written back.
    source.select(104);
    EXPECT_EQ(highlighted(*view), 104);
    source.select(std::nullopt);
    EXPECT_EQ(highlighted(*view), std::nullopt);
    EXPECT_EQ(source.writes.size(), 1u);

    view->list().selectionModel()->setCurrentIndex(model(*view).index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect);
    // Clearing the highlight in the list is a choice too and is written as no message, unlike the
    // viewer's own change to none above.
    view->list().selectionModel()->clearSelection();
    EXPECT_EQ(source.writes, (std::vector<std::optional<std::int64_t>>{103, 101, std::nullopt}));
}

TEST_F(MessageListViewTest, ANewListMovesOnlyTheRowsThatChangedAndKeepsTheSelection) {
    auto view = makeView();
    source.select(103);
    // The spies start after the view has its first rows, so they count only what the later lists
    // cause.
    QSignalSpy resets(&model(*view), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model(*view), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model(*view), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model(*view), &QAbstractItemModel::dataChanged);

    auto list = sampleInbox(now);
    list.insert(list.begin(), entry({200, "Lena Fischer", "lena@example.org", "Lunch?", "At noon?", now}));
    source.setMessages(list);
    ASSERT_EQ(inserted.size(), 1);
    // The signal carries the parent, the first row and the last row; 0 and 0 mean one row on top.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    EXPECT_EQ(highlighted(*view), 103);

    // Message 200 now has row 0, so Priya's message is at row 1.
    list[1].placement.isSeen = true; // Priya's message read elsewhere
    source.setMessages(list);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);

    // The selected message moves away: its row goes, the viewer keeps it on show.
    list.erase(list.begin() + 3);
    source.setMessages(list);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 3);
    EXPECT_EQ(source.selectedMessageID(), 103);
    // Removing the selected row empties the highlight, but that must not reach the viewer as a
    // choice of no message.
    EXPECT_TRUE(source.writes.empty());
    EXPECT_EQ(highlighted(*view), std::nullopt);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(model(*view).rowCount(), 7);
    EXPECT_EQ(model(*view).index(3, 0).data().toString(), "billing@cloudhost.example, Your December invoice");

    // On a full list a new message on top pushes the oldest off: one row in, one row out.
    source.select(104);
    // Emptied so that the counts below belong to the next list alone.
    inserted.clear();
    removed.clear();
    list.pop_back();
    list.insert(list.begin(), entry({201, "Lena Fischer", "lena@example.org", "Re: Lunch?", "Yes!", now}));
    source.setMessages(list);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    // Row 6 also shows that the old row goes before the new one comes: after the insertion the
    // oldest would have been at row 7.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 6); // the last of the seven
    EXPECT_EQ(highlighted(*view), 104);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(MessageListViewTest, TheDatesAreComputedAgainWhenAMinuteStarts) {
    now = localTime(2026, 3, 18, 23, 59, 59);
    source.setMessages(
        {entry({1, "Priya Raman", "priya@northwind.example", "Late", "", localTime(2026, 3, 18, 23, 0)})});
    auto view = makeView();
    const auto& message = source.messages()[0];
    const QString today = view->delegate().dateText(message);
    EXPECT_NE(today, "Yesterday");
    // An hour of 11 or 23 is accepted, as the system may use a clock of 12 or 24 hours.
    EXPECT_TRUE(today.contains("11") || today.contains("23")) << today.toStdString();

    now = localTime(2026, 3, 19, 0, 0, 1); // midnight passes before the timer fires
    // The view was made one second before a full minute by its own clock, so a timer set by that
    // clock fires well within 3000 milliseconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->delegate().dateText(message) == "Yesterday"; }, 3000));
}

// The dot's middle: the highlight's inset and padding, the row's top padding and the dot's own offset.
QColor dotPixel(const QImage& image, int row, int rowHeight) {
    // Gives x = 21 and y = 15 below the row's top, so row 2 is read at 2 * rowHeight + 15. It
    // needs rows of equal height and a list that is not scrolled.
    return image.pixelColor(8 + 9 + 4, row * rowHeight + 1 + 5 + 5 + 4);
}

TEST_F(MessageListViewTest, AnUnreadRowHasTheAccentDotAndARowReadLosesIt) {
    auto view = makeView();
    const int rowHeight = view->list().visualRect(model(*view).index(0, 0)).height();
    // Taken for this list, so it is the accent of the appearance the list is drawn in.
    const QColor accent = ViewTokens::colour(DesignTokens::Palette::accent, view->list());
    QImage image = view->list().viewport()->grab().toImage();
    EXPECT_EQ(dotPixel(image, 0, rowHeight), accent);
    EXPECT_NE(dotPixel(image, 2, rowHeight), accent); // Marco's invitation is read

    auto list = sampleInbox(now);
    list[0].placement.isSeen = true;
    source.setMessages(list);
    // The first image is a copy and does not follow the list, so the viewport has to be grabbed
    // again.
    image = view->list().viewport()->grab().toImage();
    EXPECT_NE(dotPixel(image, 0, rowHeight), accent);
    // Reading a message must not move the rows below it, and the place of the dot worked out above
    // depends on that height too.
    EXPECT_EQ(view->list().visualRect(model(*view).index(0, 0)).height(), rowHeight);
}

} // namespace
