/*
 * Checks the window shown when the application's data cannot be opened: that it renders a long
 * error as wrapped plain text within its size, and that closing it by either way is reported once.
 */
#include "TolmoShell/Views/FailureWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolmo;

namespace {

// Long enough to need several lines and carrying a <b> tag, so one text serves both the wrapping
// and the plain text checks.
const QString migrationFailure = QStringLiteral(
    "The mail database could not be brought up to date: the update to version 14 failed (disk I/O error). "
    "The database was put back as it was; a copy is at "
    "/home/someone/.local/share/app.tolmo.client/mail.sqlite.before-14 <b>for support</b>.");

TEST(FailureWindow, ShowsItsHeadingAndTheErrorsSentenceWrappedAsPlainTextInAtLeast500By300) {
    FailureWindow window(migrationFailure);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("tolmo"));
    EXPECT_EQ(FailureWindow::heading(), QStringLiteral("tolmo Cannot Open Its Data"));
    EXPECT_GE(window.width(), 500);
    EXPECT_GE(window.height(), 300);

    const QLabel& reason = window.reason();
    EXPECT_EQ(reason.text(), migrationFailure);
    EXPECT_EQ(reason.textFormat(), Qt::PlainText) << "a path or a server's words never render as markup";
    // The sentence wraps inside the window instead of widening it past its edges.
    window.resize(FailureWindow::minimumContent);
    // Lets the layout take the new size before the label is measured.
    QCoreApplication::processEvents();
    EXPECT_LE(window.width(), 520);
    EXPECT_LE(reason.geometry().right(), window.width());
    EXPECT_GT(reason.height(), 2 * reason.fontMetrics().height()) << "on several lines";
}

// Nothing else of the application exists behind it: closing it, by the window's close or by Quit, ends
// the run.
TEST(FailureWindow, ClosingItOrItsQuitButtonSaysTheApplicationEnds) {
    // A new window and a new spy for each way, so the count starts from zero.
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "Quit" : "the window's close");
        FailureWindow window(QStringLiteral("Permission denied"));
        window.show();
        QSignalSpy closed(&window, &FailureWindow::closed);
        if (byButton)
            QTest::mouseClick(&window.quitButton(), Qt::LeftButton);
        else
            window.close();
        // Exactly one: the button must not report the end a second time when the window goes away
        // with it.
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(window.isVisible());
    }
}

} // namespace
