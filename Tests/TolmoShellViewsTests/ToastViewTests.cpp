/*
 * Raises toasts in a queue and checks what the view over it shows, where it sits and what clicks
 * do to it. The view is a child of a 1000 by 700 window and follows the queue, while a tap on the
 * view acts back on the queue. No test moves the manual clock, so the changes come from the calls
 * and clicks alone.
 */
#include "TolmoCommon/Toasts.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoShell/Views/ToastView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

using namespace tolmo;

namespace {

// A toast view at the bottom of a window-sized parent; the fades never run (the loop is never run).
class ToastViewTest : public ::testing::Test {
protected:
    ToastViewTest() {
        window.resize(1000, 700);
        view = new ToastView(*toasts, &window);
        window.show();
    }

    boost::asio::io_context loop;
    ManualClock clock;
    // Built on clock and loop, so it is declared after them; window, which owns the view, comes
    // later still and is destroyed before the queue.
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(clock, loop.get_executor());
    QWidget window;
    ToastView* view;
};

TEST_F(ToastViewTest, WithoutAToastNothingIsDrawnAndNothingCatchesClicks) {
    EXPECT_TRUE(view->isHidden());
    // The point is midway across and 30 pixels above the bottom edge, where a toast would lie;
    // childAt passes over hidden children.
    EXPECT_EQ(window.childAt(500, 670), nullptr);
}

TEST_F(ToastViewTest, EachKindShowsItsPartsAndAnswersATapAsItsKindDoes) {
    struct Case {
        const char* name;
        std::function<void(Toasts&)> raise;
        bool spinner;
        bool button;
        bool upAfterTap;
    } cases[] = {
        {"running", [](Toasts& toasts) { (void)toasts.busy("Moving 3 messages…"); }, true, false, true},
        {"result", [](Toasts& toasts) { toasts.show("Archived."); }, false, false, false},
        {"result with action",
         [](Toasts& toasts) {
             toasts.show("Archived.", ToastAction{"Undo", [] {}});
         },
         false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue each: a running toast would come back from behind a result.
        toasts = std::make_shared<Toasts>(clock, loop.get_executor());
        delete view;
        view = new ToastView(*toasts, &window);
        c.raise(*toasts);
        ASSERT_FALSE(view->isHidden());
        EXPECT_EQ(view->showsSpinner(), c.spinner);
        EXPECT_EQ(!view->action().isHidden(), c.button);
        // Four pixels from the left edge keeps the tap on the toast itself, away from the action
        // button.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(4, view->height() / 2));
        EXPECT_EQ(toasts->current().has_value(), c.upAfterTap);
        EXPECT_EQ(!view->isHidden(), c.upAfterTap);
    }
}

TEST_F(ToastViewTest, TheActionRunsOnceAndTheToastStaysWithoutItsButton) {
    int runs = 0;
    toasts->show("Archived.", ToastAction{"Undo", [&] { ++runs; }});
    ASSERT_EQ(view->action().text().toStdString(), "Undo");
    // mouseClick needs a non-const widget, while action() gives out a const one.
    QTest::mouseClick(const_cast<QPushButton*>(&view->action()), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(view->isHidden());
    EXPECT_TRUE(view->action().isHidden());
    EXPECT_EQ(view->message().text().toStdString(), "Archived.");
}

TEST_F(ToastViewTest, SitsCentredSixteenPixelsAboveTheBottomAndFollowsItsText) {
    toasts->show("Archived.");
    // A copy, since geometry() returns a reference that would follow the longer text below.
    const QRect short_ = view->geometry();
    // QRect::bottom() is top + height - 1, hence the + 1 to reach the real edge.
    EXPECT_EQ(short_.bottom() + 1, window.height() - ToastView::bottomInset);
    EXPECT_NEAR(short_.center().x(), window.width() / 2, 1);

    toasts->show("The message could not be moved to Archive: the server closed the connection.");
    EXPECT_GT(view->width(), short_.width());
    EXPECT_NEAR(view->geometry().center().x(), window.width() / 2, 1);
    EXPECT_EQ(view->geometry().bottom() + 1, window.height() - ToastView::bottomInset);
}

TEST_F(ToastViewTest, MarkupInAMessageIsShownAsItsCharacters) {
    toasts->show("<b>Re: lunch</b> & more");
    // A QLabel left on its default AutoText could take the tags for rich text.
    EXPECT_EQ(view->message().textFormat(), Qt::PlainText);
    EXPECT_EQ(view->message().text().toStdString(), "<b>Re: lunch</b> & more");
}

} // namespace
