/*
 * Drives the task view without putting it on screen and compares its rows, list names, toasts and
 * failure lines with what a scratch library holds. The task tests fill the sample, start the
 * library, then build and show the view and act on it through its widgets or through synthetic
 * keys and clicks. Changes come back through the main queue, so a test pumps that queue until the
 * expected state appears. The last test needs no library and measures a notice line alone.
 */
#include "SampleTasks.h"
#include "TolmoCommon/Views/NoticeLine.h"
#include "TolmoTasks/Views/TaskRowDelegate.h"
#include "TolmoTasks/Views/TasksView.h"

#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

class TasksViewTest : public ::testing::Test {
protected:
    // Fixes ICU's default locale, so that an expected date such as "Mar 5" does not depend on the
    // machine's language settings.
    TasksViewTest() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }

    // The fixed size gives the rows real rectangles for later clicks. The condition never holds,
    // so the pump runs to its limit and lets pending layout and deliveries through.
    void show(TasksView& view) {
        view.resize(760, 520);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        pumpUntil([] { return false; }, 30);
    }
    // Titles come through the delegate, so an empty one reads "(No title)", and " (done)" marks
    // completed rows; one comparison thus covers wording, order and state.
    std::vector<std::string> rowTitles(const TasksView& view) const {
        std::vector<std::string> titles;
        for (int row = 0; row < view.taskModel().rowCount(); ++row) {
            const QModelIndex index = view.taskModel().index(row, 0);
            titles.push_back(TaskRowDelegate::title(index).toStdString() +
                             (index.data(TaskRowDelegate::completedRole).toBool() ? " (done)" : ""));
        }
        return titles;
    }
    std::vector<std::string> listNames(const TasksView& view) const {
        std::vector<std::string> names;
        for (int row = 0; row < view.lists().count(); ++row)
            names.push_back(view.lists().item(row)->text().toStdString());
        return names;
    }
    // Empty stands for no toast, which lets a test wait for one to come or to go.
    std::string toast() { return sample.toasts().current() ? sample.toasts().current()->message : ""; }

    SampleTasks sample;
};

TEST_F(TasksViewTest, ShowsEveryAccountsListsInOneColumnAndTheSelectedListsTasks) {
    BusyLists lists(sample);
    ASSERT_TRUE(sample.start(BusyLists::lists, BusyLists::errandTasks));
    TasksView view(sample.library());
    show(view);

    // Sorted by name across both accounts, so the two lists named "Groceries" are neighbours.
    EXPECT_EQ(listNames(view),
              (std::vector<std::string>{"Errands", "Groceries", "Groceries", "Release 4.2"}));
    EXPECT_EQ(view.lists().currentRow(), 0);
    EXPECT_FALSE(view.showsNoTasks());
    EXPECT_EQ(rowTitles(view), (std::vector<std::string>{
                                   "Renew passport", "Book dentist", "(No title)", "Return library books",
                                   "Pick up dry cleaning (done)", "Pay electricity bill (done)"}));
    const auto index = [&](int row) { return view.taskModel().index(row, 0); };
    // In a zone behind UTC this instant is still 4 March, so a conversion to local time would show
    // "Mar 4".
    EXPECT_EQ(view.rowDelegate().dueText(index(0)), "Mar 5") << "a date at 00:00 UTC shows its own day";
    EXPECT_EQ(view.rowDelegate().dueText(index(2)), "");
    EXPECT_FALSE(index(3).data(TaskRowDelegate::notesRole).isValid()) << "empty notes show no line";

    // The two lists named alike are two lists: each row selects its own.
    view.lists().setCurrentRow(2);
    const auto chosen = sample.library().selectedListID();
    view.lists().setCurrentRow(1);
    EXPECT_NE(sample.library().selectedListID(), chosen);
    // Either outcome will do here; the steps below settle which list is which: row 2 holds "Oat
    // milk" and row 1 is empty.
    ASSERT_TRUE(pumpUntil([&] { return view.showsNoTasks() || rowTitles(view).size() == 1; }));
    view.lists().setCurrentRow(2);
    EXPECT_EQ(sample.library().selectedListID(), chosen);
    EXPECT_TRUE(pumpUntil([&] { return rowTitles(view) == std::vector<std::string>{"Oat milk"}; }));
    view.lists().setCurrentRow(1);
    EXPECT_TRUE(pumpUntil([&] { return view.showsNoTasks(); })) << "a list without tasks";
}

