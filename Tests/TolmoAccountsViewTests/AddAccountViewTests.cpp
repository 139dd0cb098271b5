/*
 * Works the add-account sheet and the accounts page as a user would, with clicks and keys, and
 * checks the texts, buttons and default button that each step of the model shows. The model runs
 * on the harness's asio loop and the widgets on Qt's event queue, both on the test's thread, so
 * the waits here turn the two by hand. The file chooser is replaced by a queue of prepared
 * answers, and closing is seen through a counter.
 */
#include "TolmoAccounts/Views/AccountsSection.h"
#include "TolmoAccounts/Views/AddAccountView.h"
#include "TolmoAccountsTests/AddAccountHarness.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tolmo {
namespace {

using Step = AddAccountStep;
using testing::FakeResponse;

QStringList titles(const std::vector<QPushButton*>& buttons) {
    QStringList shown;
    for (auto* button : buttons)
        shown << button->text();
    return shown;
}

// Adds a sheet over the harness's model. The sheet's close and file-choosing callbacks write to
// the fields here, so a test can tell what the sheet asked for without a real dialog.
class AddAccountSheet : public testing::AddAccountHarness {
protected:
    int closed = 0;
    std::vector<std::optional<std::filesystem::path>> choices; // what the file chooser answers, in turn
    int chooserOpened = 0;
    // Comes after the fields its callbacks use, so it is destroyed before them.
    std::unique_ptr<AddAccountView> sheet = makeSheet(model);

    std::unique_ptr<AddAccountView> makeSheet(std::shared_ptr<AddAccountModel> flow) {
        return std::make_unique<AddAccountView>(
            std::move(flow), [this] { ++closed; }, nullptr,
            [this](QWidget*) -> std::optional<std::filesystem::path> {
                ++chooserOpened;
                // An empty queue answers as a user who cancels the chooser. Otherwise the answers
                // are used up from the front, one for each opening.
                if (choices.empty())
                    return std::nullopt;
                auto next = choices.front();
                choices.erase(choices.begin());
                return next;
            });
    }

