// The composer's model over the real library and store, sending to the real submission server of the tests.

#include "ComposerFixture.h"
#include "LunchMessage.h"
#include "TolmoCompose/ComposeCommands.h"
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/MIMEMessage.h"

#include <algorithm>
#include <filesystem>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

using Kind = ReplyDraft::Kind;

// The first argument must equal the fixture's ownAddress, so that reply all has an own address to
// leave out.
const std::string lunch = lunchMessage("me@x.org", "<lunch@example.com>");

struct ComposerModelTest : ComposerFixture {
    static std::string shownList(const std::string& field) {
        std::string text;
        for (const auto& address : AddressList::parse(field))
            text += (text.empty() ? "" : ", ") + address.shown();
        return text;
    }
    std::vector<std::string> attachmentNames(const std::vector<OutgoingAttachment>& attachments) const {
        std::vector<std::string> names;
        for (const auto& attachment : attachments)
            names.push_back(attachment.filename + " " + attachment.mimeType + " " +
                            std::string(textOf(attachment.data)));
        return names;
    }
    // Turns a delivered message's parts into the model's type, so both sides are written by the
    // overload above. A part without a file name shows as "?".
    std::vector<std::string> attachmentNames(const MIMEMessage& message) const {
        std::vector<OutgoingAttachment> attachments;
        for (const auto* part : message.attachments())
            attachments.push_back({part->filename().value_or("?"), part->contentType.value, part->body});
        return attachmentNames(attachments);
    }
};

// Each round goes the whole way: load fills the fields, the test types what is still empty,
// attaches a file, sends, waits for the sync and then parses the bytes the server received. The
// rounds share one account and one server.
TEST_F(ComposerModelTest, composeReplyAndForwardAreDeliveredWholeAndTheAccountSyncsAfterEach) {
    const auto account = inboxHolding({lunch});
    const auto placement = listedID("Lunch");
    bool synced = false;
    auto watch =
        library->changes().subscribe([&] { synced = synced || library->syncing().contains(account); });

    struct Case {
        Kind kind;
        std::string to;         // typed when empty after loading
        // For reply all, to stays empty because loading must fill the field, and expectedTo says
        // with what.
        std::string expectedTo; // the header as delivered, decoded
        std::string expectedCc;
        std::string subject;
        std::optional<std::string> inReplyTo;
        std::string references;
        std::vector<std::string> recipients;
        std::vector<std::string> attachments;
    };
    const std::vector<Case> cases = {
        {Kind::newMessage,
         "Bob <bob@example.com>",
         "Bob <bob@example.com>",
         "",
         "Plans",
         std::nullopt,
         "",
         {"bob@example.com"},
         {"notes.txt text/plain line one\r\nline two\r\n"}},
        {Kind::replyAll,
         "",
         "Ann <ann@example.com>, Bob <bob@example.com>",
         "carl@example.com",
         "Re: Lunch",
         "<lunch@example.com>",
         "<plans@example.com> <lunch@example.com>",
         {"ann@example.com", "bob@example.com", "carl@example.com"},
         {"notes.txt text/plain line one\r\nline two\r\n"}},
        {Kind::forward,
         "dan@example.com",
         "dan@example.com",
         "",
         "Fwd: Lunch",
         std::nullopt,
         "",
         {"dan@example.com"},
         {"menu.pdf application/pdf %PDF-1.4\n", "notes.txt text/plain line one\r\nline two\r\n"}},
    };
    const auto notes = file("notes.txt", "line one\r\nline two\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ReplyDraft::rawValue(c.kind)));
        auto model = composer(c.kind, c.kind == Kind::newMessage ? std::nullopt : std::optional(placement),
                              "<p>Typed for " + std::string(ReplyDraft::rawValue(c.kind)) + "</p>");
        run(model->load());
        EXPECT_EQ(model->fromAccountID(), account);
        if (model->to().empty())
            model->setTo(c.to);
        if (model->subject().empty())
            model->setSubject(c.subject);
        run(model->attach({notes}));
        // Cleared just before the send, so that only a sync seen from here on counts.
        synced = false;
        const auto before = smtp.deliveries().size();
        sendAndSettle(*model);

        EXPECT_EQ(model->failure(), std::nullopt);
        EXPECT_TRUE(model->isSent());
        EXPECT_EQ(toast(), "Sent.");
        // The two waits go in this order: first that the sync has begun, then that none is left
        // running. An empty syncing() on its own could be read before the sync starts, and a sync
        // left running could set the flag for the next round.
        runUntil([&] { return synced; });
        runUntil([&] { return library->syncing().empty(); });
        const auto deliveries = smtp.deliveries();
        ASSERT_EQ(deliveries.size(), before + 1);
        EXPECT_EQ(deliveries.back().mailFrom, ownAddress);
        EXPECT_EQ(deliveries.back().recipients, c.recipients);

        MIMEMessage copy(bytesOf(deliveries.back().bytes));
        const auto& headers = copy.root.headers;
        EXPECT_EQ(headers.decoded("From"), ownAddress);
        EXPECT_EQ(shownList(headers["To"].value_or("")), c.expectedTo);
        EXPECT_EQ(shownList(headers["Cc"].value_or("")), c.expectedCc);
        EXPECT_EQ(headers.decoded("Subject"), c.subject);
        EXPECT_EQ(headers["In-Reply-To"], c.inReplyTo);
        EXPECT_EQ(headers["References"].value_or(""), c.references);
        EXPECT_TRUE(headers["Message-ID"]->ends_with("@x.org>")) << *headers["Message-ID"];
        EXPECT_EQ(copy.htmlBody(), "<p>Typed for " + std::string(ReplyDraft::rawValue(c.kind)) + "</p>");
        EXPECT_EQ(attachmentNames(copy), c.attachments);
    }
}