TEST_F(TasksViewTest, ARefusedAddKeepsTheTypedTitleAndARefusedCompletionPutsTheRowBack) {
    BusyLists lists(sample);
    ASSERT_TRUE(sample.start(BusyLists::lists, BusyLists::errandTasks));
    TasksView view(sample.library());
    show(view);

    QTest::keyClicks(&view.newTaskField(), "  Buy stamps ");
    EXPECT_EQ(sample.library().newTaskTitle(), "  Buy stamps ");
    QTest::keyClick(&view.newTaskField(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !toast().empty(); }));
    EXPECT_EQ(toast(), "Add task did not go through; the list is back as it was.");
    // Six rows are also the count before the add, so this check says something only once the toast
    // has come.
    EXPECT_TRUE(pumpUntil([&] { return rowTitles(view).size() == BusyLists::errandTasks; }));
    EXPECT_EQ(view.newTaskField().text(), "  Buy stamps ") << "so it can be sent again";

    // The old toast would satisfy the next wait at once, so it has to be gone first.
    sample.toasts().dismiss(sample.toasts().current()->id);
    ASSERT_TRUE(pumpUntil([&] { return toast().empty(); }));
    const auto before = rowTitles(view);
    // visualRect answers in viewport coordinates and item views take their mouse events there, so
    // the click is sent to the viewport.
    const QRect row = view.tasks().visualRect(view.taskModel().index(0, 0));
    QTest::mouseClick(view.tasks().viewport(), Qt::LeftButton, {},
                      TaskRowDelegate::controlRect(row).center());
    ASSERT_TRUE(pumpUntil([&] { return !toast().empty(); }));
    EXPECT_EQ(toast(), "Complete task did not go through; the list is back as it was.");
    // Completed in the store first, then put back open in its place.
    EXPECT_TRUE(pumpUntil([&] { return rowTitles(view) == before; }));

    // A click beside the control is no toggle.
    sample.toasts().dismiss(sample.toasts().current()->id);
    ASSERT_TRUE(pumpUntil([&] { return toast().empty(); }));
    QTest::mouseClick(view.tasks().viewport(), Qt::LeftButton, {}, row.center());
    // That nothing happens cannot be waited for, so the pump runs its full time to give an
    // unwanted toast the chance to appear.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(toast(), "");
}

TEST_F(TasksViewTest, WithoutListsShowsNoTasksAndAFailureLinePerAccount) {
    sample.addAccount("ada@example.com");
    sample.addAccount("bob@example.com");
    sample.library().start();
    TasksView view(sample.library());
    show(view);
    EXPECT_EQ(view.lists().count(), 0);
    EXPECT_TRUE(view.showsNoTasks());
    EXPECT_TRUE(view.newTaskField().isEnabled());
    // An account's sync has to fail before its line appears, hence the wait.
    ASSERT_TRUE(pumpUntil([&] { return view.failureLines().size() == 2; }));
    EXPECT_TRUE(view.failureLines()[0]->text().startsWith("Could not read the tasks: "))
        << view.failureLines()[0]->text().toStdString();

    // Return with no list selected adds nothing, and the field keeps its text.
    QTest::keyClicks(&view.newTaskField(), "Call Bob");
    QTest::keyClick(&view.newTaskField(), Qt::Key_Return);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(view.newTaskField().text(), "Call Bob");
    EXPECT_EQ(toast(), "");
}

// The long text is 12 times 29 characters, 348 in all, far more than three lines of 220 pixels
// hold, so the limit cuts it. "Offline." shows that the limit is a maximum and not a fixed count.
TEST(NoticeLine, WrapsAtWordsAndCutsAfterItsLines) {
    NoticeLine line("exclamationmark.triangle", QString("Google could not be reached. ").repeated(12), 3);
    line.resize(220, line.heightForWidth(220));
    EXPECT_EQ(line.lineCount(), 3);
    NoticeLine shortLine("exclamationmark.triangle", "Offline.", 3);
    shortLine.resize(220, shortLine.heightForWidth(220));
    EXPECT_EQ(shortLine.lineCount(), 1);
}

} // namespace
