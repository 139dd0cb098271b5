// The shortcuts sheet over the shipped shortcuts and the shell's window commands.

#include "TolmoCommon/Views/TokenText.h"
#include "TolmoShell/Views/ShortcutOverview.h"
#include "TolmoShellTests/WindowFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tolmo::testing {
namespace {

struct ShortcutOverviewTest : ::testing::Test, WindowFixture {
    ShortcutOverview sheet{registry, [this] { return commands->availableCommands(); }};
};

// Balanced as the weights say: General and Mail on the left, the rest on the right, the desktop's last.
TEST_F(ShortcutOverviewTest, ListsTheGroupsInTwoBalancedColumnsWithTheSystemsLast) {
    EXPECT_EQ(sheet.size(), ShortcutOverview::sheetSize);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Keyboard Shortcuts"));
    EXPECT_EQ(sheet.groupTitles(), (QStringList{"GENERAL", "MAIL", "NAVIGATION", "VIEW", "SYSTEM"}));
}

// A chord taken away while the sheet is open: its row says so at once.
TEST_F(ShortcutOverviewTest, FollowsTheRegistryWhileOpen) {
    const auto notAssigned = [this] {
        int found = 0;
        for (auto* widget : sheet.findChildren<QWidget*>()) // TokenText has no meta-object of its own
            if (auto* label = dynamic_cast<TokenText*>(widget))
                found += label->text() == QStringLiteral("Not assigned");
        return found;
    };
    const int before = notAssigned();
    registry.setChords({}, "commandBar.open");
    QCoreApplication::processEvents();
    EXPECT_EQ(notAssigned(), before + 1);
    EXPECT_EQ(sheet.groupTitles().size(), 5);
}

TEST_F(ShortcutOverviewTest, DoneAndEscapeCloseIt) {
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Done");
        sheet.show();
        QSignalSpy finished(&sheet, &QDialog::finished);
        if (byEscape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet.findChild<QPushButton*>(), Qt::LeftButton);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(sheet.isVisible());
    }
}

} // namespace
} // namespace tolmo::testing
