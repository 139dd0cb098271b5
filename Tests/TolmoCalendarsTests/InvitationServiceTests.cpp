/*
 * Runs InvitationService against a fake Google calendar server and a scratch store, to check that
 * an answer to an invitation reaches Google before the stored event changes. The fixture takes the
 * event's UID from a parsed mail, and that UID links the mail, the stored event and the event at
 * Google. A test gives the fake server its events, may store the same event as an earlier sync
 * would, answers, and then looks at the recorded patches and the stored response. Failing answers
 * must leave the stored response as it was. A last test covers the spellings of the answers
 * without the fixture.
 */
#include "TolmoFakeGoogle/FakeCalendarService.h"
#include "TolmoCalendars/InvitationService.h"
#include "TolmoCalendars/InvitationStatus.h"
#include "TolmoGoogleTests/RESTHarness.h"
#include "TolmoMIME/CalendarInvitation.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <gtest/gtest.h>

using namespace tolmo;
using namespace tolmo::testing;
using Json = nlohmann::json;

namespace {

// The UID here must equal the iCalUID in reviewEvent(), or the service could not match the mail to
// the event at Google. The calendar part sits beside a plain text part, so the fixture has to pick
// it by its content type.
const std::string invitationMail = "From: Bob <bob@example.com>\r\n"
                                   "To: ada@example.com\r\n"
                                   "Subject: Invitation: Design review\r\n"
                                   "MIME-Version: 1.0\r\n"
                                   "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                                   "\r\n"
                                   "--b1\r\n"
                                   "Content-Type: text/plain; charset=utf-8\r\n"
                                   "\r\n"
                                   "You have been invited to Design review.\r\n"
                                   "--b1\r\n"
                                   "Content-Type: text/calendar; charset=utf-8; method=REQUEST\r\n"
                                   "\r\n"
                                   "BEGIN:VCALENDAR\r\n"
                                   "METHOD:REQUEST\r\n"
                                   "BEGIN:VEVENT\r\n"
                                   "UID:review-42@google.com\r\n"
                                   "SUMMARY:Design review\r\n"
                                   "DTSTART:20250306T150000Z\r\n"
                                   "DTEND:20250306T160000Z\r\n"
                                   "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:ada@example.com\r\n"
                                   "END:VEVENT\r\n"
                                   "END:VCALENDAR\r\n"
                                   "--b1--\r\n";

// The organizer stands at index 0 and, if asked for, the user at index 1; the tests rely on that
// index. The user's extra comment field shows whether a patch keeps the parts of a guest entry
// that it has no reason to change.
Json reviewEvent(bool withSelf) {
    // Json::array fixes the outer braces as a list; with bare braces the library would have to
    // guess between a list and an object.
    Json attendees = Json::array({{{"email", "bob@example.com"}, {"organizer", true}, {"responseStatus", "accepted"}}});
    if (withSelf)
        attendees.push_back({{"email", "ada@example.com"}, {"self", true}, {"responseStatus", "needsAction"},
                             {"comment", "kept as it was"}});
    return {{"id", "review"},
            {"iCalUID", "review-42@google.com"},
            {"summary", "Design review"},
            {"start", {{"dateTime", "2025-03-06T15:00:00Z"}}},
            {"end", {{"dateTime", "2025-03-06T16:00:00Z"}}},
            {"attendees", attendees}};
}

class InvitationServiceTest : public RESTHarness {
protected:
    InvitationServiceTest() {
        // The handler runs only when a request arrives and refers to the fixture's own fake, so
        // events that a test adds later are still served.
        answer = [this](const FakeRequest& request) { return google.answer(request); };
        AccountRecord account("ada@example.com", std::nullopt, AccountKind::gmail, "imap.gmail.com", 993,
                              TransportSecurity::tls, "smtp.gmail.com", 465, TransportSecurity::tls, 0);
        // The store assigns the id, which the service needs later to find the account.
        accountID = *run([&] { return scratch.store.addAccount(account); }).id;
        const MIMEMessage message(
            ByteView(reinterpret_cast<const std::uint8_t*>(invitationMail.data()), invitationMail.size()));
        // Only a calendar part that decodes, parses and asks for an answer supplies the UID. If
        // none does, uid stays empty and the check below reports it.
        for (const MIMEPart* part : message.root.allParts())
            if (part->contentType.value == "text/calendar")
                if (auto text = part->text())
                    if (auto invitation = CalendarInvitation::read(*text); invitation && invitation->asksForAnswer())
                        uid = invitation->uid;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the
        // function and cannot be used in a constructor.
        EXPECT_EQ(uid, "review-42@google.com");
    }