    // Runs the model's loop and the window's events until `done` holds.
    template <class Done> void pump(Done done) {
        // runUntil asks this before each 5 ms slice of the loop, so Qt's events are handled
        // between slices and neither side starves the other. It also brings the harness's limit of
        // 20 seconds.
        runUntil([&] {
            QApplication::processEvents();
            return done();
        });
        // Handles what the last check itself may have posted, so that the widgets are up to date
        // when the test looks at them.
        QApplication::processEvents();
    }
    void pumpUntil(Step::Kind kind) {
        pump([&] { return model->step().kind == kind; });
    }
    void pressReturn() {
        // The key goes to the sheet and not to a button, so what happens depends on which button
        // is the default at that step.
        QTest::keyClick(sheet.get(), Qt::Key_Return);
        QApplication::processEvents();
    }
    QString defaultTitle() const {
        // With no default button the title is empty, which keeps the comparisons free of a null
        // check.
        auto* button = sheet->defaultButton();
        return button ? button->text() : QString();
    }
};

TEST_F(AddAccountSheet, WalksFromTheClientFileToTheAddedAccount) {
    EXPECT_EQ(titles(sheet->buttons()), QStringList{"Cancel"});
    pressReturn(); // nothing takes it while checking
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(chooserOpened, 0);
    sheet->show();
    pumpUntil(Step::Kind::needsClientFile);
    EXPECT_EQ(sheet->texts(),
              QStringList{"tolmo signs in with your own Google OAuth client. Choose the client file "
                          "you downloaded from the Google Cloud console (a Desktop app client)."});
    EXPECT_EQ(titles(sheet->buttons()), (QStringList{"Cancel", "Choose Client File…"}));
    EXPECT_EQ(defaultTitle(), "Choose Client File…");

    // Return opens the chooser; cancelling it changes nothing.
    pressReturn();
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(model->step(), Step::needsClientFile());

    // A refused file says why under the explanation and keeps the chooser as the default.
    choices = {chosen("<b>not a client</b>", "web.json")};
    pressReturn();
    // The step is needsClientFile both before and after a refusal, so waiting for the kind would
    // return at once. The problem's text is what tells the two apart.
    pump([&] { return model->step().text.has_value(); });
    ASSERT_EQ(sheet->texts().size(), 2);
    EXPECT_EQ(sheet->texts()[1], AddAccountModel::notADesktopClient);
    EXPECT_EQ(defaultTitle(), "Choose Client File…");

    choices = {chosen(google.clientFile())};
    pressReturn();
    pumpUntil(Step::Kind::readyToSignIn);
    EXPECT_EQ(sheet->texts(),
              QStringList{"Your browser opens Google's sign-in. Allow access to mail, calendar and "
                          "tasks, then come back here."});
    EXPECT_EQ(titles(sheet->buttons()), (QStringList{"Cancel", "Sign In with Google"}));

    pressReturn();
    // Holds without running the loop: the key press alone moves the model to signing in and
    // redraws the sheet.
    EXPECT_EQ(model->step(), Step::signingIn());
    EXPECT_EQ(titles(sheet->buttons()), QStringList{"Cancel"});
    EXPECT_EQ(sheet->defaultButton(), nullptr) << "no button takes Return while signing in";
    EXPECT_EQ(sheet->texts(), QStringList{"Waiting for the sign-in in your browser…"});
    EXPECT_EQ(sheet->unopenedAddress(), nullptr);

    pumpUntil(Step::Kind::added);
    EXPECT_EQ(sheet->texts(), QStringList{"ada@example.com was added. Its mail is being fetched."});
    EXPECT_EQ(titles(sheet->buttons()), QStringList{"Done"});
    // Reaching the added step must not close the sheet by itself; only the press of Return on Done
    // below does.
    EXPECT_EQ(closed, 0);
    pressReturn();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(storedAccounts().size(), 1u);
}

TEST_F(AddAccountSheet, ALongFailureGrowsTheSheetAndTryingAgainSignsIn) {
    installClient();
    // The tags check that text sent by the server is shown literally, and the twelve added
    // sentences make it too long for the sheet's smallest size.
    std::string reason = "<i>The OAuth client was deleted.</i>";
    for (int i = 0; i < 12; ++i)
        reason += " Ask the owner of the Google Cloud project to create a new desktop client.";
    // The reason is spliced into the JSON as it stands, so it must hold no quotes or backslashes.
    google.answerExchangesWith(
        FakeResponse::json(400, R"({"error":"invalid_client","error_description":")" + reason + R"("})"));
    sheet->show();
    pumpUntil(Step::Kind::readyToSignIn);
    const QSize before = sheet->size();
    // Starting at exactly the smallest size is what lets the height check further down prove that
    // the failure made the sheet grow.
    EXPECT_EQ(before, QSize(AddAccountView::minimumWidth, AddAccountView::minimumHeight));

    sheet->buttons().back()->click();
    pumpUntil(Step::Kind::failed);
    const auto failure = QString::fromStdString(*model->step().text);
    ASSERT_EQ(sheet->texts(), QStringList{failure});
    EXPECT_TRUE(failure.startsWith("Google refused the sign-in: <i>The OAuth client was deleted.</i>"));
    EXPECT_EQ(titles(sheet->buttons()), (QStringList{"Cancel", "Sign In with Google"}));
    EXPECT_EQ(defaultTitle(), "Sign In with Google");

    // The whole sentence shows, as the characters it holds.
    QLabel* shown = nullptr;
    // Comparing with the full sentence finds the label only if its text was neither shortened nor
    // altered.
    for (auto* label : sheet->findChildren<QLabel*>())
        if (label->text() == failure)
            shown = label;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_GT(sheet->height(), AddAccountView::minimumHeight);
    // A wrapped label needs heightForWidth at its present width. Any less and its last lines would
    // be cut off.
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
    // Both points are mapped into the sheet's coordinates, so the label's bottom edge can be
    // compared with the button's top edge: the long text must not run under the buttons.
    EXPECT_LE(shown->mapTo(sheet.get(), QPoint(0, shown->height())).y(),
              sheet->buttons().back()->mapTo(sheet.get(), QPoint()).y());

    // Puts the normal token answer back, so that pressing Return on the failure is a second
    // attempt that can succeed.
    google.answerExchangesWith(std::nullopt);
    browser.join();
    pressReturn();
    pumpUntil(Step::Kind::added);
}

TEST_F(AddAccountSheet, ABrowserThatCannotOpenLeavesTheAddressToCopy) {
    installClient();
    browserStarts = false;
    sheet->show();
    pumpUntil(Step::Kind::readyToSignIn);
    sheet->buttons().back()->click();
    // The address field appears only after the model has tried the browser and failed, which needs
    // the loop to run.
    pump([&] { return sheet->unopenedAddress() != nullptr; });
    ASSERT_EQ(openedPages().size(), 1u);
    EXPECT_EQ(sheet->unopenedAddress()->text().toStdString(), openedPages()[0]);
    EXPECT_TRUE(sheet->unopenedAddress()->isReadOnly());

    // Opening it by hand finishes the sign-in.
    browser.open(openedPages()[0]);
    pumpUntil(Step::Kind::added);
    // Once the account is added the address is of no more use, and its field has to be gone as
    // well.
    EXPECT_EQ(sheet->unopenedAddress(), nullptr);
}

TEST_F(AddAccountSheet, CancelWhileSigningInEndsTheSignInOtherwiseOnlyCloses) {
    installClient();
    browserStarts = false;
    sheet->show();
    pumpUntil(Step::Kind::readyToSignIn);
    sheet->buttons().front()->click(); // "Cancel" before the sign-in: the flow is untouched
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(model->step(), Step::readyToSignIn());

    // The first sheet is closed but the model lives on, so a new sheet over the same model starts
    // at the step where the old one left it.
    auto again = makeSheet(model);
    again->show();
    QApplication::processEvents();
    again->buttons().back()->click();
    pump([&] { return again->unopenedAddress() != nullptr; });
    // Kept before cancelling, to be opened afterwards as a browser that arrives too late.
    const auto page = openedPages().back();
    again->buttons().front()->click();
    EXPECT_EQ(closed, 2);
    // The sheet closes at once, but the model gets back to readyToSignIn only when the cancelled
    // wait ends on the loop.
    pumpUntil(Step::Kind::readyToSignIn);
    // The listener is gone: a browser arriving now finds nobody.
    browser.open(page);
    browser.join();
    EXPECT_TRUE(storedAccounts().empty());

    // Escape dismisses like "Cancel", once.
    auto third = makeSheet(model);
    third->show();
    QTest::keyClick(third.get(), Qt::Key_Escape);
    // The count so far is one for the first sheet, one for the second and one for Escape here. The
    // reject that follows must leave it at three.
    EXPECT_EQ(closed, 3);
    third->reject();
    EXPECT_EQ(closed, 3);
}

TEST_F(AddAccountSheet, TheAccountsPageListsTheAccountsAndOpensAFreshSheetEachTime) {
    std::vector<AccountRecord> accounts;
    ChangeSignal changed;
    int made = 0;
    QWidget window; // first, so that it outlives the page it holds
    AccountsSection page([&] { return accounts; },
                         [&] {
                             ++made;
                             return makeModel();
                         },
                         &changed);
    EXPECT_EQ(page.addresses(), QStringList{});
    auto texts = [&] {
        QStringList shown;
        for (auto* label : page.findChildren<QLabel*>())
            shown << label->text();
        return shown;
    };
    EXPECT_TRUE(texts().contains("No account yet."));

    const struct {
        std::vector<std::string> addresses;
        int dividers;
    } cases[] = {
        {{"ada@example.com"}, 0},
        {{"ada@example.com", "grace@example.com", "a.very.long.address.that.does.not.fit@example.com"}, 2}};
    for (const auto& c : cases) {
        accounts.clear();
        for (const auto& address : c.addresses) {
            AccountRecord account;
            account.address = address;
            accounts.push_back(account);
        }
        // The page reads the accounts through its callback, so the vector is changed first and the
        // signal given afterwards.
        changed.notify();
        QStringList expected;
        for (const auto& address : c.addresses)
            expected << QString::fromStdString(address);
        EXPECT_EQ(page.addresses(), expected);
        EXPECT_FALSE(texts().contains("No account yet."));
    }

    // A Qt parent deletes its children, and this page is a local object. It must therefore be
    // destroyed first, which takes it out of the window's children.
    page.setParent(&window);
    window.show();
    page.addButton().click();
    ASSERT_NE(page.sheet(), nullptr);
    auto* first = page.sheet();
    pump([&] { return page.sheet()->model().step().kind == Step::Kind::needsClientFile; });
    first->buttons().front()->click();
    QApplication::processEvents();
    page.addButton().click();
    ASSERT_NE(page.sheet(), nullptr);
    // The loop has not run since the click, so a fresh flow is still checking, whereas the first
    // one had already reached needsClientFile.
    EXPECT_EQ(page.sheet()->model().step(), Step::checking()) << "a new flow each time";
    EXPECT_EQ(made, 2);
    page.sheet()->reject();
    // processEvents does not carry out deferred deletions, so they are sent explicitly before the
    // sheet is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.sheet(), nullptr) << "the sheet and its flow go once it is closed";
}

} // namespace
} // namespace tolmo
