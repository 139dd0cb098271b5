// What the reading pane shows, as text and layout, without a display.

#include "TolmoMail/Reading/InvitationBarText.h"
#include "TolmoMail/Reading/MessageHeaderText.h"
#include "TolmoMail/Reading/ReadingLayout.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace tolmo {
namespace {

// 2026-03-18 09:30 UTC, a Wednesday.
constexpr double morning = 1773826200;

// Zone and locale are given by the caller, so the expected texts do not depend on the settings of
// the machine.
ReadingDates datesIn(const char* zone, const char* locale) {
    // ICU calls do nothing when handed a status that already holds a failure, so it has to start
    // out as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the time zone, so nothing here deletes it. The calendar
    // itself belongs to the caller and goes into the unique_ptr.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), icu::Locale(locale), status));
    // An ASSERT would not compile here, because it returns without a value and this function has
    // to return one.
    EXPECT_TRUE(U_SUCCESS(status));
    return ReadingDates(*calendar, icu::Locale(locale));
}

// ICU writes a narrow no-break space before the day period.
std::string spaced(std::string text) {
    // U+202F takes three bytes in UTF-8, hence the 3 in the replacement. Each pass removes one
    // such character, so the loop ends.
    for (std::size_t at; (at = text.find("\u202f")) != std::string::npos;)
        text.replace(at, 3, " ");
    return text;
}

TEST(ReadingDates, TheMessageDateIsAbbreviatedAndTheInvitationsWrittenOutInTheUsersZoneAndLocale) {
    // The same moment is needed in two forms: sent() takes seconds as a double, start() a time
    // point.
    const auto start = std::chrono::system_clock::from_time_t(std::time_t(morning));
    const auto us = datesIn("UTC", "en_US");
    EXPECT_EQ(spaced(us.sent(morning)), "Mar 18, 2026, 9:30 AM");
    EXPECT_EQ(spaced(us.start(start)), "Wednesday, March 18, 2026 at 9:30 AM");
    // Berlin is one hour ahead of UTC on this day, before summer time begins, so 09:30 becomes
    // 10:30. The German form uses the 24-hour clock and has no day period, so it needs no
    // spaced().
    const auto berlin = datesIn("Europe/Berlin", "de_DE");
    EXPECT_EQ(berlin.sent(morning), "18.03.2026, 10:30");
    EXPECT_EQ(berlin.start(start), "Mittwoch, 18. März 2026 um 10:30");
    // A time that is not a number gives an empty text instead of a made-up date.
    EXPECT_EQ(us.sent(std::numeric_limits<double>::quiet_NaN()), "");
}

MessageRecord record() {
    // The copy recipients stay unset, so a test that wants a Cc line has to fill them in.
    MessageRecord message;
    message.subject = "Re: Quarterly planning";
    message.senderName = "Priya Raman";
    message.senderAddress = "priya@northwind.example";
    message.recipients = "Marco Bellini <marco@northwind.example>, hannah@example.org";
    message.sentAt = morning;
    return message;
}

TEST(MessageHeaderText, RowsShowTheStoredValuesAndOnlyTheLinesTheMessageHas) {
    const auto dates = datesIn("UTC", "en_US");
    auto message = record();
    // With no copy recipients and an empty attachment list, both lines are absent altogether
    // rather than present and empty.
    auto text = MessageHeaderText::of(message, {}, dates);
    EXPECT_EQ(text.subject, "Re: Quarterly planning");
    EXPECT_EQ(text.sender, "Priya Raman <priya@northwind.example>");
    EXPECT_EQ(spaced(text.date), "Mar 18, 2026, 9:30 AM");
    EXPECT_EQ(text.to, "To: Marco Bellini <marco@northwind.example>, hannah@example.org");
    EXPECT_EQ(text.cc, std::nullopt);
    EXPECT_EQ(text.attachments, std::nullopt);

    // Empty strings now stand where values were. The subject gets its placeholder, the sender
    // falls back to the address, and the To line disappears while Cc appears.
    message.subject = "";
    message.senderName = "";
    message.recipients = "";
    message.copyRecipients = "ops@northwind.example";
    text = MessageHeaderText::of(message, {"agenda.pdf", "budget.xlsx", "floor plan.png"}, dates);
    EXPECT_EQ(text.subject, "(No Subject)");
    EXPECT_EQ(text.sender, "priya@northwind.example") << "an empty name shows the bare address";
    EXPECT_EQ(text.to, std::nullopt);
    EXPECT_EQ(text.cc, "Cc: ops@northwind.example");
    EXPECT_EQ(text.attachments, "agenda.pdf, budget.xlsx, floor plan.png");

    // A missing name gives the same result as an empty one here. MessageRowText::sender differs:
    // it shows an empty name as it is.
    message.senderName = std::nullopt;
    // The subject comes back unescaped, so whatever displays it has to treat it as plain text.
    message.subject = "<b>not markup</b>";
    text = MessageHeaderText::of(message, {}, dates);
    EXPECT_EQ(text.sender, "priya@northwind.example");
    EXPECT_EQ(text.subject, "<b>not markup</b>");
}

TEST(InvitationBarText, TheTitleStartAndTheAnswerNamedOnlyByAnExactStatus) {
    const auto dates = datesIn("UTC", "en_US");
    CalendarInvitation invitation{"REQUEST", "abc@x", "Design review",
                                  std::chrono::system_clock::from_time_t(std::time_t(morning))};
    // Each case pairs a stored response with the answer line and the title of the chosen button.
    // Only the three exact capital forms name an answer; an unknown, empty or missing response
    // leaves both out.
    const struct {
        std::optional<std::string> response;
        std::optional<std::string> answer;
        const char* chosen;
    } cases[] = {
        {std::nullopt, std::nullopt, nullptr},        {"ACCEPTED", "Your answer: Accept", "Accept"},
        {"TENTATIVE", "Your answer: Maybe", "Maybe"}, {"DECLINED", "Your answer: Decline", "Decline"},
        {"accepted", std::nullopt, nullptr}, // the comparison is exact
        {"NEEDS-ACTION", std::nullopt, nullptr},      {"", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        const auto text = InvitationBarText::of(invitation, c.response, dates);
        const auto label = c.response.value_or("none");
        EXPECT_EQ(text.title, "Design review") << label;
        EXPECT_EQ(spaced(text.start.value_or("")), "Wednesday, March 18, 2026 at 9:30 AM") << label;
        EXPECT_EQ(text.answer, c.answer) << label;
        // chosen() returns null when no answer matches. Both sides turn null into "", because a
        // std::string must not be built from a null pointer.
        const auto* chosen = InvitationBarText::chosen(c.response);
        EXPECT_EQ(chosen ? std::string(chosen->title) : "", c.chosen ? c.chosen : "") << label;
    }

    // An empty summary is replaced by a general title, but a missing start has no substitute, so
    // its line is left out.
    invitation.summary = "";
    invitation.start = std::nullopt;
    const auto bare = InvitationBarText::of(invitation, std::nullopt, dates);
    EXPECT_EQ(bare.title, "Invitation");
    EXPECT_EQ(bare.start, std::nullopt);
}

std::shared_ptr<const MessageContent> content(bool remote, std::optional<std::string> method,
                                              std::vector<std::string> attachments = {}) {
    auto made = std::make_shared<MessageContent>();
    made->html = "<p>Hello</p>";
    made->hasRemoteContent = remote;
    // No method means no invitation at all, while an empty method makes an invitation whose method
    // is "". The layout cases need both.
    if (method)
        made->invitation = CalendarInvitation{*method, "abc@x", "Design review", std::nullopt};
    made->attachmentNames = std::move(attachments);
    return made;
}

TEST(ReadingLayout, EachReadingStateStacksItsOwnParts) {
    using Body = ReadingLayout::Body;
    MessageEntry entry;
    // Fields a layout does not name keep their defaults, and layouts are compared whole, so a part
    // that shows up unexpectedly fails the case. The banner needs remote content and no permission
    // for it. The invitation bar appears for REQUEST, but not for REPLY, CANCEL or an empty
    // method.
    const struct {
        const char* name;
        ReadingState reading;
        bool allows;
        ReadingLayout layout;
    } cases[] = {
        {"nothing selected", ReadingState::nothingSelected(), false, {}},
        {"loading shows no attachment line", ReadingState::loading(entry), false, {.body = Body::progress}},
        {"failed",
         ReadingState::failed(entry, "Could not load this message: gone"),
         false,
         {.body = Body::failure}},
        {"a plain page",
         ReadingState::showing(entry, content(false, std::nullopt)),
         false,
         {.body = Body::page}},
        {"attachments",
         ReadingState::showing(entry, content(false, std::nullopt, {"a.pdf"})),
         false,
         {.body = Body::page, .attachments = true}},
        {"remote content not yet allowed",
         ReadingState::showing(entry, content(true, std::nullopt)),
         false,
         {.body = Body::page, .banner = true}},
        {"remote content allowed",
         ReadingState::showing(entry, content(true, std::nullopt)),
         true,
         {.body = Body::page}},
        {"no remote content, whatever the permission",
         ReadingState::showing(entry, content(false, std::nullopt)),
         true,
         {.body = Body::page}},
        {"an invitation and remote content",
         ReadingState::showing(entry, content(true, "REQUEST")),
         false,
         {.body = Body::page, .invitationBar = true, .banner = true}},
        {"a reply to an invitation",
         ReadingState::showing(entry, content(false, "REPLY")),
         false,
         {.body = Body::page}},
        {"a cancellation",
         ReadingState::showing(entry, content(false, "CANCEL")),
         false,
         {.body = Body::page}},
        {"no method", ReadingState::showing(entry, content(false, "")), false, {.body = Body::page}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadingLayout::of(c.reading, c.allows), c.layout) << c.name;
}

} // namespace
} // namespace tolmo
