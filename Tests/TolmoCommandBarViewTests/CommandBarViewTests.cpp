/*
 * Sends key events to the bar's field and checks what the model, the widgets and the recorded runs
 * show afterwards. The fixture connects the chain: bindings() feeds the model, the model feeds the
 * view, and the view sits in a shown, active window. Commands that run leave their id in `runs`,
 * and an Escape that reaches the key road raises `closes`. A test that needs folder values fills
 * `folders` before it types the command, since the binding reads that member when asked.
 */
#include "TolmoCommandBar/CommandBarModel.h"
#include "TolmoCommandBar/Views/CommandBarField.h"
#include "TolmoCommandBar/Views/CommandBarView.h"
#include "TolmoCommandBar/Views/CommandCandidateRow.h"
#include "TolmoCommandBar/Views/CommandChipView.h"
#include "TolmoCommandBarTests/CommandBarTesting.h"
#include "TolmoCommon/Views/KeyEventFilter.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

const Catalogue catalogue;

// A window hosting the bar over the test catalogue, with the application's one key road installed: it
// acts on Escape only (closing the bar, as the window's key monitor does) and lets every other key reach
// the focused widget.
class CommandBarViewTest : public ::testing::Test {
protected:
    // The closures capture `this` and use members. The window has to be shown and active before
    // the focus is set, because a widget has the keyboard focus only in the active window.
    CommandBarViewTest()
        : model([this] { return bindings(); }), keyRoad([this](const KeyEventFilter::Delivery& delivery) {
              if (delivery.press.reading().kind != KeyPress::Reading::Kind::escape)
                  return false;
              // Escape is claimed in every phase but counted in the perform phase alone, so one
              // key press adds one to `closes` however many phases deliver it.
              if (delivery.phase == KeyEventFilter::Phase::perform)
                  ++closes;
              return true;
          }) {
        // A layout constructed with a widget installs itself there, which is why window.layout()
        // is set two lines on. Adding the view makes it a child of the window, which then owns and
        // deletes it.
        new QVBoxLayout(&window);
        view = new CommandBarView(model);
        window.layout()->addWidget(view);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
    }

    // Two commands stand out: move gets the folder values and markRead is refused with a reason.
    // The others have default options apart from the run that records them.
    std::vector<CommandBinding> bindings() {
        std::vector<CommandBinding> list;
        for (const auto& command : commands) {
            CommandBinding::Options options;
            if (command.id == catalogue.move.id) {
                // Reads `folders` at the time of the call and ignores the typed word, so a test
                // gets back its whole list, unfiltered.
                options.values = [this](const CommandParameter&, std::string_view) { return folders; };
            }
            if (command.id == catalogue.markRead.id)
                options.unavailableReason = [] {
                    return std::optional<std::string>("No message is chosen.");
                };
            // The id is captured by value, so the closure doesn't depend on the loop's reference.
            list.emplace_back(
                command, [this, id = command.id](const CommandArguments&) { runs.push_back(id.rawValue); },
                std::move(options));
        }
        return list;
    }

    // A row that exists but is hidden is left out. The arrow test relies on the order of the
    // result: its index has to agree with model.selection().
    std::vector<CommandCandidateRow*> shownRows() const {
        std::vector<CommandCandidateRow*> shown;
        for (auto* row : view->findChildren<CommandCandidateRow*>()) {
            if (row->isVisible())
                shown.push_back(row);
        }
        return shown;
    }

    // Visibility isn't asked here, so a chip that was merely hidden would still count. The tests
    // that expect no chips need them gone from the view's object tree.
    Strings chipTexts() const {
        Strings texts;
        for (auto* chip : view->findChildren<CommandChipView*>())
            texts.push_back(chip->text().toStdString());
        return texts;
    }

    // Finds the first label with text anywhere under the view, hidden or not, and gives null when
    // there is none. Callers therefore check both the pointer and isVisible().
    QLabel* refusal() const {
        for (auto* label : view->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                return label;
        }
        return nullptr;
    }

    // Members are built in the order of declaration: the lists come ahead of the model, whose
    // closure reads them. Destruction runs backwards, so the window deletes the view while the
    // model it refers to still exists.
    std::vector<AppCommand> commands = catalogue.all();
    std::vector<CommandValue> folders;
    Strings runs;
    int closes = 0;
    CommandBarModel model;
    KeyEventFilter keyRoad;
    QWidget window;
    CommandBarView* view = nullptr;
};

} // namespace

// Tab turns the word into a chip and empties the field, and Return then runs the command from the
// chip alone.
TEST_F(CommandBarViewTest, TypingTabAndReturnRunTheCommandThroughTheKeyRoad) {
    QTest::keyClicks(&view->field(), "arch");
    EXPECT_EQ(model.buffer(), "arch");
    ASSERT_EQ(shownRows().size(), 1u);
    EXPECT_EQ(shownRows()[0]->candidate().name, "archive");
    EXPECT_TRUE(shownRows()[0]->isHighlighted());

    QTest::keyClick(&view->field(), Qt::Key_Tab);
    EXPECT_EQ(chipTexts(), Strings{"archive"});
    EXPECT_EQ(view->field().text(), "");
    EXPECT_TRUE(view->field().hasFocus());

    QTest::keyClick(&view->field(), Qt::Key_Return);
    EXPECT_EQ(runs, Strings{"message.archive"});
    EXPECT_TRUE(chipTexts().empty());
}