    // The event stored by an earlier sync in the account's calendar `googleID`.
    std::int64_t storeEvent(const std::string& googleID) {
        // Works on the same scratch database as the service under test, so the service sees what
        // is stored here.
        CalendarStore store(*scratch.database);
        // The calendar has to be stored first, because the event below refers to the id it
        // receives. One calendar goes in, so the first one returned is it.
        const auto calendar =
            run([&] { return store.replaceCalendars({CalendarRecord(accountID, googleID, "Team", "#3b6bf0", false)}, accountID); })[0];
        run([&] {
            // The two times are 15:00 and 16:00 UTC on 6 March 2025, the same hour as in the mail
            // and in reviewEvent(). The id "review" also matches the event at Google.
            return store.apply({EventRecord(*calendar.id, "review", uid, "Design review", std::nullopt, 1741273200,
                                            1741276800, false, "needsAction")},
                               {}, true, std::nullopt, *calendar.id);
        });
        return *calendar.id;
    }
    // A null result means either that no event is stored or that the stored one has no response.
    // The tests store at most one event, so looking at the first is enough.
    std::optional<std::string> storedResponse() {
        const auto events = scratch.database->writer().readNow(
            [](Connection& connection) { return RecordRows::fetchAll<EventRecord>(connection, ""); });
        return events.empty() ? std::nullopt : events[0].ownResponse;
    }
    std::string failureOfAnswer(const std::string& status) {
        return failureOf([&] { return service.answer(status, uid, accountID); });
    }

    FakeCalendarService google;
    // Must be declared before service: members are initialised in declaration order, and the
    // initialiser of service dereferences scratch.database.
    ScratchStore scratch;
    std::int64_t accountID = 0;
    std::string uid;
    InvitationService service{CalendarStore(*scratch.database), scratch.store, [this](const AccountRecord&) {
                                  return GoogleCalendarClient(transport, token, server.address("/calendar/v3"));
                              }};
};

TEST_F(InvitationServiceTest, AnswerFromTheMessageReachesGoogleOnceAndThenTheStoredEvent) {
    google.addCalendar({{"id", "team"}, {"summary", "Team"}}, {reviewEvent(true)});
    storeEvent("team");
    // The store holds Google's spelling "needsAction", while the service reports the iCalendar
    // spelling used in mails.
    EXPECT_EQ(run([&] { return service.response(uid, accountID); }), "NEEDS-ACTION");

    run([&] { return service.answer("DECLINED", uid, accountID); });

    const auto patches = google.patches();
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].calendarID, "team"); // the stored event's calendar, not "primary"
    EXPECT_EQ(patches[0].eventID, "review");
    EXPECT_EQ(patches[0].query.at("sendUpdates"), "all");
    // The patch must carry the full guest list with one status changed. Sending the user's entry
    // alone would not match, and neither would losing the comment field.
    const Json expected = reviewEvent(true).at("attendees");
    Json answered = expected;
    answered[1]["responseStatus"] = "declined";
    EXPECT_EQ(patches[0].body.at("attendees"), answered);
    EXPECT_EQ(storedResponse(), "declined");
    EXPECT_EQ(run([&] { return service.response(uid, accountID); }), "DECLINED");
}

// No event is stored here, so nothing tells the service which calendar holds it and it falls back
// to "primary". The answer succeeds at Google but creates no local event, which is why both the
// stored response and the reported one stay null.
TEST_F(InvitationServiceTest, EventNotStoredYetIsAnsweredInThePrimaryCalendar) {
    google.addCalendar({{"id", "primary"}, {"summary", "Ada"}}, {reviewEvent(true)});
    run([&] { return service.answer("accepted", uid, accountID); });
    ASSERT_EQ(google.patches().size(), 1u);
    EXPECT_EQ(google.patches()[0].calendarID, "primary");
    EXPECT_EQ(google.patches()[0].body.at("attendees")[1].at("responseStatus"), "accepted");
    EXPECT_EQ(storedResponse(), std::nullopt);
    EXPECT_EQ(run([&] { return service.response(uid, accountID); }), std::nullopt);
}

