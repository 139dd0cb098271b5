// The composer end to end: the real library, store and engine against the local Dovecot, signed in as the
// application signs in (XOAUTH2 with an access token that the fake of Google's endpoints mints), sending to
// the local submission server, which saves each message it accepts into the account's Sent folder on that
// Dovecot, as Gmail keeps what it sends. No watch and no scheduled pass runs, so only the sync that follows
// a send can bring its Sent copy into the store.

#include "ComposerParts.h"
#include "LunchMessage.h"
#include "TolmoFakeGoogle/FakeGoogle.h"
#include "TolmoGoogle/GoogleAccess.h"
#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/Bytes.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMail/Engine/MailServers.h"
#include "TolmoMailEngineTests/LoopWaiting.h"
#include "TolmoMailEngineTests/MainQueueBinding.h"
#include "TolmoMailEngineTests/ScriptedFolderWatch.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/SecretStore.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoSMTPTests/SMTPTestServer.h"
#include "TolmoShared/AppIdentity.h"
#include "TolmoTestSupport/DovecotTestServer.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/ScratchStore.h"
#include "TolmoTestSupport/ShellQuoted.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace tolmo::testing {
namespace {

using Kind = ReplyDraft::Kind;

// Members are initialised in the order they are declared, and the later ones use the earlier:
// google and systemClock feed access, access feeds servers, and the library takes servers, wakes
// and watches. Moving one can hand an object that does not exist yet to another. The io_context
// stands before what runs on it, so it is also destroyed after it.
struct ComposerDovecotTest : ::testing::Test {
    const DovecotTestServer& dovecot = DovecotTestServer::shared();
    const std::string address = DovecotTestServer::addressUser;
    // Shared by all instances, since GoogleTest builds a new fixture for each test. The first gets
    // suffix "1", and Message-IDs and typed text built with it cannot match what an earlier test
    // of the same run left on the server.
    inline static int runs = 0;
    const std::string suffix = std::to_string(++runs); // what the server keeps outlives a test

    boost::asio::io_context context;
    MainQueueBinding mainQueue{context};
    ScratchStore scratch;
    FakeGoogle google{address};
    std::shared_ptr<SystemClock> systemClock = std::make_shared<SystemClock>();
    std::shared_ptr<GoogleAccess> access = makeAccess();
    // The first callback supplies the access token for an address, the second turns an account
    // record into an IMAP server. Host and port come from the record, so the values SetUp writes
    // there decide where the connection goes.
    std::shared_ptr<MailServers> servers = MailServers::oauth(
        [this](std::string who) { return access->accessToken(std::move(who)); },
        [this](const AccountRecord& account, MailServers::Credential credential) {
            imap::IMAPConnector connector{
                account.imapHost, std::uint16_t(account.imapPort), account.imapSecurity,
                std::move(credential),
                imap::IMAPPipeline(ChannelOpener::network(),
                                   TLSClient::trusting(TestCertificates::shared().authority), systemClock)};
            connector.tokenHosts = {"127.0.0.1"};
            return std::make_shared<imap::IMAPMailServer>(std::move(connector), systemClock);
        });
    ManualClock scheduleClock; // never moved: no scheduled pass
    ScriptedWatches watches;   // never report: no pass for a change the server tells of
    // wakes.first is moved into the library below and must not be used afterwards; the other half
    // stays here unused.
    std::pair<MailLibrary::Wakes, MailLibrary::Wakes::Continuation> wakes = MailLibrary::Wakes::make();
    std::shared_ptr<MailLibrary> library = std::make_shared<MailLibrary>(MailLibrary::Parts{
        scratch.store, servers, [this](std::string who) { return access->accessToken(std::move(who)); },
        scratch.settings, std::make_shared<AccountHealth>(context.get_executor()), std::move(wakes.first),
        scheduleClock, [] { return std::chrono::system_clock::now(); }, watches.maker(),
        context.get_executor()});
    std::shared_ptr<Toasts> toasts = std::make_shared<Toasts>(scheduleClock, context.get_executor());
    // Empty until SetUp, because it is built from the folder of a Dovecot that must have started.
    std::optional<SMTPTestServer> smtp;
    std::int64_t accountID = 0;

