/*
 * Puts the window's confirmation questions through real key presses, clicks and closes, and checks
 * which outcome comes back to whoever asked. A question is asked from a coroutine on a private
 * loop, the test acts on the dialog that appears over the window, and settling then lets the
 * coroutine store its outcome before Qt's pending events are delivered. The queue of questions,
 * the window and the recorded outcomes belong to the fixture, so a test begins with nothing asked.
 */
#include "TolmoCommon/Confirmations.h"
#include "TolmoShell/Views/ConfirmationDialog.h"
#include "TolmoShell/Views/ConfirmationSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace tolmo;

namespace {

// Without a label for the last argument the request offers no checkbox, which is the case most
// tests want.
ConfirmationRequest request(std::string title, std::optional<std::string> stopAsking = std::nullopt) {
    return {std::move(title),     "The messages are moved to Trash.", "Keep", "Delete", true,
            std::move(stopAsking)};
}

// The window's sheets over a queue whose askers run on a loop of their own, polled after each step.
class ConfirmationSheetsTest : public ::testing::Test {
protected:
    // The sheets are built from the queue and the window, so both must stay declared above them
    // among the members.
    ConfirmationSheetsTest() : sheets(confirmations, window) {
        window.resize(900, 600);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Starts the asker and polls once, so the coroutine runs as far as its wait for an answer. The
    // tests rely on the first question's dialog being up when this returns.
    void ask(ConfirmationRequest request) {
        boost::asio::co_spawn(
            loop,
            [this, request = std::move(request)]() -> boost::asio::awaitable<void> {
                // The function object given to co_spawn lives as long as the coroutine, so the
                // captured request is still there after the wait. The outcome is stored only once
                // the question is answered.
                outcomes.push_back(co_await confirmations.ask(request));
            },
            boost::asio::detached);
        loop.poll();
        // A poll that leaves the loop without work stops it, and a stopped loop runs nothing more
        // until it is restarted.
        loop.restart();
    }
    void settle() {
        loop.poll();
        loop.restart();
        QApplication::processEvents();
    }
    // Call it only while a question is up, because it returns a reference to the dialog.
    ConfirmationDialog& shown() {
        EXPECT_NE(sheets.shown(), nullptr);
        return *sheets.shown();
    }

    boost::asio::io_context loop;
    Confirmations confirmations;
    QWidget window;
    ConfirmationSheets sheets;
    std::vector<ConfirmationOutcome> outcomes;
};

// Two ways of not confirming are kept apart: key 1 and the second button give second, while Escape
// and closing the dialog give no.
TEST_F(ConfirmationSheetsTest, EachKeyAndTheWindowsCloseGiveTheirAnswer) {
    struct Case {
        const char* name;
        std::function<void(ConfirmationDialog&)> act;
        ConfirmationAnswer answer;
    } cases[] = {
        {"1", [](ConfirmationDialog& d) { QTest::keyClick(&d, Qt::Key_1); }, ConfirmationAnswer::second},
        {"2", [](ConfirmationDialog& d) { QTest::keyClick(&d, Qt::Key_2); }, ConfirmationAnswer::yes},
        {"Return", [](ConfirmationDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
         ConfirmationAnswer::yes},
        {"Escape", [](ConfirmationDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
         ConfirmationAnswer::no},
        {"close", [](ConfirmationDialog& d) { d.close(); }, ConfirmationAnswer::no},
        {"second button", [](ConfirmationDialog& d) { d.secondButton().click(); },
         ConfirmationAnswer::second},
        {"confirm button", [](ConfirmationDialog& d) { d.confirmButton().click(); }, ConfirmationAnswer::yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that index 0 below is this case's outcome.
        outcomes.clear();
        ask(request("Delete 3 messages?"));
        ASSERT_NE(sheets.shown(), nullptr);
        EXPECT_EQ(shown().windowModality(), Qt::WindowModal);
        c.act(shown());
        settle();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].answer, c.answer);
        // The queue and the sheet must both be empty before the next turn, or its question would
        // wait behind this one.
        EXPECT_FALSE(confirmations.question().has_value());
        EXPECT_EQ(sheets.shown(), nullptr);
    }
}

TEST_F(ConfirmationSheetsTest, TheStopAskingBoxGoesWithTheAnswerOnlyWhenOffered) {
    ask(request("Delete 3 messages?", "Don't ask again"));
    ASSERT_NE(shown().stopAsking(), nullptr);
    shown().stopAsking()->setChecked(true);
    QTest::keyClick(&shown(), Qt::Key_1);
    settle();

    ask(request("Delete 3 messages?"));
    EXPECT_EQ(shown().stopAsking(), nullptr);
    QTest::keyClick(&shown(), Qt::Key_2);
    settle();

    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], (ConfirmationOutcome{ConfirmationAnswer::second, true}));
    // A box that was not offered gives no value at all, which differs from false for a box left
    // unticked.
    EXPECT_EQ(outcomes[1], (ConfirmationOutcome{ConfirmationAnswer::yes, std::nullopt}));
}

TEST_F(ConfirmationSheetsTest, ASecondQuestionWaitsUntilTheFirstIsAnswered) {
    ask(request("Quit tolmo?"));
    ask(request("Delete 3 messages?"));
    ConfirmationDialog* first = sheets.shown();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window.findChildren<ConfirmationDialog*>().size(), 1);
    QTest::keyClick(first, Qt::Key_Escape);
    // Settling after the first answer is what brings up the waiting question.
    settle();
    ASSERT_NE(sheets.shown(), nullptr);
    EXPECT_NE(sheets.shown(), first);
    EXPECT_EQ(sheets.shown()->windowTitle().toStdString(), "Delete 3 messages?");
    // A key that reaches the answered dialog late answers nothing.
    QTest::keyClick(&shown(), Qt::Key_2);
    settle();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].answer, ConfirmationAnswer::no);
    EXPECT_EQ(outcomes[1].answer, ConfirmationAnswer::yes);
}

TEST_F(ConfirmationSheetsTest, ALongMessageWrapsAndMakesTheDialogTallerNotWider) {
    ask(request("Quit tolmo?"));
    const QSize oneLine = shown().sizeHint();
    QTest::keyClick(&shown(), Qt::Key_1);
    settle();
    auto tall = request("Quit tolmo?");
    tall.message = std::string(40, ' ');
    // Forty spaces and sixty times the six characters of "draft " make 400 characters, far more
    // than one line of the sheet holds.
    for (int word = 0; word < 60; ++word)
        tall.message += "draft ";
    ask(tall);
    shown().adjustSize();
    EXPECT_EQ(shown().width(), ConfirmationDialog::sheetWidth);
    EXPECT_GT(shown().sizeHint().height(), oneLine.height() + 40);
    EXPECT_TRUE(shown().message().wordWrap());
}

TEST_F(ConfirmationSheetsTest, TextFromTheRequestIsShownAsItsCharacters) {
    ask({"Delete <b>\"Q3 & Q4\"</b>?", "<img src=x>", "Keep", "Delete", false, std::nullopt});
    EXPECT_EQ(shown().message().textFormat(), Qt::PlainText);
    EXPECT_EQ(shown().message().text().toStdString(), "<img src=x>");
    // The button's label carries the number of the key that presses it.
    EXPECT_EQ(shown().confirmButton().text().toStdString(), "2   Delete");
}

} // namespace
