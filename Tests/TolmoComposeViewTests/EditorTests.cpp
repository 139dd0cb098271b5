// The editor's page in a real web engine: what is typed and formatted comes back as its HTML; quoted mail
// stays whole inside the editor, keeps its styles to itself, runs nothing and loads nothing from outside.

#include "Pumping.h"
#include "TolmoCommon/Views/KeyEvents.h"
#include "TolmoCommon/Views/WindowAppearance.h"
#include "TolmoCompose/ReplyDraft.h"
#include "TolmoCompose/Views/EditorWebView.h"
#include "TolmoCompose/Views/FormatBar.h"
#include "TolmoCompose/Views/LinkPopover.h"
#include "TolmoCompose/Views/WebEditorBridge.h"
#include "TolmoMIME/Bytes.h"
#include "TolmoMailWebViewTests/WebEngineTesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

// The editor's starting text for a reply to a message with this HTML body, as the composer makes it.
std::string replyTo(const std::string& html) {
    // The empty line after the headers ends them, and the HTML follows as the body with no
    // transfer encoding, so each test's markup reaches the reply as it was written.
    const std::string raw = "From: Ann <ann@example.com>\r\nTo: me@x.org\r\nSubject: Plans\r\n"
                            "Date: Mon, 2 Mar 2026 09:00:00 +0000\r\nMessage-ID: <plans@example.com>\r\n"
                            "Content-Type: text/html; charset=utf-8\r\n\r\n" +
                            html;
    return ReplyDraft(ReplyDraft::Kind::reply, MIMEMessage(bytesOf(raw)), "me@x.org").html;
}

// Each test gets its own loop and bridge. The test owns the view that editor() returns and the
// bridge is given only a pointer to it, so a local view goes before the bridge does.
class EditorTest : public ::testing::Test {
protected:
    // An editor with `start` in it, on screen, its page loaded.
    std::unique_ptr<EditorWebView> editor(const std::string& start) {
        auto view = std::make_unique<EditorWebView>(start);
        view->resize(520, 400);
        view->show();
        // The wait counts only a signal that arrives while it runs, so nothing between here and
        // the wait may turn Qt's event loop.
        QSignalSpy loaded(view.get(), &EditorWebView::loaded);
        EXPECT_TRUE(loaded.wait(20000)) << "the editor's page never loaded";
        // The bridge is pointed at the newest view each time, so html() and format() go to the
        // editor opened last.
        bridge.setView(view.get());
        return view;
    }
    // An error from the bridge is thrown here, which the NotReady checks rely on. It may also be
    // called in a pump condition, because pump checks its condition outside poll and the inner
    // turns don't nest in a handler.
    std::string html() { return awaited(loop, bridge.html()); }
    // A script's value in the page.
    QVariant evaluated(EditorWebView& view, const std::string& script) {
        // The optional tells a script that has not answered from one that answered with an empty
        // value. Running out of time fails the test and gives an empty QVariant, which text()
        // turns into "".
        std::optional<QVariant> value;
        view.run(script, [&](const QVariant& result) { value = result; });
        EXPECT_TRUE(pump(loop, [&] { return value.has_value(); })) << script;
        return value.value_or(QVariant());
    }
    std::string text(EditorWebView& view, const std::string& script) {
        return evaluated(view, script).toString().toStdString();
    }
    void type(EditorWebView& view, const QString& keys) {
        view.activateWindow();
        view.setFocus();
        // Qt WebEngine takes keyboard input in a child widget, its focus proxy. Keys sent to the
        // view itself would not reach the page.
        QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
        QTest::keyClicks(target, keys);
    }

    boost::asio::io_context loop;
    WebEditorBridge bridge;
};

TEST_F(EditorTest, whatIsTypedAndFormattedIsTheHtmlAndTheCaretStartsAboveTheQuote) {
    auto view = editor(replyTo("<p>Noon?</p>"));
    type(*view, "Yes");
    // Keys reach the page asynchronously, so the HTML is read again until they show. Beginning
    // with "<p>Yes" proves the caret was in the first paragraph, above the quote. The bold check
    // needs this text, hence the ASSERT.
    ASSERT_TRUE(pump(loop, [&] { return html().starts_with("<p>Yes"); })) << html();
    EXPECT_NE(html().find("Noon?"), std::string::npos);

    // Bold acts on the current selection, so everything must be selected first.
    bridge.format("selectAll");
    bridge.format("bold");
    ASSERT_TRUE(pump(loop, [&] { return html().find("<b>Yes") != std::string::npos; })) << html();
    EXPECT_EQ(text(*view, "document.activeElement.id"), "editor");
    // Typed keys are text there, which single-key shortcuts leave alone.
    EXPECT_TRUE(KeyEvents::takesText(view->focusProxy()));
}