    void SetUp() override {
        // A skip ends SetUp and the test body does not run, but GoogleTest still calls TearDown,
        // with smtp empty and no account added.
        if (!dovecot.started())
            GTEST_SKIP() << "scripts/dovecot-test-server did not start";
        // The same token goes to the fake of Google and to the submission server, so what the
        // library obtains by signing in is what the submission server checks for.
        google.issueAccessToken(DovecotTestServer::accessToken(address));
        smtp.emplace(TestCertificates::shared().server, TestCertificates::shared().serverKey, address,
                     DovecotTestServer::accessToken(address), dovecot.folder / "dovecot.conf");
        // The record starts as a Gmail account and is pointed at the local Dovecot before it is
        // moved into the store, whose answer carries the identifier the tests use.
        auto account = AccountRecord::gmail(address, 0);
        account.imapHost = "127.0.0.1";
        account.imapPort = dovecot.tls;
        accountID = *settle(context, scratch.store.addAccount(std::move(account))).id;
    }
    void TearDown() override {
        // Closing is awaited while the loop and the parts the library uses still exist; members
        // are destroyed only after TearDown returns.
        settle(context, library->close());
        if (HasFailure())
            std::cerr << "what the server logged:\n" << dovecot.log();
    }

    // Runs as the initialiser of access, so it may use only members declared above that one:
    // context, scratch, google and systemClock.
    std::shared_ptr<GoogleAccess> makeAccess() {
        const auto clientFile = scratch.directory.path() / std::string(GoogleClient::fileName);
        writeFile(clientFile, google.clientFile());
        TokenStore tokens(std::string(AppIdentity::bundleIdentifier),
                          std::make_shared<InMemorySecretStore>());
        // A refresh token stored up front takes the place of an interactive sign-in; it must be
        // saved before tokens is moved into GoogleAccess.
        tokens.save(google.issueRefreshToken(), address);
        return std::make_shared<GoogleAccess>(
            context.get_executor(), clientFile, std::move(tokens),
            std::make_shared<CurlHTTPTransport>(CurlHTTPTransport::Options{
                .allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}}),
            [] { return std::chrono::system_clock::now(); }, systemClock,
            GoogleSignIn::Options{.allowLoopbackHTTP = true});
    }

    void until(const std::function<bool()>& done) { runUntil(context, done); }
    // Started, and run until the account's first sync has ended.
    void startAndSettle() {
        library->start();
        // An empty syncing() alone could also mean that no sync has begun, so the accounts must
        // have been read and the account's folders be known too.
        until([&] {
            return library->accountsRead() && library->folders().contains(accountID) &&
                   library->syncing().empty();
        });
    }
    // Saved into the inbox by Dovecot itself, as mail from outside arrives.
    void deliver(const std::string& message) {
        // The file is overwritten by each delivery. doveadm reads it through the shell's input
        // redirection, hence the quoting of both address and path.
        const auto file = scratch.directory.path() / "delivery.eml";
        writeFile(file, message);
        ASSERT_TRUE(dovecot.doveadm("save -u " + shellQuoted(address) + " -m INBOX < " +
                                    shellQuoted(file.string())));
    }
    std::int64_t folderID(const std::string& path) const {
        for (const auto& summary : library->sidebarFolders(accountID))
            if (summary.folder.path == path)
                return *summary.folder.id;
        throw std::out_of_range("no folder " + path);
    }
    // The placement of the message with the Message-ID in the store's copy of the folder.
    std::optional<std::int64_t> stored(const std::string& path, const std::string& messageID) {
        // Takes only the first answer of the observation: the folder as it is now, asked for with
        // a limit of 1000. No answer at all reads like an empty folder, and both give
        // std::nullopt.
        auto observed = scratch.store.observeMessages(folderID(path), 1000);
        const auto entries = settle(context, observed.next());
        for (const auto& entry : entries.value_or(std::vector<MessageEntry>{}))
            if (entry.message.messageIDHeader == messageID)
                return entry.placement.id;
        return std::nullopt;
    }
    // The port is read here, so SetUp must have built smtp. The TypedEditor supplies typed as the
    // body when the model sends.
    std::shared_ptr<ComposerModel> composer(Kind kind, std::optional<std::int64_t> messageID,
                                            std::string typed) {
        auto model = std::make_shared<ComposerModel>(
            ComposerModel::Parts{ComposeRequest(kind, messageID), library, toasts, context.get_executor(),
                                 toServer(smtp->port())});
        model->setEditor(std::make_shared<TypedEditor>(std::move(typed)));
        return model;
    }
    std::filesystem::path file(const std::string& name, const std::string& contents) {
        const auto path = scratch.directory.path() / name;
        writeFile(path, contents);
        return path;
    }
};