TEST_F(ComposerModelTest, loadingFillsAReplyFromTheAccountThatHoldsTheMessage) {
    // Added before the account that holds the message, so choosing the first account by default
    // would give the wrong answer.
    const auto first = addAccount("first@x.org");
    (void)first;
    const auto account = inboxHolding({lunch});
    auto model = composer(Kind::replyAll, listedID("Lunch"));
    // One entry for each change notice, true when the HTML was there by then. false, false, true
    // passes the checks below; false, true, true does not, because a notice followed the one that
    // brought the HTML.
    std::vector<bool> loadedAt;
    auto watch = model->changes().subscribe([&] { loadedAt.push_back(model->initialHTML().has_value()); });
    run(model->load());
    EXPECT_EQ(model->fromAccountID(), account) << "the account that holds the message, not the first";
    EXPECT_EQ(model->to(), "Ann <ann@example.com>, Bob <bob@example.com>");
    EXPECT_EQ(model->cc(), "carl@example.com");
    EXPECT_EQ(model->bcc(), "");
    EXPECT_EQ(model->subject(), "Re: Lunch");
    EXPECT_EQ(model->inReplyTo(), "<lunch@example.com>");
    EXPECT_EQ(model->references(), (std::vector<std::string>{"<plans@example.com>", "<lunch@example.com>"}));
    EXPECT_TRUE(model->attachments().empty());
    ASSERT_TRUE(model->initialHTML());
    // Two empty paragraphs leave room to type above the line that introduces the quoted text.
    EXPECT_TRUE(model->initialHTML()->starts_with("<p><br></p><p><br></p><p>On ")) << *model->initialHTML();
    EXPECT_NE(model->initialHTML()->find("See you at noon."), std::string::npos);
    EXPECT_EQ(model->failure(), std::nullopt);
    ASSERT_FALSE(loadedAt.empty());
    EXPECT_TRUE(loadedAt.back());
    EXPECT_EQ(std::count(loadedAt.begin(), loadedAt.end(), true), 1) << "the html comes last, once";
}

TEST_F(ComposerModelTest, aNewMessageStartsEmptyFromTheFirstAccount) {
    const auto account = inboxHolding({lunch});
    auto model = composer();
    EXPECT_EQ(model->initialHTML(), std::nullopt);
    run(model->load());
    EXPECT_EQ(model->fromAccountID(), account);
    // Even an empty message gets a page to start with; std::nullopt, as above, is the state before
    // loading.
    EXPECT_EQ(model->initialHTML(), "<p><br></p>");
    EXPECT_EQ(model->to() + model->cc() + model->bcc() + model->subject(), "");
    EXPECT_EQ(model->failure(), std::nullopt);
}

