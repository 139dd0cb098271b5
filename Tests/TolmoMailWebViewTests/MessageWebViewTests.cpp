/*
 * Runs the message web view on the real web engine and checks what a mail's HTML may fetch, open
 * and show. The tests hand it a MessageContent, wait for pageShown and then look from outside: at
 * the requests a recorder saw, the page's plain text, grabbed pixels or the addresses handed to
 * the desktop. Engine work can go on after pageShown, so what should happen is polled for, and
 * what should not is given a fixed time to happen. The last test swaps the scheme handler in the
 * view's profile to make a load fail.
 */
#include "WebEngineTesting.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <gtest/gtest.h>
#include <string>

using namespace tolmo;
using tolmo::testing::engineWait;
using tolmo::testing::RequestRecorder;

namespace {

class MessageWebViewTest : public ::testing::Test {
protected:
    MessageWebViewTest() {
        view.resize(400, 300);
        // MessageWebView has a show of its own that takes content and hides the widget's, so the
        // base class is named.
        view.QWidget::show();
    }
    // Shows the content and waits for its page.
    void shown(const MessageContent& content, bool remote) {
        QSignalSpy spy(&view, &MessageWebView::pageShown);
        view.show(content, remote);
        ASSERT_TRUE(spy.wait(engineWait));
    }

    MessageWebView view;
};

TEST_F(MessageWebViewTest, NothingRemoteLoadsUntilAllowedAndOnlyImagesAfter) {
    RequestRecorder recorder;
    MessageContent content;
    const auto u = [&](const char* path) { return recorder.url(path); };
    // Each construct asks for a path of its own, so a recorded request tells which one got
    // through. The last images use other schemes, which the recorder does not see; with them in
    // the page it must still show without the fallback.
    content.html = "<img src=\"" + u("/img") + "\"><img srcset=\"" + u("/srcset") + " 2x\">" +
                   "<div style=\"width:10px;height:10px;background:url(" + u("/css") + ")\"></div>" +
                   "<style>@import url(" + u("/import") + "); @font-face { font-family: f; src: url(" +
                   u("/font") + "); } p { font-family: f; }</style><p>text</p>" +
                   "<link rel=stylesheet href=\"" + u("/link") + "\"><video poster=\"" + u("/poster") +
                   "\"></video><object data=\"" + u("/object") + "\"></object><svg><image href=\"" +
                   u("/svg") +
                   "\" width=10 height=10 /></svg><meta http-equiv=refresh content=\"0;url=" + u("/refresh") +
                   "\"><iframe src=\"" + u("/iframe") + "\"></iframe>" +
                   "<img src=\"file:///etc/hostname\"><img src=\"ftp://127.0.0.1/x.png\">"
                   "<img src=\"ws://127.0.0.1/x\"><img src=\"x-custom:thing\">";
    content.hasRemoteContent = true;

    shown(content, false);
    QTest::qWait(1500);
    for (const auto& path : recorder.paths)
        ADD_FAILURE() << "requested while blocked: " << path;

    shown(content, true);
    for (const char* image : {"/img", "/srcset", "/css", "/poster", "/svg"})
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.paths.contains(image); }, engineWait)) << image;
    QTest::qWait(1000);
    // These are checked after the images have come and a further second has passed, so a path that
    // is absent was not merely late. Style backgrounds, posters and SVG images count as images;
    // style sheets, fonts, objects, frames and refreshes stay refused.
    for (const char* refused : {"/import", "/font", "/link", "/object", "/refresh", "/iframe"})
        EXPECT_FALSE(recorder.paths.contains(refused)) << refused;
    EXPECT_FALSE(view.showsFallback());
}

TEST_F(MessageWebViewTest, ASubmittedFormGoesNowhereAndThePageStays) {
    RequestRecorder recorder;
    for (const char* method : {"get", "post"}) {
        MessageContent content;
        // The button is 300 by 150 pixels so that the click at (150, 120) lands on it without
        // knowing the exact height of the paragraph above.
        content.html = std::string("<p>Survey</p><form method=") + method + " action=\"" +
                       recorder.url("/form") +
                       "\"><input name=q value=1><button type=submit "
                       "style=\"display:block;width:300px;height:150px\">Send</button></form>";
        shown(content, true); // not even with remote content allowed
        // The engine draws in a child widget, the view's focus proxy, and that is where mouse
        // events must go to reach the page.
        QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(150, 120));
        QTest::qWait(1000);
        EXPECT_TRUE(recorder.paths.empty()) << method << ": " << *recorder.paths.begin();
        QString text;
        view.page()->toPlainText([&](const QString& plain) { text = plain; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, engineWait));
        EXPECT_TRUE(text.startsWith("Survey")) << method;
        EXPECT_FALSE(view.showsFallback()) << method;
    }
}