std::string shownList(const std::optional<std::string>& field) {
    // Parsing and writing the list anew makes the comparison independent of how the header was
    // folded or spaced. A missing header gives the same empty text as an empty one.
    std::string text;
    for (const auto& address : AddressList::parse(field.value_or("")))
        text += (text.empty() ? "" : ", ") + address.shown();
    return text;
}

// Each attachment as "name type bytes".
std::vector<std::string> attachmentsOf(const MIMEMessage& message) {
    std::vector<std::string> found;
    for (const auto* part : message.attachments())
        found.push_back(part->filename().value_or("?") + " " + part->contentType.value + " " +
                        std::string(textOf(part->body)));
    return found;
}

TEST_F(ComposerDovecotTest, composeReplyAndForwardWithAttachmentsAreDeliveredWholeAndASyncFollowsEachSend) {
    const std::string original = "<lunch-" + suffix + "@example.com>";
    deliver(lunchMessage(address, original));
    startAndSettle();
    const auto lunch = stored("INBOX", original);
    ASSERT_TRUE(lunch) << "the first sync stored the message to answer";
    bool synced = false;
    // synced stays true once set, since a sync may begin and end between two looks at it; the
    // final wait of each round needs both this flag and an empty syncing().
    auto watch =
        library->changes().subscribe([&] { synced = synced || library->syncing().contains(accountID); });

    const auto notes = file("notes.txt", "line one\r\nline two\r\n");
    const std::string notesAttached = "notes.txt text/plain line one\r\nline two\r\n";
    // A picture's signature, then every byte value (line breaks among them) for the encoding to carry.
    std::string picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // Adds 256 bytes to the 16 above, 272 in all, with NUL, CR and LF among them, which a transfer
    // as plain text could alter.
    for (int value = 0; value < 256; ++value)
        picture += char(value);
    struct Case {
        Kind kind;
        // As sent; To and Subject typed only where loading left them empty.
        std::string to, cc, bcc, subject;
        std::vector<std::filesystem::path> attached;
        // std::nullopt demands that the header be absent, while an empty references below accepts
        // a missing or an empty header.
        std::optional<std::string> inReplyTo;
        std::string references;
        std::vector<std::string> recipients;
        std::vector<std::string> attachments; // as delivered: "name type bytes"
    };
    // The new message carries the non-ASCII name, subject and file name and the Bcc; the reply
    // carries the threading headers; the forward carries the original's menu.pdf ahead of the file
    // attached here.
    const std::vector<Case> cases = {
        {.kind = Kind::newMessage,
         .to = "Bob <bob@example.com>",
         .cc = "Carl Müller <carl@example.com>",
         .bcc = "hidden@example.com",
         .subject = "Grüße zum Plan",
         .attached = {notes, file("Übersicht.png", picture)},
         .inReplyTo = std::nullopt,
         .references = "",
         .recipients = {"bob@example.com", "carl@example.com", "hidden@example.com"},
         .attachments = {notesAttached, "Übersicht.png image/png " + picture}},
        {.kind = Kind::reply,
         .to = "Ann <ann@example.com>",
         .cc = "",
         .bcc = "",
         .subject = "Re: Lunch",
         .attached = {notes},
         .inReplyTo = original,
         .references = "<plans@example.com> " + original,
         .recipients = {"ann@example.com"},
         .attachments = {notesAttached}},
        {.kind = Kind::forward,
         .to = "dan@example.com",
         .cc = "",
         .bcc = "",
         .subject = "Fwd: Lunch",
         .attached = {notes},
         .inReplyTo = std::nullopt,
         .references = "",
         .recipients = {"dan@example.com"},
         .attachments = {"menu.pdf application/pdf %PDF-1.4\n", notesAttached}},
    };
    for (const auto& c : cases) {
        const std::string kind(ReplyDraft::rawValue(c.kind));
        SCOPED_TRACE(kind);
        const std::string typed = "<p>Typed for " + kind + " " + suffix + "</p>";
        auto model = composer(c.kind, c.kind == Kind::newMessage ? std::nullopt : lunch, typed);
        settle(context, model->load());
        ASSERT_EQ(model->failure(), std::nullopt);
        EXPECT_EQ(model->fromAccountID(), accountID);
        // Where loading has filled the field it is left alone, so the later check of To then tests
        // what loading wrote.
        if (model->to().empty())
            model->setTo(c.to);
        // Unlike To, these two replace whatever loading filled in.
        model->setCc(c.cc);
        model->setBcc(c.bcc);
        if (model->subject().empty())
            model->setSubject(c.subject);
        settle(context, model->attach(c.attached));
        // Cleared just before sending, so a sync seen earlier cannot satisfy the wait at the end
        // of this round.
        synced = false;
        const auto before = smtp->deliveries().size();
        model->send();
        until([&] { return !model->isSending(); });
        ASSERT_EQ(model->failure(), std::nullopt);
        EXPECT_TRUE(model->isSent());
        EXPECT_EQ(toasts->current() ? toasts->current()->message : "", "Sent.");

        const auto deliveries = smtp->deliveries();
        ASSERT_EQ(deliveries.size(), before + 1);
        EXPECT_EQ(deliveries.back().mailFrom, address);
        EXPECT_EQ(deliveries.back().recipients, c.recipients);
        const MIMEMessage submitted(bytesOf(deliveries.back().bytes));
        const auto messageID = submitted.root.headers["Message-ID"].value_or("");
        EXPECT_TRUE(messageID.ends_with("@tolmo.test>")) << messageID;

        // What the server keeps, read back by doveadm, reads as what was typed, as the submitted bytes do.
        const auto kept = dovecot.message(address, "Sent", messageID);
        ASSERT_TRUE(kept) << "no single copy of " << messageID << " in Sent";
        const MIMEMessage keptCopy(bytesOf(*kept));
        for (const auto* copy : {&submitted, &keptCopy}) {
            const auto& headers = copy->root.headers;
            EXPECT_EQ(headers.decoded("From"), address);
            EXPECT_EQ(shownList(headers.decoded("To")), c.to);
            EXPECT_EQ(shownList(headers.decoded("Cc")), c.cc);
            // The Bcc address reaches the server only as an envelope recipient, checked above; a
            // header in either copy would disclose it.
            EXPECT_EQ(headers["Bcc"], std::nullopt);
            EXPECT_EQ(headers.decoded("Subject"), c.subject);
            EXPECT_EQ(headers["In-Reply-To"], c.inReplyTo);
            EXPECT_EQ(headers["References"].value_or(""), c.references);
            EXPECT_EQ(headers["Message-ID"], messageID);
            // The body equals typed alone, even for the reply and the forward: what the editor
            // hands over is the whole body, and sending adds no quoted original to it.
            EXPECT_EQ(copy->htmlBody(), typed);
            EXPECT_EQ(attachmentsOf(*copy), c.attachments);
        }

        // The account's sync after the send brought the Sent copy into the store.
        until([&] { return synced && library->syncing().empty(); });
        EXPECT_TRUE(stored("Sent", messageID)) << messageID;
    }
}

} // namespace
} // namespace tolmo::testing
