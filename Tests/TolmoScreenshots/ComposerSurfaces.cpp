// The composer: a new message being written, a reply under its quote, a forward with the original's
// attachments, and a reply whose message is gone, with its failure line.

#include "Surfaces.h"
#include "TolmoCompose/Editor/EditorPage.h"
#include "TolmoCompose/Views/ComposeView.h"
#include "TolmoCompose/Views/ComposerWindow.h"
#include "TolmoCompose/Views/EditorWebView.h"
#include "TolmoMailViewTests/ViewerFixture.h"
#include "TolmoMailWebViewTests/EngineSetUp.h"
#include "TolmoShell/DefaultShortcuts.h"

#include <QElapsedTimer>
#include <QVBoxLayout>
#include <memory>

namespace tolmo::screenshots {
namespace {

using Kind = ReplyDraft::Kind;

// The page's first frame reaches the widget a little after the page has loaded.
constexpr int frameDelay = 500; // milliseconds

// The message that the reply and the forward work on. Its To holds the account's own address
// beside a second person, so a reply to all has someone other than Ann to consider, and its two
// attachments are what the forward carries along. The subject is also the key by which figuresID
// finds the message.
const std::string figures =
    "From: Ann Lindqvist <ann@atlas-partners.example>\r\n"
    "To: Mira Osei <me@x.org>, Bob Stone <bob@atlas-partners.example>\r\n"
    "Subject: Quarterly figures\r\n"
    "Date: Mon, 16 Mar 2026 08:12:00 +0000\r\n"
    "Message-ID: <figures@atlas-partners.example>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
    "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
    "<style>p { font-family: Georgia, serif; } .total { color: #1a7f37; font-weight: bold; }</style>"
    "<p>Hi Mira,</p><p>the figures for the first quarter are in: revenue is up 12% on last year, and "
    "<span class=\"total\">the total stands at 4.2 million</span>.</p><p>The full report and the slides "
    "are attached. Could you look them over before Thursday?</p><p>Thanks,<br>Ann</p>\r\n"
    "--b\r\nContent-Type: application/pdf; name=\"Q1 report.pdf\"\r\n"
    "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n"
    "--b\r\nContent-Type: application/vnd.oasis.opendocument.presentation; name=\"Q1 slides.odp\"\r\n"
    "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\nUEsDBAo=\r\n"
    "--b--\r\n";

// The library over a scratch store, one account whose inbox holds the figures, its loop the main queue.
struct SampleMail final : testing::ViewerFixture {
    // googletest leaves TestBody pure virtual; an empty one lets the fixture be made as a plain
    // object, outside a test run.
    void TestBody() override {}

    // Fills the server, syncs and returns the store's id of the message. The message must be on
    // the server before startAndSettle, because the list is read right after it.
    std::int64_t figuresID() {
        const auto account = addAccount("me@x.org");
        addServerFolder("INBOX", 7, FolderRole::inbox);
        imap::InMemoryMailServer::Message message;
        message.bytes = toBytes(figures);
        message.internalDate = now;
        server->addMessage("INBOX", std::move(message));
        startAndSettle();
        viewer->chooseAccount(AccountScope::account(account));
        listed(1);
        return listedID("Quarterly figures");
    }
};

// What the user has written by the time of the picture.
struct Written {
    // An empty field is not written at all, so whatever the composer filled in by itself stays in
    // the picture.
    std::string to;
    std::string subject;
    std::string body;
};

// Holds a composer window over its own sample mail. The constructor builds everything but writes
// no text, since the editor page loads later; ready is then asked repeatedly, and it drives the
// loop, writes the text once and waits for the frame.
class ComposerHost : public QWidget {
public:
    ComposerHost(Kind kind, bool messageGone, Written written)
        : mail_(std::make_unique<SampleMail>()), written_(std::move(written)) {
        std::optional<std::int64_t> answered;
        // Called for a new message too, because it also adds the account to write from.
        const auto figures = mail_->figuresID();
        if (kind != Kind::newMessage)
            answered = messageGone ? figures + 1000 : figures;
        // The model's work goes to the sample's context, which ready polls.
        model_ = std::make_shared<ComposerModel>(ComposerModel::Parts{ComposeRequest(kind, answered),
                                                                      mail_->library,
                                                                      mail_->toasts,
                                                                      mail_->context.get_executor(),
                                                                      {}});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window's factory keeps its own share of the model, so the model outlives model_
        // until the window is gone too.
        window_ = new ComposerWindow(
            shortcuts_, [model = model_] { return model; }, this);
        // Plain widget flags make the window lie inside this host's layout instead of opening on
        // its own.
        window_->setWindowFlags(Qt::Widget);
        layout->addWidget(window_);
    }
    // Left to QWidget's destructor, the child window would be deleted only after this class's
    // members, and so after the mail it uses.
    ~ComposerHost() override {
        // The window and its model go while the library they use is still here.
        delete window_;
        model_.reset();
        mail_.reset();
    }
    QSize sizeHint() const override { return {760, 600}; }