TEST_F(EditorTest, hostileMarkupInTheOriginalLeavesTheWholeQuoteInsideTheEditor) {
    struct Case {
        std::string markup;
        // What follows is still in the quote, as text or markup; else it went with the element that
        // swallowed it, as the sanitiser drops a textarea, title, noscript or style with its content.
        bool tailShown;
    };
    const std::vector<Case> cases{
        {"</div></blockquote></body></html><p>outside?</p>", true},
        {"<textarea>", false},
        {"<title>", false},
        {"<xmp>", true},
        {"<noscript>", false},
        {"<plaintext>", true},
        {"<style>p { color: red }", false},
        {"<script>document.title = 'ran'</script>", true},
        {"<!-- never closed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        // HEAD and TAIL stand on either side of the markup: HEAD must survive in every case, while
        // TAIL shows whether the markup swallowed what came after it.
        auto view = editor(replyTo("<p>HEAD</p>" + c.markup + "<p>TAIL</p>"));
        // Only the editor and our script are in the body, and the quote is the editor's last part.
        EXPECT_EQ(text(*view, "Array.from(document.body.children).map(e => e.id || e.tagName).join()"),
                  "editor,SCRIPT");
        // The expected opening tag is exactly 24 characters long, so one more attribute on the
        // quote would fail the comparison too.
        EXPECT_EQ(text(*view, "document.getElementById('editor').lastElementChild.outerHTML.slice(0, 24)"),
                  "<blockquote type=\"cite\">");
        const auto quoted = text(*view, "document.querySelector('#editor > blockquote').textContent");
        EXPECT_NE(quoted.find("HEAD"), std::string::npos) << quoted;
        // Both directions are checked: a tail that appears where it should have been dropped fails
        // just as a missing one does.
        EXPECT_EQ(quoted.find("TAIL") != std::string::npos, c.tailShown) << quoted;
        // The script case would set the title to "ran" if it were executed.
        EXPECT_EQ(text(*view, "document.title"), "");
        const auto body = html();
        EXPECT_TRUE(body.ends_with("</blockquote>")) << body;
    }
}

TEST_F(EditorTest, aQuotesStyleSheetStylesOnlyTheQuote) {
    auto plain = editor("<p><br></p>");
    // The colour is measured in an editor without a quote rather than written out, so the test
    // doesn't depend on which colour the page uses.
    const auto editorColour = text(*plain, "getComputedStyle(document.getElementById('editor')).color");
    plain.reset();

    // The sheet aims at the page's own body and #editor as well as at plain element names, with
    // !important on the colour, so any rule that got out of the quote would win and be seen.
    // Paragraphs before and after the quote are both checked.
    auto view =
        editor("<p>new text</p><blockquote type=\"cite\"><style>"
               "body, #editor, div, p, blockquote { color: rgb(255, 0, 0) !important; font-size: 40px; "
               "border-left: 0 } b { font-style: italic }</style>"
               "<p style=\"font-size: 20px\">quoted <b>bold</b></p></blockquote><p>after</p>");
    EXPECT_EQ(text(*view, "getComputedStyle(document.getElementById('editor')).color"), editorColour);
    EXPECT_EQ(text(*view, "getComputedStyle(document.querySelector('#editor > p')).color"), editorColour);
    EXPECT_EQ(text(*view, "getComputedStyle(document.querySelector('#editor > p')).fontSize"), "14px");
    EXPECT_EQ(text(*view, "getComputedStyle(document.querySelector('#editor > p:last-child')).fontSize"),
              "14px");
    // The quote keeps its frame; inside it the sheet's rules apply, under each element's own style.
    EXPECT_EQ(text(*view, "getComputedStyle(document.querySelector('blockquote')).borderLeftWidth"), "2px");
    EXPECT_EQ(text(*view, "getComputedStyle(document.querySelector('blockquote p')).color"),
              "rgb(255, 0, 0)");
    // The sheet says 40px for every paragraph and this one's style attribute says 20px, so 20px
    // shows that the sheet did not override it.
    EXPECT_EQ(text(*view, "getComputedStyle(document.querySelector('blockquote p')).fontSize"), "20px");
    EXPECT_EQ(text(*view, "getComputedStyle(document.querySelector('blockquote b')).fontStyle"), "italic");
    EXPECT_EQ(text(*view, "String(document.querySelectorAll('style').length)"), "1"); // the page's own
    // The sheet's effect is visible in the page, yet the HTML read back carries no style element.
    EXPECT_EQ(html().find("<style"), std::string::npos);
}

TEST_F(EditorTest, aQuoteLoadsNothingFromOutsideAndRunsNothing) {
    RequestRecorder recorder;
    // Every way of loading gets a path of its own, so a failure names the one that got through.
    const auto u = [&](const char* path) { return recorder.url(path); };
    auto view =
        editor("<p><br></p><blockquote type=\"cite\"><img src=\"" + u("/img") + "\"><img srcset=\"" +
               u("/srcset") + " 2x\"><div style=\"width:10px;height:10px;background:url(" + u("/css") +
               ")\"></div><style>@import url(" + u("/import") + "); p { background: url(" + u("/rule") +
               ") } @font-face { font-family: f; src: url(" + u("/font") +
               "); } p { font-family: f; }</style><p>text</p><link rel=stylesheet href=\"" + u("/link") +
               "\"><iframe src=\"" + u("/iframe") + "\"></iframe><video poster=\"" + u("/poster") +
               "\"></video><img src=x onerror=\"document.title='ran'\">"
               "<script>document.title='ran'</script></blockquote>");
    // A request may start well after the page reports that it has loaded, and its absence can only
    // be shown by waiting for a while.
    pumpFor(loop, std::chrono::milliseconds(1500));
    for (const auto& path : recorder.paths)
        ADD_FAILURE() << "requested: " << path;
    // Two things would set the title: the script element, and the onerror handler of the image
    // whose source is just "x".
    EXPECT_EQ(text(*view, "document.title"), "");
}

TEST_F(EditorTest, thePageTakesTheWindowsAppearanceWhenItChanges) {
    auto view = editor("<p>text</p>");
    const auto scheme = "document.querySelector('meta[name=color-scheme]').content";
    EXPECT_EQ(text(*view, scheme), "light");
    const auto lightText = text(*view, "getComputedStyle(document.getElementById('editor')).color");
    WindowAppearance::apply(Appearance::dark);
    // The page follows the change asynchronously, so its scheme is polled. The colour is compared
    // only once the scheme has been seen to change.
    EXPECT_TRUE(pump(loop, [&] { return text(*view, scheme) == "dark"; }));
    EXPECT_NE(text(*view, "getComputedStyle(document.getElementById('editor')).color"), lightText);
    // The checks above don't stop the test when they fail, so the light appearance is applied
    // again in that case too.
    WindowAppearance::apply(Appearance::light);
    EXPECT_TRUE(pump(loop, [&] { return text(*view, scheme) == "light"; }));
    EXPECT_EQ(html(), "<p>text</p>") << "the page is not loaded again";
}

TEST_F(EditorTest, withoutAPageFormattingDoesNothingAndReadingSaysNotReady) {
    // No view has been set yet: the command is dropped silently, while a read has nothing to
    // return and must throw.
    bridge.format("bold");
    EXPECT_THROW(html(), EditorBridge::NotReady);

    auto view = editor("<p>one</p>");
    EXPECT_EQ(html(), "<p>one</p>");
    // Asked, and the window closes before the page answers: the read still ends, once.
    auto pending = bridge.html();
    // An empty optional means the read has not ended; a null exception_ptr inside it would mean
    // that it ended without an error.
    std::optional<std::exception_ptr> outcome;
    // Spawned by hand because awaited() would turn the loops until the answer came, leaving no
    // moment to close the view in between.
    boost::asio::co_spawn(loop, std::move(pending), [&](std::exception_ptr error, std::string) {
        EXPECT_FALSE(outcome.has_value());
        outcome = error;
    });
    loop.poll();
    view.reset();
    ASSERT_TRUE(pump(loop, [&] { return outcome.has_value(); }));
    EXPECT_THROW(std::rethrow_exception(*outcome), EditorBridge::NotReady);
    // Gives a second completion time to arrive, which the check inside the handler would catch.
    pumpFor(loop, std::chrono::milliseconds(200));
    // Nobody told the bridge that the view was destroyed, yet it must behave as it did before it
    // had one.
    bridge.format("bold");
    EXPECT_THROW(html(), EditorBridge::NotReady);
}

// The commands the format bar sends, for the popover's checks without a page.
struct RecordedEditor final : EditorBridge {
    std::vector<std::string> commands;
    void format(std::string_view command, std::optional<std::string_view> value) override {
        commands.push_back(std::string(command) + (value ? " " + std::string(*value) : ""));
    }
    boost::asio::awaitable<std::string> html() override { co_return ""; }
};

TEST(LinkPopover, aLinkIsMadeOnlyToAWebOrMailAddress) {
    const std::vector<std::pair<QString, std::string>> cases{
        {"https://example.org/a?b=c", "createLink https://example.org/a?b=c"},
        {"  http://example.org/ ", "createLink http://example.org/"},
        {"mailto:ann@example.org", "createLink mailto:ann@example.org"},
        {"HTTPS://example.org/", "createLink https://example.org/"},
        {"javascript:alert(1)", ""},
        {"java\tscript:alert(1)", ""},
        {"JavaScript:alert(1)", ""},
        {"data:text/html,<b>x</b>", ""},
        {"file:///etc/passwd", ""},
        {"vbscript:x", ""},
        {"https://", ""},
        {"example.org", ""},
    };
    for (const auto& [typed, sent] : cases) {
        SCOPED_TRACE(typed.toStdString());
        RecordedEditor editor;
        FormatBar bar(editor);
        bar.show();
        auto& popover = bar.linkPopover();
        bar.linkButton().click();
        EXPECT_TRUE(popover.isVisible());
        popover.address().setText(typed);
        QTest::keyClick(&popover.address(), Qt::Key_Return);
        // The whole list is compared, so a refused address must send nothing and an accepted one
        // exactly one command.
        EXPECT_EQ(editor.commands,
                  sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{sent});
        // A refusal keeps the popover open with its message showing, so the address can be
        // corrected; an accepted link closes it.
        EXPECT_EQ(popover.refusal().isVisible(), sent.empty());
        EXPECT_EQ(popover.isVisible(), sent.empty());
    }
}

TEST(LinkPopover, theNextLinkStartsFromTheAddressTypedForTheLastOne) {
    RecordedEditor editor;
    FormatBar bar(editor);
    bar.show();
    auto& popover = bar.linkPopover();
    // The first address offered is only a scheme to type after, and would be refused if added as
    // it is.
    EXPECT_EQ(popover.address().text(), "https://");
    bar.linkButton().click();
    popover.address().setText("https://example.org/");
    popover.add();
    bar.linkButton().click();
    EXPECT_EQ(popover.address().text(), "https://example.org/");
    EXPECT_FALSE(popover.refusal().isVisible());
}

TEST_F(EditorTest, aRefusedLinkLeavesTheTextAsItWasAndAnAcceptedOneLinksIt) {
    auto view = editor("<p>word</p>");
    FormatBar bar(bridge);
    bar.show();
    // The link is made on the selection, which has to outlast the popover opening and its address
    // being set.
    bridge.format("selectAll");
    bar.linkButton().click();
    bar.linkPopover().address().setText("javascript:alert(1)");
    bar.linkPopover().add();
    pumpFor(loop, std::chrono::milliseconds(300));
    EXPECT_EQ(html(), "<p>word</p>");

    // The refusal left the popover open, so the new address goes in without another click on the
    // link button.
    bar.linkPopover().address().setText("https://example.org/");
    bar.linkPopover().add();
    // Waits for any change and compares exactly afterwards, so wrong markup is reported as such
    // and not as a timeout.
    ASSERT_TRUE(pump(loop, [&] { return html() != "<p>word</p>"; }));
    EXPECT_EQ(html(), "<p><a href=\"https://example.org/\">word</a></p>");
}

} // namespace
