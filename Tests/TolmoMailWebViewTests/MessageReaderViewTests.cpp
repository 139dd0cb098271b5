// The reading pane over a reading state set by hand, with the real web view under it.

#include "TolmoCommon/Views/EmptyStateView.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowAppearance.h"
#include "TolmoMail/Views/InvitationBarView.h"
#include "TolmoMail/Views/MessageHeaderView.h"
#include "TolmoMail/Views/MessageReaderView.h"
#include "TolmoMail/Views/ReaderLabel.h"
#include "TolmoMail/Views/RemoteContentBanner.h"
#include "TolmoMail/Views/SymbolView.h"
#include "TolmoMailWidgetTests/SampleReading.h"
#include "WebEngineTesting.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;

namespace {

constexpr double morning = 1773826200; // 2026-03-18 09:30 UTC
using Body = ReadingLayout::Body;

// A reading pane of 700 by 600 pixels, driven by a source that the test sets by hand. The tests
// change the source and then read the parts of the view, so they check how the view follows its
// source.
class MessageReaderViewTest : public ::testing::Test {
protected:
    MessageReaderViewTest() {
        view.resize(700, 600);
        view.show();
    }
    // Shows the reading and waits for its page.
    void showPage(ReadingState reading) {
        // The spy exists before the reading is set, so an early pageShown is not missed. A failed
        // assertion ends only this helper: the calling test goes on, marked as failed.
        QSignalSpy spy(&view.webView(), &MessageWebView::pageShown);
        source.setReading(std::move(reading));
        ASSERT_TRUE(spy.wait(engineWait));
    }
    QString pageText() {
        QString text;
        // The text comes through a callback while the event loop runs, so the wait has to turn the
        // loop. Empty text stands for no reply yet, which makes this fit only for pages that hold
        // some text.
        view.webView().page()->toPlainText([&](const QString& plain) { text = plain; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, engineWait));
        return text;
    }

    // The view is built on a reference to the source, so the source is declared first: it is made
    // before the view and destroyed after it.
    FixedReaderSource source;
    MessageReaderView view{source};
};

TEST_F(MessageReaderViewTest, EachReadingStateShowsItsOwnColumn) {
    EXPECT_EQ(view.currentWidget(), &view.nothingSelected());
    EXPECT_EQ(view.nothingSelected().title(), "No Message Selected");

    auto invite = invitation(morning, morning + 86400);
    // A loading reading is made from the entry alone. That is enough for the header's subject and
    // addresses, while the parts that depend on the content stay hidden.
    source.setReading(ReadingState::loading(invite.entry));
    EXPECT_EQ(view.layout().body, Body::progress);
    EXPECT_NE(view.currentWidget(), &view.nothingSelected());
    const auto& header = view.header();
    EXPECT_EQ(header.subject().text(), "Invitation: Design review @ Thu 10:00");
    EXPECT_EQ(header.sender().fullText(), "Marco Bellini <marco@northwind.example>");
    EXPECT_EQ(header.to().fullText(), "To: Priya Raman <priya.raman@northwind.example>");
    EXPECT_TRUE(header.cc().isHidden());
    EXPECT_FALSE(header.showsAttachments()) << "no attachment line while loading";
    EXPECT_TRUE(view.invitationBar().isHidden());
    EXPECT_TRUE(view.banner().isHidden());

    // The tags in the reason must come back as typed, not be taken as markup.
    source.setReading(ReadingState::failed(invite.entry, "Could not load this message: <b>gone</b>"));
    EXPECT_EQ(view.layout().body, Body::failure);
    EXPECT_EQ(view.failure().title(), "Could not load this message: <b>gone</b>");
    EXPECT_EQ(header.subject().text(), "Invitation: Design review @ Thu 10:00") << "the header stays";

    showPage(invite.showing());
    EXPECT_TRUE(header.showsAttachments());
    EXPECT_EQ(header.attachments().fullText(), "agenda.pdf, invite.ics");
    EXPECT_FALSE(view.invitationBar().isHidden());
    EXPECT_TRUE(pageText().contains("Design review"));

    source.setReading(ReadingState::nothingSelected());
    EXPECT_EQ(view.currentWidget(), &view.nothingSelected());
}

TEST_F(MessageReaderViewTest, LongRecipientsAreCutToTwoLinesAndAttachmentsToOne) {
    auto reply = replyThread(morning);
    std::string many;
    for (int index = 0; index < 40; ++index)
        many += (many.empty() ? "" : ", ") + std::string("Person ") + std::to_string(index) + " <person" +
                std::to_string(index) + "@example.org>";
    reply.entry.message.recipients = many;
    auto content = std::make_shared<MessageContent>(*reply.content);
    content->attachmentNames = std::vector<std::string>(30, "quarterly-figures-final.xlsx");
    showPage(ReadingState::showing(reply.entry, content));
    const auto& to = view.header().to();
    // One line break means two lines, and U+2026 is the ellipsis that marks the cut. The height
    // may pass two line spacings by 4 pixels at most.
    EXPECT_EQ(to.text().count('\n'), 1) << to.text().toStdString();
    EXPECT_TRUE(to.text().endsWith(QChar(0x2026)));
    EXPECT_LE(to.height(), 2 * to.fontMetrics().lineSpacing() + 4);
    const auto& attachments = view.header().attachments();
    EXPECT_FALSE(attachments.text().contains('\n'));
    EXPECT_TRUE(attachments.text().endsWith(QChar(0x2026)));
}

TEST_F(MessageReaderViewTest, NothingRemoteLoadsUntilTheBannersButtonIsPressed) {
    RequestRecorder recorder;
    const std::string base = recorder.url("");
    auto letter = newsletter(morning, base);
    showPage(letter.showing());
    EXPECT_FALSE(view.banner().isHidden());
    EXPECT_EQ(view.banner().loadButton().text(), "Load Remote Content");
    // A request that should not come cannot be waited for, so the page gets a second in which to
    // make one.
    QTest::qWait(1000);
    // The part after << runs only when the check fails, and the set then has a first path to name.
    EXPECT_TRUE(recorder.paths.empty()) << *recorder.paths.begin();

    // The press makes the page load again, so this spy is set up before the click.
    QSignalSpy shown(&view.webView(), &MessageWebView::pageShown);
    QTest::mouseClick(&view.banner().loadButton(), Qt::LeftButton);
    EXPECT_EQ(source.loadPresses, 1);
    EXPECT_TRUE(view.banner().isHidden()) << "the banner goes at once";
    ASSERT_TRUE(shown.wait(engineWait));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return recorder.paths.contains("/banner.png") && recorder.paths.contains("/map-1.png"); },
        engineWait));

    // Another message with remote content is blocked again, its banner back.
    recorder.paths.clear();
    // A new placement id makes this another message, and the /next in its base address keeps its
    // requests apart from those of the first.
    auto next = newsletter(morning, base + "/next");
    next.entry.placement.id = 200;
    showPage(next.showing());
    EXPECT_FALSE(view.banner().isHidden());
    QTest::qWait(1000);
    EXPECT_TRUE(recorder.paths.empty()) << *recorder.paths.begin();
}