    // Tells whether the picture can be taken, and moves the work forward each time it is asked.
    bool ready() {
        // An io_context that ran out of work stays stopped, and poll would then do nothing until
        // it is restarted.
        mail_->context.restart();
        mail_->context.poll();
        auto* editor = window_->view() ? window_->view()->editor() : nullptr;
        if (!editor || !editor->isLoaded())
            return false;
        // The timer is invalid until first started, so this block runs once, on the first call
        // after the page has loaded.
        if (!shown_.isValid()) {
            if (!written_.to.empty())
                model_->setTo(written_.to);
            if (!written_.subject.empty())
                model_->setSubject(written_.subject);
            // The body is inserted as HTML, tags included. Scrolling back to the top undoes any
            // scrolling the insertion caused.
            if (!written_.body.empty())
                editor->run(EditorPage::formatScript("insertHTML", written_.body) +
                            " window.scrollTo(0, 0);");
            // Started even when there was nothing to write, or the failure surface would never
            // become ready.
            shown_.start();
        }
        return shown_.elapsed() > frameDelay;
    }

private:
    // Declared before shortcuts_, whose initialiser reads the settings from it.
    std::unique_ptr<SampleMail> mail_;
    ShortcutRegistry shortcuts_{DefaultShortcuts::bindings({}), DefaultShortcuts::systemShortcuts(),
                                mail_->settings};
    std::shared_ptr<ComposerModel> model_;
    ComposerWindow* window_;
    Written written_;
    QElapsedTimer shown_;
};

// The check receives a const widget, but ready polls and writes. The casts hold because the
// surfaces using this function make a non-const ComposerHost.
bool hostReady(const QWidget& made) {
    return const_cast<ComposerHost&>(static_cast<const ComposerHost&>(made)).ready();
}

const Surface newMessage{"compose-new-message",
                         [] {
                             return std::make_unique<ComposerHost>(
                                 Kind::newMessage, false,
                                 Written{"Bob Stone <bob@atlas-partners.example>", "Workshop on Thursday",
                                         "<p>Hi Bob,</p><p>shall we meet at <b>10:00</b> in the small "
                                         "room? I will bring:</p><ul><li>the printed figures</li>"
                                         "<li>the slides</li></ul><p>Mira</p>"});
                         },
                         hostReady};
// The recipients and the subject are left empty here, so the picture shows those the composer
// derives from the original.
const Surface reply{"compose-reply",
                    [] {
                        return std::make_unique<ComposerHost>(
                            Kind::replyAll, false,
                            Written{"", "", "Thanks Ann, I will go through both today and send notes."});
                    },
                    hostReady};
const Surface forward{"compose-forward",
                      [] {
                          return std::make_unique<ComposerHost>(
                              Kind::forward, false,
                              Written{"Carl Meyer <carl@example.org>", "",
                                      "Carl, the report we spoke about; the slides are attached too."});
                      },
                      hostReady};
// Nothing is written, so the failure line appears in an otherwise untouched composer.
const Surface failure{"compose-failure",
                      [] { return std::make_unique<ComposerHost>(Kind::reply, true, Written{}); }, hostReady};

} // namespace
} // namespace tolmo::screenshots