TEST_F(ComposerModelTest, aReplyWhoseMessageIsGoneSaysSoAndStartsEmpty) {
    inboxHolding({lunch});
    // No message has this identifier, so loading takes the path of a message that has gone. It
    // still gives the editor a page to start with, next to the failure.
    auto model = composer(Kind::reply, 987654);
    run(model->load());
    EXPECT_EQ(model->initialHTML(), "<p><br></p>");
    EXPECT_EQ(model->to(), "");
    EXPECT_EQ(model->failure(), "The message to answer is no longer here, so this message starts empty.");
}

TEST_F(ComposerModelTest, attachingReadsEachFileAndNamesTheOnesLeftOut) {
    inboxHolding({});
    auto model = composer();
    run(model->load());
    // The explicit length 16 keeps the NUL bytes, at which a plain C string would end: 8 bytes of
    // signature, 4 of length and "IHDR".
    const auto png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // The unreadable file stands between two good ones, to show that the reading goes on after it.
    // The file named "picture" has no extension, so its type must come from its bytes.
    run(model->attach({file("a.txt", "alpha\n"), files.path() / "missing.pdf", file("picture", png)}));
    EXPECT_EQ(attachmentNames(model->attachments()),
              (std::vector<std::string>{"a.txt text/plain alpha\n", "picture image/png " + png}));
    EXPECT_EQ(model->failure(), "Could not read missing.pdf.");

    run(model->attach({file("b.bin", std::string(64, '\0'))}));
    EXPECT_EQ(model->failure(), "Could not read missing.pdf.") << "a later success keeps the sentence";
    EXPECT_EQ(model->attachments().back().mimeType, "application/octet-stream");

    // Past what a message may carry: refused before sending, the rest kept.
    run(model->attach(
        {file("huge.iso", std::string(ComposerModel::attachmentLimit, 'x')), file("c.txt", "c\n")}));
    EXPECT_EQ(model->failure(), "huge.iso is too large: a message carries at most 25 MB of attachments.");
    // a.txt, picture and b.bin were there, huge.iso is left out and c.txt after it still goes in:
    // 3 + 1 = 4.
    EXPECT_EQ(model->attachments().size(), 4u);

    // Valid indexes are 0 to 3, so 4 is just past the end and is ignored.
    model->removeAttachment(4);
    EXPECT_EQ(model->attachments().size(), 4u);
    model->removeAttachment(0);
    EXPECT_EQ(model->attachments().front().filename, "picture");
}

TEST_F(ComposerModelTest, aSendThatCannotGoOutSaysWhyAndKeepsTheMessage) {
    inboxHolding({});
    struct Case {
        const char* name;
        std::string to, cc, bcc;
        std::optional<std::string> typed;
        std::string failure;
    };
    // None of the names in the first case is an address, so text in To and Bcc alone does not
    // count as a recipient.
    const std::vector<Case> cases = {
        {"no address in any field", "bob, carl", "", "nobody", "<p>x</p>", "Add at least one recipient."},
        {"an editor without its page", "bob@example.com", "", "", std::nullopt,
         "The editor did not hand over the text. Try again."},
    };
    for (const auto& c : cases) {
        auto model = composer(Kind::newMessage, std::nullopt, c.typed);
        run(model->load());
        model->setTo(c.to);
        model->setCc(c.cc);
        model->setBcc(c.bcc);
        model->setSubject("Kept");
        sendAndSettle(*model);
        EXPECT_EQ(model->failure(), c.failure) << c.name;
        EXPECT_FALSE(model->isSent()) << c.name;
        EXPECT_EQ(model->to(), c.to) << c.name;
        EXPECT_EQ(model->subject(), "Kept") << c.name;
    }
    EXPECT_TRUE(smtp.deliveries().empty());

    auto nobody = composer();
    run(nobody->load());
    // The setter accepts an identifier that no account has, and only send finds it wanting. With a
    // recipient and typed text in place, the account is the only thing missing.
    nobody->setFromAccountID(424242);
    nobody->setTo("bob@example.com");
    sendAndSettle(*nobody);
    EXPECT_EQ(nobody->failure(), "Choose the account to send from.");
}