// Builds a one-colour PNG in memory. PNG is lossless, so the colour can be compared exactly once
// the page is grabbed.
MessageContent::InlinePart square(Qt::GlobalColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {Bytes(png.begin(), png.end()), "image/png"};
}

TEST_F(MessageWebViewTest, AnInlineImageShowsFromItsPartAndEachMessageBringsItsOwnParts) {
    MessageContent content;
    // The 8 pixel square is stretched to 60, so behind 16 pixels of padding it covers 16 to 76 and
    // its middle is at 16 + 30 = 46.
    content.html = "<img src=\"cid:dot@x\" style=\"display:block;width:60px;height:60px\">";
    content.inlineParts["dot@x"] = square(Qt::red);
    shown(content, false);
    // The page's padding is 16 pixels; the square's middle is well inside.
    const auto pixel = [&] { return view.grab().toImage().pixelColor(46, 46); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixel() == QColor(Qt::red); }, engineWait))
        << pixel().name().toStdString();

    // The next message has the same HTML and a part of its own under the same Content-ID.
    content.inlineParts["dot@x"] = square(Qt::blue);
    // Only the bytes of the part differ, so an image kept from the previous message would show as
    // red here.
    shown(content, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixel() == QColor(Qt::blue); }, engineWait))
        << pixel().name().toStdString();

    // A part the message does not hold fails alone: the rest of the page shows.
    content.html = "<p>Before</p><img src=\"cid:missing@x\"><p>After</p>";
    shown(content, false);
    QString text;
    view.page()->toPlainText([&](const QString& plain) { text = plain; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, engineWait));
    EXPECT_TRUE(text.contains("After"));
    EXPECT_FALSE(view.showsFallback());
}

TEST_F(MessageWebViewTest, ALaterMessageIsNeverReplacedByAnEarlierOnesLateLoad) {
    MessageContent first, second;
    first.html = "<p>First message</p>";
    second.html = "<p>Second message</p>";
    QSignalSpy spy(&view, &MessageWebView::pageShown);
    // There is no wait between the two calls, so the second load starts while the first may still
    // be under way.
    view.show(first, false);
    view.show(second, false);
    ASSERT_TRUE(spy.wait(engineWait));
    QTest::qWait(500);
    EXPECT_EQ(spy.size(), 1); // the first page's end, had it come, told nothing
    QString text;
    view.page()->toPlainText([&](const QString& plain) { text = plain; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, engineWait));
    EXPECT_EQ(text.trimmed(), "Second message");
    EXPECT_FALSE(view.showsFallback());
}

// The desktop's handler: a stand-in xdg-open first on PATH, which writes down what it is asked to open.
class DesktopHandler {
public:
    // Saves PATH, writes the script and puts its folder in front, so a program looked up as
    // xdg-open is found here first. The script appends its first argument as a line to the file
    // named opened. It is closed before use, so that its text is written out by the time it runs.
    DesktopHandler() : path_(qgetenv("PATH")) {
        QFile script(folder_.filePath("xdg-open"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + folder_.filePath("opened").toStdString() + "'\n")
                .c_str());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", folder_.path().toUtf8() + ":" + path_);
    }
    // PATH is restored before the members are destroyed, and with them the temporary folder that
    // holds the script.
    ~DesktopHandler() { qputenv("PATH", path_); }