TEST_F(MessageReaderViewTest, TheInvitationBarFollowsTheResponseAndTheAnswerBeingSent) {
    auto invite = invitation(morning, morning + 86400);
    showPage(invite.showing());
    const auto& bar = view.invitationBar();
    EXPECT_EQ(bar.title().fullText(), "Design review");
    EXPECT_FALSE(bar.start().isHidden());
    EXPECT_TRUE(bar.answer().isHidden());
    EXPECT_EQ(bar.prominent(), nullptr);

    source.setResponse("ACCEPTED");
    EXPECT_EQ(bar.answer().fullText(), "Your answer: Accept");
    ASSERT_EQ(bar.prominent(), &bar.button(0));
    EXPECT_EQ(bar.button(0).palette().color(QPalette::Active, QPalette::Button),
              ViewTokens::colour(DesignTokens::Palette::accent, bar));
    EXPECT_NE(bar.button(1).palette().color(QPalette::Active, QPalette::Button),
              ViewTokens::colour(DesignTokens::Palette::accent, bar));

    // The source only notes the click and keeps ACCEPTED as its response until the test changes
    // it, which is why button 0 is still the prominent one after the answering ends.
    QTest::mouseClick(&bar.button(2), Qt::LeftButton);
    EXPECT_EQ(source.answers, std::vector<std::string>{"DECLINED"});
    source.setAnswering(true);
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_FALSE(bar.button(index).isEnabled()) << index;
    EXPECT_FALSE(bar.progress().isHidden());
    // A failed answer keeps the response it had; the buttons come back.
    source.setAnswering(false);
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_TRUE(bar.button(index).isEnabled()) << index;
    EXPECT_TRUE(bar.progress().isHidden());
    EXPECT_EQ(bar.prominent(), &bar.button(0));

    // NEEDS-ACTION is the iCalendar word for an invitation not answered yet, so the bar treats it
    // like no response.
    source.setResponse("NEEDS-ACTION");
    EXPECT_TRUE(bar.answer().isHidden());
    EXPECT_EQ(bar.prominent(), nullptr);

    auto content = std::make_shared<MessageContent>(*invite.content);
    content->invitation->method = "CANCEL";
    // The reading is set without showPage, whose wait for pageShown would time out when no page
    // loads.
    source.setReading(ReadingState::showing(invite.entry, content)); // the same page: nothing to load
    EXPECT_TRUE(bar.isHidden()) << "a cancellation asks for no answer";
    EXPECT_EQ(view.layout().body, Body::page);
}

// The darkest pixel's lightness: the symbol's ink on a transparent ground.
int inkLightness(QWidget& symbol) {
    const QImage image = symbol.grab().toImage();
    // 256 lies above QColor's lightness range of 0 to 255, so the first pixel solid enough to
    // count replaces it.
    int lightness = 256;
    // Pixels with an alpha of 200 or less are skipped, so the faint edges of the drawing and the
    // empty ground do not enter the measure.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > 200)
                lightness = std::min(lightness, pixel.lightness());
    return lightness;
}

TEST_F(MessageReaderViewTest, TheBarsSymbolsTakeTheInkOfTheAppearanceInForce) {
    showPage(newsletter(morning, "https://atlas-weekly.example").showing());
    auto* symbol = view.banner().findChild<SymbolView*>();
    ASSERT_NE(symbol, nullptr);
    WindowAppearance::apply(Appearance::light);
    const int light = inkLightness(*symbol);
    WindowAppearance::apply(Appearance::dark);
    const int dark = inkLightness(*symbol);
    // Light is put back before the checks, so the dark appearance does not stay in force after
    // this test, whatever they find.
    WindowAppearance::apply(Appearance::light);
    EXPECT_LT(light, 100) << "dark ink on a light window";
    EXPECT_GT(dark, 150) << "light ink on a dark window";
}

} // namespace