TEST_F(InvitationServiceTest, NothingIsSentOrStoredWhenTheAnswerCannotBeTaken) {
    const std::string notFound = "InvitationService.InvitationError: The event is not in your Google Calendar yet. "
                                 "Try again after the calendar has synced.";
    // The calendar exists at Google but has no events, although the store already knows the event,
    // so the lookup by the service comes back empty.
    google.addCalendar({{"id", "team"}, {"summary", "Team"}}, {});
    storeEvent("team");
    // Google does not have the event (yet).
    EXPECT_EQ(failureOfAnswer("ACCEPTED"), notFound);
    // No such account: nothing is asked of Google.
    const auto requests = server.requests().size();
    EXPECT_EQ(failureOf([&] { return service.answer("ACCEPTED", uid, accountID + 7); }), notFound);
    EXPECT_EQ(server.requests().size(), requests);
    // No answer a user gives.
    EXPECT_EQ(failureOfAnswer("needsAction"),
              "InvitationService.InvitationError: An invitation can only be accepted, declined or answered with maybe.");
    // "needsAction" is a valid state of an event but not an answer. It is refused before any
    // request goes out, so the count has not moved since it was taken.
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_TRUE(google.patches().empty());
    EXPECT_EQ(storedResponse(), "needsAction");
}

// The event is found at Google, but no guest entry is marked as the user's own, so there is no
// status to change and the service must stop before patching.
TEST_F(InvitationServiceTest, EventWithoutTheUserAsGuestIsNotAnswered) {
    google.addCalendar({{"id", "team"}, {"summary", "Team"}}, {reviewEvent(false)});
    storeEvent("team");
    EXPECT_EQ(failureOfAnswer("ACCEPTED"),
              "InvitationService.InvitationError: You are not on the guest list of this event in your Google "
              "Calendar, so there is no answer to send.");
    EXPECT_TRUE(google.patches().empty());
    EXPECT_EQ(storedResponse(), "needsAction");
}

TEST_F(InvitationServiceTest, AnswerGoogleRefusesLeavesTheStoredEventAsItWas) {
    google.addCalendar({{"id", "team"}, {"summary", "Team"}}, {reviewEvent(true)});
    storeEvent("team");
    google.answerPatchesWith(403);
    EXPECT_TRUE(failureOfAnswer("TENTATIVE").starts_with("GoogleCalendarClient.CalendarError"));
    // The fake records a patch even when it refuses it. A count of one shows that the request was
    // sent and not repeated, and the unchanged response below shows that the store is written only
    // after Google accepts.
    EXPECT_EQ(google.patches().size(), 1u);
    EXPECT_EQ(storedResponse(), "needsAction");
}

TEST(InvitationStatus, SpellingsOfTheThreeAnswers) {
    struct Row {
        const char* text;
        std::optional<InvitationStatus> status;
    };
    // Letter case does not matter, but the rest of the text must match exactly: "accepted " with
    // its trailing space gives no status, just like the empty text.
    for (const auto& row : {Row{"ACCEPTED", InvitationStatus::accepted}, Row{"accepted", InvitationStatus::accepted},
                            Row{"Tentative", InvitationStatus::tentative}, Row{"DECLINED", InvitationStatus::declined},
                            Row{"NEEDS-ACTION", std::nullopt}, Row{"needsAction", std::nullopt}, Row{"", std::nullopt},
                            Row{"accepted ", std::nullopt}})
        EXPECT_EQ(invitationStatus(row.text), row.status) << row.text;
    EXPECT_EQ(googleResponseStatus(InvitationStatus::tentative), "tentative");
    // Upper case alone would give "NEEDSACTION"; the iCalendar form also needs the hyphen.
    EXPECT_EQ(iCalendarStatus("needsAction"), "NEEDS-ACTION");
    EXPECT_EQ(iCalendarStatus("declined"), "DECLINED");
}

} // namespace