TEST_F(CommandBarViewTest, BackspaceInAnEmptyFieldTakesTheLastChipBack) {
    // The trailing space is enough to turn "move" into a chip, with no Tab.
    QTest::keyClicks(&view->field(), "move ");
    QTest::keyClicks(&view->field(), "t");
    QTest::keyClick(&view->field(), Qt::Key_Tab); // the keyword "to"
    EXPECT_EQ(chipTexts(), (Strings{"move", "to"}));

    QTest::keyClicks(&view->field(), "ab");
    QTest::keyClick(&view->field(), Qt::Key_Backspace); // deletes a character
    EXPECT_EQ(view->field().text(), "a");
    EXPECT_EQ(chipTexts(), (Strings{"move", "to"}));
    QTest::keyClick(&view->field(), Qt::Key_Backspace);
    // The chip returns as editable text, so field and model both hold "to" again, not an empty
    // line.
    QTest::keyClick(&view->field(), Qt::Key_Backspace); // the field is empty: the chip comes back
    EXPECT_EQ(chipTexts(), Strings{"move"});
    EXPECT_EQ(view->field().text(), "to");
    EXPECT_EQ(model.buffer(), "to");
}

TEST_F(CommandBarViewTest, TheArrowsMoveTheHighlightOverTheFirstEightRowsOnly) {
    // Twelve folders are more than the bar shows, so the limit on rows is put to use.
    for (int i = 0; i < 12; ++i)
        folders.push_back(value("Folder " + std::to_string(i + 1)));
    QTest::keyClicks(&view->field(), "move ");
    ASSERT_EQ(shownRows().size(), CommandBarModel::shownCandidates);
    // Eleven steps from the first row would reach index 11 without a limit and index 3 (11 modulo
    // 8) if the highlight wrapped around. Ending at 7 shows that it stops at the last shown row.
    for (int i = 0; i < 11; ++i)
        QTest::keyClick(&view->field(), Qt::Key_Down);
    EXPECT_EQ(model.selection(), 7u);
    EXPECT_TRUE(shownRows()[7]->isHighlighted());
    EXPECT_FALSE(shownRows()[0]->isHighlighted());
    QTest::keyClick(&view->field(), Qt::Key_Up);
    EXPECT_TRUE(shownRows()[6]->isHighlighted());
    QTest::keyClick(&view->field(), Qt::Key_Return);
    ASSERT_EQ(runs, Strings{"message.move"});
}

TEST_F(CommandBarViewTest, ARefusalShowsUnderTheLineUntilSomethingIsTyped) {
    QTest::keyClicks(&view->field(), "mark read");
    ASSERT_EQ(shownRows().size(), 1u);
    EXPECT_EQ(shownRows()[0]->candidate().unavailableReason, "No message is chosen.");
    QTest::keyClick(&view->field(), Qt::Key_Return);
    // An assertion, not an expectation: the lines below dereference the label.
    ASSERT_TRUE(refusal());
    EXPECT_TRUE(refusal()->isVisible());
    EXPECT_EQ(refusal()->text(), "No message is chosen.");
    // Plain text makes the label show any markup in a reason literally.
    EXPECT_EQ(refusal()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(runs.empty());

    QTest::keyClicks(&view->field(), "x");
    EXPECT_FALSE(model.message());
    // Either outcome will do: the label has lost its text, or it still has it but is hidden.
    EXPECT_FALSE(refusal() && refusal()->isVisible());
}

TEST_F(CommandBarViewTest, TabKeepsTheFocusAndEscapeGoesToTheWindowsKeyRoad) {
    QTest::keyClicks(&view->field(), "zzz");
    // Nothing matches "zzz", so there is nothing to complete. Qt would by default move the focus
    // on Tab and Backtab, and the bar has to keep it even then.
    QTest::keyClick(&view->field(), Qt::Key_Tab);
    QTest::keyClick(&view->field(), Qt::Key_Backtab);
    EXPECT_TRUE(view->field().hasFocus());
    EXPECT_EQ(view->field().text(), "zzz");
    EXPECT_TRUE(shownRows().empty());

    QTest::keyClick(&view->field(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(view->field().text(), "zzz"); // the bar's state is the shell's to reset
}

// The line comes back as one chip, "get mail", though it was typed as two words. Down from the
// newest line leads back to the empty bar.
TEST_F(CommandBarViewTest, UpOnAnEmptyBarShowsTheLastLineRun) {
    QTest::keyClicks(&view->field(), "get mail");
    QTest::keyClick(&view->field(), Qt::Key_Return);
    ASSERT_EQ(runs, Strings{"mail.get"});
    QTest::keyClick(&view->field(), Qt::Key_Up);
    EXPECT_EQ(chipTexts(), Strings{"get mail"});
    QTest::keyClick(&view->field(), Qt::Key_Down);
    EXPECT_TRUE(chipTexts().empty());
}

TEST_F(CommandBarViewTest, ThePanelIsOfItsFixedWidthWhateverItShows) {
    // The view is wider than the panel by the shadow's margin on both the left and the right.
    auto panelWidth = [&] { return view->width() - 2 * CommandBarView::shadowMargin; };
    EXPECT_EQ(panelWidth(), CommandBarView::panelWidth);
    QTest::keyClicks(&view->field(), "s");
    EXPECT_EQ(panelWidth(), CommandBarView::panelWidth);
    EXPECT_FALSE(shownRows().empty());
}
