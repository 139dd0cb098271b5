// Composer windows over the real library and store, sending to the real submission server of the tests.

#include "Pumping.h"
#include "TolmoCommon/Views/ShortcutTargetAnchor.h"
#include "TolmoCompose/Views/AttachmentStrip.h"
#include "TolmoCompose/Views/ComposeView.h"
#include "TolmoCompose/Views/ComposerWindow.h"
#include "TolmoCompose/Views/EditorWebView.h"
#include "TolmoComposeTests/ComposerFixture.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMailWebViewTests/WebEngineTesting.h"
#include "TolmoShell/DefaultShortcuts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Kind = ReplyDraft::Kind;

// An HTML message to the account's own address. Its subject is how the tests find it in the list,
// and its one sentence is what a reply must quote.
const std::string lunch = "From: Ann <ann@example.com>\r\n"
                          "To: me@x.org\r\n"
                          "Subject: Lunch\r\n"
                          "Date: Mon, 2 Mar 2026 09:00:00 +0000\r\n"
                          "Message-ID: <lunch@example.com>\r\n"
                          "Content-Type: text/html; charset=utf-8\r\n\r\n"
                          "<p>See you at noon.</p>\r\n";

// Drives a ComposerWindow as a user would, with keys, clicks and dialogs, while pump runs the
// event loops until a condition holds or time runs out. The base fixture supplies the store, the
// library and the submission server; this one adds the shortcut registry and helpers for the
// window, its web editor and the question on closing. Work in the editor and in sending is
// asynchronous, so tests wait for a visible result before the next step.
struct ComposerWindowTest : ComposerFixture {
    ShortcutRegistry shortcuts{DefaultShortcuts::bindings({}), DefaultShortcuts::systemShortcuts(), settings};
    // Counts calls of the factory given to the window, so a test can tell whether the window asked
    // for a second model.
    int modelsMade = 0;

    // The window of `model`, on screen, its editor loaded.
    std::unique_ptr<ComposerWindow> window(std::shared_ptr<ComposerModel> model) {
        auto made = std::make_unique<ComposerWindow>(shortcuts, [this, model] {
            ++modelsMade;
            return model;
        });
        made->resize(700, 560);
        made->show();
        // The view and its editor may not exist yet, so the condition checks each pointer before
        // it uses it.
        EXPECT_TRUE(pump(context, [&] {
            return made->view() && made->view()->editor() && made->view()->editor()->isLoaded();
        })) << "the editor never loaded";
        // The window reads the editor's starting text once its page is there.
        pumpFor(context, std::chrono::milliseconds(100));
        return made;
    }
    void type(EditorWebView& editor, const QString& keys) {
        editor.window()->activateWindow();
        editor.setFocus();
        // A web view takes keyboard input in an inner widget, its focus proxy. Keys sent to the
        // view itself would not reach the page, so the view is only the fallback.
        QTest::keyClicks(editor.focusProxy() ? editor.focusProxy() : &editor, keys);
    }
    // Reads the editor's markup as it is now. The script's answer comes through a callback, so
    // this pumps until it arrives and returns an empty string if it does not. Tests also call it
    // inside another pump's condition, which nests the two waits.
    std::string editorHTML(EditorWebView& editor) {
        std::optional<std::string> html;
        editor.run("document.getElementById('editor').innerHTML",
                   [&](const QVariant& value) { html = value.toString().toStdString(); });
        pump(context, [&] { return html.has_value(); });
        return html.value_or("");
    }
    // The question on closing, once it is asked.
    QMessageBox* question(ComposerWindow& window) {
        pump(
            context, [&] { return window.closeQuestion() != nullptr; }, std::chrono::seconds(3));
        // Null here means that no question came within the three seconds, so a test that expects
        // none waits out the full time.
        return window.closeQuestion();
    }
    // Matches a button by its exact label and gives null when the box has none of that name.
    QAbstractButton* button(QMessageBox& box, const QString& text) {
        for (auto* each : box.buttons())
            if (each->text() == text)
                return each;
        return nullptr;
    }
};