    // The script creates the file when it first runs, so before that the open fails and the result
    // is empty, which the test reads as nothing opened.
    QString opened() const {
        QFile file(folder_.filePath("opened"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

private:
    QTemporaryDir folder_;
    QByteArray path_;
};

TEST_F(MessageWebViewTest, AClickedLinkOpensOutsideOnlyForWebAndMailAddresses) {
    struct Case {
        const char* href;
        const char* target;
        const char* opened;
    };
    const std::vector<Case> cases{
        {"https://example.org/a?b=c", "", "https://example.org/a?b=c"},
        {"http://example.org/", "", "http://example.org/"},
        {"mailto:ann@example.org", "", "mailto:ann@example.org"},
        {"https://example.org/new", "_blank", "https://example.org/new"}, // as newsletters' links are
        {"javascript:alert(1)", "", ""},
        {"file:///etc/passwd", "", ""},
        {"data:text/html,<h1>x</h1>", "", ""},
        {"file:///etc/passwd", "_blank", ""},
    };
    for (const auto& [href, target, opened] : cases) {
        // A handler for each case brings a fresh folder, so an address opened in the previous case
        // is not taken for this one's.
        DesktopHandler handler;
        MessageContent content;
        content.html = std::string("<a href=\"") + href + "\" target=\"" + target +
                       "\" style=\"display:block;width:300px;height:200px;background:#eee\">link</a>";
        shown(content, false);
        QWidget* clicked = view.focusProxy() ? view.focusProxy() : &view;
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(100, 100));
        if (*opened)
            EXPECT_TRUE(QTest::qWaitFor([&] { return handler.opened() == opened; }, engineWait))
                << href << " opened " << handler.opened().toStdString();
        else {
            QTest::qWait(700);
            EXPECT_EQ(handler.opened(), "") << href;
        }
        EXPECT_FALSE(view.showsFallback()) << href;
    }
}

TEST_F(MessageWebViewTest, ASixMegabyteMessageShowsWhole) {
    MessageContent content;
    std::string html;
    // QWebEngineView::setHtml cannot show content above about 2 MB, so the text is grown well past
    // that size.
    for (int line = 0; html.size() < 6'000'000; ++line)
        html += "<p>Line " + std::to_string(line) +
                " of a very long message, the same words again and again.</p>";
    html += "<p>THE END</p>";
    content.html = html;
    shown(content, false);
    QString text;
    view.page()->toPlainText([&](const QString& plain) { text = plain; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, engineWait));
    // The last words show that the tail was not cut; a failure prints only the last 40 characters
    // instead of megabytes.
    EXPECT_TRUE(text.endsWith("THE END")) << text.right(40).toStdString();
    EXPECT_FALSE(view.showsFallback());
}

} // namespace

namespace {

// Stands in front of the view's own page handler and fails its first request, as a page the engine could
// not read would; later requests go to the view's handler.
class FailingOnce final : public QWebEngineUrlSchemeHandler {
public:
    // own is borrowed, not owned, and must live as long as requests can still arrive here.
    explicit FailingOnce(QWebEngineUrlSchemeHandler* own) : own_(own) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        // The count is read before it is raised: the first request sees 0 and fails, the next sees
        // 1 and goes on to own_.
        if (failed_++ == 0)
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
        else
            own_->requestStarted(job);
    }

private:
    QWebEngineUrlSchemeHandler* own_;
    int failed_ = 0;
};

TEST_F(MessageWebViewTest, APageThatFailsShowsTheFallbackPageNotThePreviousMessage) {
    MessageContent earlier, failing;
    earlier.html = "<p>The earlier message</p>";
    failing.html = "<p>The message that fails</p>";
    // An earlier message is on show first, so a failed load that left the old page up would be
    // noticed.
    shown(earlier, false);

    auto* profile = view.page()->profile();
    const QByteArray scheme("tolmo-message");
    // The profile gives out a const pointer, while passing a request on needs a non-const one.
    auto* own = const_cast<QWebEngineUrlSchemeHandler*>(profile->urlSchemeHandler(scheme));
    ASSERT_NE(own, nullptr);
    // A scheme has one handler at a time, so the view's own is taken out before the failing one
    // goes in.
    profile->removeUrlScheme(scheme);
    FailingOnce failingOnce(own);
    profile->installUrlSchemeHandler(scheme, &failingOnce);

    // pageShown is expected for the fallback page too, so shown() can wait for it although the
    // message itself fails.
    shown(failing, false);
    EXPECT_TRUE(view.showsFallback());
    QString text;
    view.page()->toPlainText([&](const QString& plain) { text = plain; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, engineWait));
    EXPECT_EQ(text.trimmed(), "This message could not be shown safely.");

    // The next message is a page of its own again.
    shown(earlier, false);
    EXPECT_FALSE(view.showsFallback());
    // failingOnce is a local object, so the profile lets go of it before the end of the test
    // destroys it.
    profile->removeUrlSchemeHandler(&failingOnce);
}

} // namespace