TEST_F(ComposerModelTest, refusalsAndBrokenConnectionsAreWordedAndTheNextSendStartsClean) {
    inboxHolding({});
    // This server expects a token other than the "token" the library gives, so sign-in is refused;
    // 535 is SMTP's reply code for failed authentication.
    SMTPTestServer strict(TestCertificates::shared().server, TestCertificates::shared().serverKey, ownAddress,
                          "another token");
    auto model = composer(Kind::newMessage, std::nullopt, "<p>x</p>", toServer(strict.port()));
    run(model->load());
    model->setTo("bob@example.com");
    sendAndSettle(*model);
    ASSERT_TRUE(model->failure());
    EXPECT_TRUE(model->failure()->starts_with("Sending stopped at sign-in: 535")) << *model->failure();
    EXPECT_TRUE(strict.deliveries().empty());

    // A port nobody listens on: the connection is refused.
    auto closed = composer(Kind::newMessage, std::nullopt, "<p>x</p>", toServer(1, "127.0.0.1"));
    run(closed->load());
    closed->setTo("bob@example.com");
    sendAndSettle(*closed);
    ASSERT_TRUE(closed->failure());
    EXPECT_TRUE(closed->failure()->starts_with("The message was not sent: ")) << *closed->failure();

    // Mended, the same window sends, and the old sentence goes as the send starts.
    auto mended = composer();
    run(mended->load());
    mended->setTo("bob");
    sendAndSettle(*mended);
    EXPECT_EQ(mended->failure(), "Add at least one recipient.");
    // To still reads "bob", which gives no recipient, so the Bcc address alone makes the message
    // sendable.
    mended->setBcc("hidden@example.com");
    mended->send();
    // Checked before the loop runs: send itself clears the old failure, not the work that it
    // starts.
    EXPECT_EQ(mended->failure(), std::nullopt);
    runUntil([&] { return !mended->isSending(); });
    EXPECT_TRUE(mended->isSent());
    ASSERT_EQ(smtp.deliveries().size(), 1u);
    EXPECT_EQ(smtp.deliveries()[0].recipients, (std::vector<std::string>{"hidden@example.com"}));
    EXPECT_EQ(smtp.deliveries()[0].bytes.find("hidden@"), std::string::npos) << "Bcc stays out of the header";
}

TEST_F(ComposerModelTest, aSendStillRunningWhenTheWindowClosesStillReportsAsAToast) {
    inboxHolding({});
    auto model = composer(Kind::newMessage, std::nullopt, std::nullopt);
    run(model->load());
    model->setTo("bob@example.com");
    // send only starts the work. The loop has not run when windowClosed is called, so the failure
    // from an editor that hands over nothing comes after closing and must go to a toast.
    model->send();
    model->windowClosed();
    runUntil([&] { return !model->isSending(); });
    EXPECT_EQ(toast(), "The editor did not hand over the text. Try again.");

    // Gone before its send started, a window sends nothing.
    auto gone = composer();
    run(gone->load());
    gone->setTo("bob@example.com");
    gone->send();
    // Releases the test's only reference before the loop has run. The send below runs the same
    // loop and so gives any leftover of the first send its chance to deliver; the single delivery
    // to carl shows that there was none.
    gone.reset();
    auto later = composer();
    run(later->load());
    later->setTo("carl@example.com");
    sendAndSettle(*later);
    ASSERT_EQ(smtp.deliveries().size(), 1u);
    EXPECT_EQ(smtp.deliveries()[0].recipients, (std::vector<std::string>{"carl@example.com"}));
}

TEST_F(ComposerModelTest, theModelIsTheWindowsShortcutTargetForSendAndAttach) {
    inboxHolding({});
    auto model = composer();
    run(model->load());
    model->setTo("bob@example.com");
    EXPECT_EQ(model->shortcutScopes(), ShortcutScope::global | ShortcutScope::composeOpen);
    EXPECT_FALSE(model->hasCommandBar());
    // Of these five the window answers for two only, and declares, fits and canRun must agree on
    // each; compose and reply are among the bindings of ComposeCommands instead.
    for (const auto* id : {"mail.send", "mail.attach", "mail.save", "mail.compose", "mail.reply"}) {
        const bool ours = std::string_view(id) == "mail.send" || std::string_view(id) == "mail.attach";
        EXPECT_EQ(model->declares(CommandID(id)), ours) << id;
        EXPECT_EQ(model->fits(CommandID(id)), ours) << id;
        EXPECT_EQ(model->canRun(CommandID(id)), ours) << id;
    }
    // False tells the caller that the command was not taken. The model has no command bar, so both
    // ways of opening one are refused as well.
    EXPECT_FALSE(model->run(ComposeCommands::saveDraft, {}));
    EXPECT_FALSE(model->openBarTyping("send"));
    EXPECT_FALSE(model->openBarSeeding(ComposeCommands::send, {}));

    // Running attach only raises the request to choose files, and that open choice does not hold
    // back the send that follows.
    EXPECT_TRUE(model->run(ComposeCommands::attach, {}));
    EXPECT_TRUE(model->isChoosingFiles());

    // Two quick presses send once.
    EXPECT_TRUE(model->run(ComposeCommands::send, {}));
    // The first run marks the model as sending before it returns, so the second is turned away
    // although the loop has not run in between.
    EXPECT_FALSE(model->canRun(ComposeCommands::send));
    EXPECT_FALSE(model->run(ComposeCommands::send, {}));
    runUntil([&] { return !model->isSending(); });
    EXPECT_TRUE(model->isSent());
    EXPECT_EQ(smtp.deliveries().size(), 1u);
}