TEST_F(ComposerWindowTest, theWindowIsTitledByItsSubjectKeepsItsModelAndIsItsShortcutTarget) {
    inboxHolding({});
    auto model = composer();
    auto shown = window(model);
    EXPECT_EQ(shown->windowTitle(), "New Message");
    EXPECT_EQ(shown->minimumSize(), QSize(620, 480));
    // The model, not the window, is what shortcuts act on, and it is found through the window's
    // anchor.
    EXPECT_EQ(ShortcutTargetAnchor::target(shown.get()), model);
    EXPECT_FALSE(shown->view()->from().isVisible()) << "one account: no From row";
    EXPECT_EQ(shown->sendButton().toolTip(), "Send the message (Ctrl+Return)");
    EXPECT_EQ(shown->attachButton().toolTip(), "Attach files (Ctrl+Shift+A)");

    // The subject has characters that mean something in markup and in menu labels; field, model
    // and title must all carry them unchanged.
    QTest::keyClicks(&shown->view()->subject(), "Plans & <b>");
    EXPECT_EQ(model->subject(), "Plans & <b>");
    EXPECT_EQ(shown->windowTitle(), "Plans & <b>");
    // Emptying the field brings back the default title, so the title follows the subject both
    // ways.
    shown->view()->subject().selectAll();
    QTest::keyClick(&shown->view()->subject(), Qt::Key_Backspace);
    EXPECT_EQ(model->subject(), "");
    EXPECT_EQ(shown->windowTitle(), "New Message");

    // Hidden and shown again, it keeps its model and what was typed.
    QTest::keyClicks(&shown->view()->to(), "bob@example.com");
    shown->hide();
    shown->show();
    pumpFor(context, std::chrono::milliseconds(50));
    // Still one after hiding and showing, so showing the window again did not call the factory.
    EXPECT_EQ(modelsMade, 1);
    EXPECT_EQ(shown->view()->to().text(), "bob@example.com");
}

TEST_F(ComposerWindowTest, theButtonsShowTheChordsInForceAndOnlyThoseAMenuCouldShow) {
    inboxHolding({});
    auto shown = window(composer());
    using Mods = KeyChord::Modifiers;
    // A single key types text: no button shows it.
    ASSERT_EQ(shortcuts.setChords({KeyChord{KeyChord::Key::character('s'), Mods::shift}}, "mail.send"),
              std::nullopt);
    EXPECT_EQ(shown->sendButton().toolTip(), "Send the message");
    // With two chords the tooltip skips the one it cannot show and takes the next: Shift+S is
    // passed over and Command+Shift+M appears as Ctrl+Shift+M.
    ASSERT_EQ(shortcuts.setChords({KeyChord{KeyChord::Key::character('s'), Mods::shift},
                                   KeyChord{KeyChord::Key::character('m'), Mods::command | Mods::shift}},
                                  "mail.send"),
              std::nullopt);
    EXPECT_EQ(shown->sendButton().toolTip(), "Send the message (Ctrl+Shift+M)");
    // With no chord left, the tooltip is the bare label without brackets.
    shortcuts.setChords({}, "mail.attach");
    EXPECT_EQ(shown->attachButton().toolTip(), "Attach files");
}

TEST_F(ComposerWindowTest, closingAsksOnlyWhenSomethingWouldBeLost) {
    const auto account = inboxHolding({lunch});
    const auto placement = listedID("Lunch");
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(ComposerWindow&)> edit;
        bool asks;
    };
    // A reply starts with recipient, subject and quote filled in, and that alone must not bring up
    // the question; only a change from this starting state does. The body case matters on its own
    // because its text is in the web page and not in a Qt field.
    const std::vector<Case> cases{
        {"untouched new message", Kind::newMessage, [](ComposerWindow&) {}, false},
        {"untouched reply", Kind::reply, [](ComposerWindow&) {}, false},
        {"a recipient typed", Kind::newMessage,
         [](ComposerWindow& window) { QTest::keyClicks(&window.view()->to(), "bob@example.com"); }, true},
        {"the reply's subject changed", Kind::reply,
         [](ComposerWindow& window) { QTest::keyClicks(&window.view()->subject(), "!"); }, true},
        {"only the body typed", Kind::reply,
         [this](ComposerWindow& window) {
             type(*window.view()->editor(), "Noon works.");
             // Keys reach the page asynchronously, so the case waits until the text shows at the
             // start of the body. Closing earlier could find the editor still unchanged.
             pump(context, [&] { return editorHTML(*window.view()->editor()).starts_with("<p>Noon"); });
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new model and window, so an edit in one cannot count as a change in the
        // next.
        auto shown =
            window(composer(c.kind, c.kind == Kind::reply ? std::optional(placement) : std::nullopt));
        EXPECT_EQ(shown->model()->fromAccountID(), account);
        // The spy must exist before the first close, or the signal could be missed.
        QSignalSpy closed(shown.get(), &ComposerWindow::closed);
        c.edit(*shown);
        shown->close();
        if (!c.asks) {
            // Looking for the question first takes its full three seconds, which also gives an
            // untouched window the time to close.
            EXPECT_EQ(question(*shown), nullptr);
            EXPECT_TRUE(pump(
                context, [&] { return closed.size() == 1; }, std::chrono::seconds(3)));
            EXPECT_FALSE(shown->isVisible());
            continue;
        }
        auto* asked = question(*shown);
        ASSERT_NE(asked, nullptr);
        EXPECT_TRUE(shown->isVisible());
        // Cancel must leave the window open and send no closed signal; the short pump gives a
        // wrong close time to show itself.
        button(*asked, "Cancel")->click();
        pumpFor(context, std::chrono::milliseconds(50));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(closed.size(), 0);

        // Closing again asks again, so a cancelled question leaves nothing behind that would block
        // or skip the next one.
        shown->close();
        asked = question(*shown);
        ASSERT_NE(asked, nullptr);
        button(*asked, "Close Without Sending")->click();
        EXPECT_TRUE(pump(
            context, [&] { return closed.size() == 1; }, std::chrono::seconds(3)));
        EXPECT_FALSE(shown->isVisible());
    }
}

TEST_F(ComposerWindowTest, whatIsTypedIsDeliveredAndTheWindowClosesWhenSent) {
    const auto account = inboxHolding({lunch});
    const auto placement = listedID("Lunch");
    struct Case {
        Kind kind;
        std::string typedTo;
        std::string subject; // as sent
        std::string quoted;  // what the sent body quotes
    };
    // The new message has its recipient and subject typed in, while the reply gets both from the
    // source, so its typedTo is empty.
    const std::vector<Case> cases{
        {Kind::newMessage, "bob@example.com", "Plans", ""},
        {Kind::reply, "", "Re: Lunch", "See you at noon."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ReplyDraft::rawValue(c.kind)));
        auto model = composer(c.kind, c.kind == Kind::reply ? std::optional(placement) : std::nullopt);
        auto shown = window(model);
        QSignalSpy closed(shown.get(), &ComposerWindow::closed);
        if (!c.typedTo.empty())
            QTest::keyClicks(&shown->view()->to(), QString::fromStdString(c.typedTo));
        // Only an empty subject is typed. The reply already shows "Re: Lunch", and typing there
        // would add to it.
        if (shown->view()->subject().text().isEmpty())
            QTest::keyClicks(&shown->view()->subject(), QString::fromStdString(c.subject));
        type(*shown->view()->editor(), "Typed here");
        // Sending reads the body from the page, so the typed text must have arrived there before
        // the button is clicked.
        ASSERT_TRUE(
            pump(context, [&] { return editorHTML(*shown->view()->editor()).starts_with("<p>Typed here"); }));

        // The server keeps its deliveries from one case to the next, so each case checks for one
        // more than before.
        const auto before = smtp.deliveries().size();
        shown->sendButton().click();
        // Checked before any events are pumped: the button must be disabled within the click
        // itself, not once sending is under way.
        EXPECT_FALSE(shown->sendButton().isEnabled()) << "no second send while one runs";
        // If the window stays open, the model's failure sentence is printed as the reason.
        ASSERT_TRUE(pump(context, [&] { return closed.size() == 1; })) << model->failure().value_or("");
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(toast(), "Sent.");
        EXPECT_EQ(question(*shown), nullptr);
        // Lets the library finish the syncing that is still running before the delivery is
        // examined and the next case starts.
        pump(context, [&] { return library->syncing().empty(); });

        const auto deliveries = smtp.deliveries();
        ASSERT_EQ(deliveries.size(), before + 1);
        MIMEMessage sent(bytesOf(deliveries.back().bytes));
        EXPECT_EQ(sent.root.headers.decoded("Subject"), c.subject);
        const auto html = sent.htmlBody().value_or("");
        // The typed text must come ahead of the quote, as it does in the editor.
        EXPECT_TRUE(html.starts_with("<p>Typed here")) << html;
        if (!c.quoted.empty()) {
            EXPECT_NE(html.find("<blockquote type=\"cite\">"), std::string::npos) << html;
            EXPECT_NE(html.find(c.quoted), std::string::npos) << html;
        }
        EXPECT_EQ(model->fromAccountID(), account);
    }
}

TEST_F(ComposerWindowTest, aWindowClosedWhileItsMessageGoesOutClosesAtOnceAndTheResultComesAsAToast) {
    inboxHolding({});
    auto model = composer();
    auto shown = window(model);
    QSignalSpy closed(shown.get(), &ComposerWindow::closed);
    QTest::keyClicks(&shown->view()->to(), "bob@example.com");
    type(*shown->view()->editor(), "Going out");
    ASSERT_TRUE(pump(context, [&] { return editorHTML(*shown->view()->editor()).starts_with("<p>Going"); }));
    shown->sendButton().click();
    // Sending has to be under way before the close, or this would test the ordinary closing of an
    // edited message.
    ASSERT_TRUE(model->isSending());
    shown->close();
    // It closes as soon as the message has the editor's text, without a question.
    ASSERT_TRUE(pump(context, [&] { return closed.size() == 1; }));
    EXPECT_EQ(shown->closeQuestion(), nullptr);
    // The window is destroyed while the model lives on through the test's own pointer. Sending
    // must finish without the window and report through the toast.
    shown.reset();
    ASSERT_TRUE(pump(context, [&] { return !model->isSending(); }));
    EXPECT_EQ(toast(), "Sent.");
    ASSERT_EQ(smtp.deliveries().size(), 1u);
    EXPECT_NE(MIMEMessage(bytesOf(smtp.deliveries()[0].bytes)).htmlBody().value_or("").find("Going out"),
              std::string::npos);
}