TEST(ComposerModelSender, theDisplayNameIsTheSendersName) {
    EXPECT_EQ(ComposerModel::sender(AccountRecord::gmail("a@x.org", 0)).shown(), "a@x.org");
    auto named = AccountRecord::gmail("a@x.org", 0);
    named.displayName = "Ann";
    EXPECT_EQ(ComposerModel::sender(named).shown(), "Ann <a@x.org>");
    // An empty display name must equal a missing one, which leaves the bare address.
    named.displayName = "";
    EXPECT_EQ(ComposerModel::sender(named), MailAddress(std::nullopt, "a@x.org"));
}

TEST_F(ComposerModelTest, aSendNeedsTheEditorOnlyUntilItHasTakenTheBody) {
    inboxHolding({});
    // With a recipient the send gets past the editor and on to the server; without one it fails.
    // Both ways must release the editor.
    for (const bool hasRecipient : {true, false}) {
        auto model = composer();
        run(model->load());
        if (hasRecipient)
            model->setTo("bob@example.com");
        EXPECT_FALSE(model->isReadingEditor());
        std::vector<std::pair<bool, bool>> seen; // (reading the editor, sending) at each change
        auto watch = model->changes().subscribe(
            [&] { seen.emplace_back(model->isReadingEditor(), model->isSending()); });
        model->send();
        EXPECT_TRUE(model->isReadingEditor());
        runUntil([&] { return !model->isSending(); });
        EXPECT_FALSE(model->isReadingEditor());
        // The editor is let go while the message still goes out, or as soon as the send has failed.
        const auto letGo = std::find(seen.begin(), seen.end(), std::pair(false, hasRecipient));
        // With a recipient the pair sought is (false, true), a notice with the editor free and the
        // message still going out; without one it is (false, false), the send already over.
        EXPECT_NE(letGo, seen.end()) << hasRecipient;
    }
}

TEST_F(ComposerModelTest, onlyTheUsersChangesCountAsEditsNotWhatLoadingFilledIn) {
    inboxHolding({lunch});
    auto model = composer(Kind::replyAll, listedID("Lunch"));
    run(model->load());
    EXPECT_FALSE(model->hasEdits()) << "recipients, subject and attachments of the reply are not the user's";
    model->setSubject(model->subject());
    EXPECT_FALSE(model->hasEdits()) << "the same text again changes nothing";

    struct Case {
        const char* name;
        std::function<void(ComposerModel&)> edit;
    };
    const std::vector<Case> cases{
        {"to", [](ComposerModel& m) { m.setTo("bob@example.com"); }},
        {"cc", [](ComposerModel& m) { m.setCc("x@example.com"); }},
        {"bcc", [](ComposerModel& m) { m.setBcc("x@example.com"); }},
        {"subject", [](ComposerModel& m) { m.setSubject("Other"); }},
        {"attached", [this](ComposerModel& m) { run(m.attach({file("a.txt", "a")})); }},
    };
    // Each edit gets a newly loaded model, as an earlier edit would leave hasEdits true and hide a
    // change that does not count.
    for (const auto& c : cases) {
        auto fresh = composer(Kind::replyAll, listedID("Lunch"));
        run(fresh->load());
        c.edit(*fresh);
        EXPECT_TRUE(fresh->hasEdits()) << c.name;
    }
    // A forward is used because loading it brings an attachment, which the reply to all does not.
    auto forward = composer(Kind::forward, listedID("Lunch"));
    run(forward->load());
    ASSERT_FALSE(forward->attachments().empty());
    forward->removeAttachment(0);
    EXPECT_TRUE(forward->hasEdits()) << "a forwarded attachment removed";
}

} // namespace