TEST_F(ComposerWindowTest, aReplyWhoseMessageIsGoneSaysSoInTheFailureLine) {
    inboxHolding({});
    // The inbox is empty, so no message has this ID and the reply has nothing to answer.
    auto shown = window(composer(Kind::reply, 987654));
    EXPECT_TRUE(shown->view()->failure().isVisible());
    EXPECT_EQ(shown->view()->failure().text(),
              "The message to answer is no longer here, so this message starts empty.");
    // The editor holds the same empty paragraph as a new message, with no attribution or quote.
    EXPECT_EQ(editorHTML(*shown->view()->editor()), "<p><br></p>");

    // A failed send shows its sentence there too, and the window stays.
    shown->sendButton().click();
    EXPECT_TRUE(pump(context, [&] { return !shown->model()->isSending(); }));
    EXPECT_EQ(shown->view()->failure().text(), "Add at least one recipient.");
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(ComposerWindowTest, filesChosenInTheDialogBecomeChipsAndEachChipRemovesItsOwn) {
    inboxHolding({});
    auto shown = window(composer());
    auto& model = *shown->model();
    const auto first = file("notes.txt", "first\n");
    // Both files are called notes.txt and lie in different directories, so only their contents
    // tell the two attachments apart.
    std::filesystem::create_directory(files.path() / "other");
    const auto second = file("other/notes.txt", "second\n");
    // Opens the file dialog with the attach button and picks the given file, or cancels when there
    // is no path. It returns once the model has stopped choosing, so the next call starts from a
    // settled state.
    auto choose = [&](std::optional<std::filesystem::path> path) {
        shown->attachButton().click();
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(pump(context, [&] { return (dialog = shown->findChild<QFileDialog*>()) != nullptr; }));
        if (!path) {
            dialog->reject();
        } else {
            dialog->setDirectory(QString::fromStdString(path->parent_path().string()));
            dialog->selectFile(QString::fromStdString(path->filename().string()));
            // QFileDialog declares accept as protected, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(dialog, "accept");
        }
        pump(context, [&] { return !model.isChoosingFiles(); });
    };
    choose(first);
    choose(second);
    // An attachment may be added after the dialog has closed, so the count is waited for.
    ASSERT_TRUE(pump(context, [&] { return model.attachments().size() == 2; }));
    EXPECT_EQ(shown->view()->attachments().chips(), 2);
    EXPECT_TRUE(shown->view()->attachments().isVisible());

    choose(std::nullopt);
    // Nothing signals that a cancelled dialog had no effect, so this leaves time for a wrong
    // change to appear.
    pumpFor(context, std::chrono::milliseconds(100));
    EXPECT_EQ(model.attachments().size(), 2u) << "a cancelled dialog changes nothing";
    EXPECT_EQ(model.failure(), std::nullopt);

    // Two chips of one name: the second's button removes the second.
    auto removeButtons = shown->view()->attachments().findChildren<QToolButton*>();
    ASSERT_EQ(removeButtons.size(), 2);
    removeButtons[1]->click();
    ASSERT_EQ(model.attachments().size(), 1u);
    // The remaining data is that of the first file, which proves that removal goes by position and
    // not by name.
    EXPECT_EQ(std::string(textOf(model.attachments()[0].data)), "first\n");
    // The buttons are looked up afresh, since the strip changed with the removal and the earlier
    // list may no longer match it.
    shown->view()->attachments().findChildren<QToolButton*>()[0]->click();
    EXPECT_TRUE(model.attachments().empty());
    // The strip hides again once its last chip is gone.
    EXPECT_FALSE(shown->view()->attachments().isVisible());
}

TEST_F(ComposerWindowTest, withTwoAccountsTheFromRowChoosesTheSender) {
    // Both accounts are added before startAndSettle, so the composer knows them when it opens.
    // With one account the From row stays hidden.
    addAccount(ownAddress);
    const auto work = addAccount("work@y.org");
    addServerFolder("INBOX", 7, FolderRole::inbox);
    startAndSettle();
    auto shown = window(composer());
    auto& from = shown->view()->from();
    EXPECT_TRUE(from.isVisible());
    ASSERT_EQ(from.count(), 2);
    EXPECT_EQ(from.itemText(0), "me@x.org");
    EXPECT_EQ(from.itemText(1), "work@y.org");
    from.setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice, so the test emits it to stand for the click.
    emit from.activated(1);
    EXPECT_EQ(shown->model()->fromAccountID(), work);
}

} // namespace
