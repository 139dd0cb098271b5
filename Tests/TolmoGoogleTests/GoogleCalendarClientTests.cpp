/*
 * Checks which requests the calendar client sends and what it makes of the answers, from paging
 * and sync tokens to lookups, invitation replies and errors. A test usually hands script a table
 * of request targets with their answers, runs a client call on the loop, and compares the result,
 * the recorded requests or the failure sentence. The targets are spelled out in full, so parameter
 * order and percent-encoding are part of what is tested. Endless listings are answered by a fake
 * calendar service instead, and the timestamp and attendee tests at the end use no server.
 */
#include "EndlessListings.h"
#include "TolmoFakeGoogle/FakeCalendarService.h"
#include "TolmoGoogle/GoogleCalendarClient.h"

#include <nlohmann/json.hpp>

namespace tolmo {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using Json = nlohmann::json;

class Calendar : public testing::EndlessListingsHarness {
protected:
    GoogleCalendarClient client{transport, token, server.address("/calendar/v3")};
    // The two ends are 2678400 seconds apart, the 31 days of May.
    const GoogleCalendarClient::Window may{
        std::chrono::system_clock::time_point(std::chrono::seconds(1714521600)),  // 2024-05-01T00:00:00Z
        std::chrono::system_clock::time_point(std::chrono::seconds(1717200000))}; // 2024-06-01T00:00:00Z
};

// Builds an event as the service would send it. Keys in extra replace whole top-level values and
// are not merged into them: {"status": "cancelled"} overrides "confirmed", and a "start" given
// there would lose the time zone set here.
Json event(const std::string& id, Json extra = Json::object()) {
    Json json = {{"kind", "calendar#event"},
                 {"id", id},
                 {"status", "confirmed"},
                 {"summary", "Event " + id},
                 {"start", {{"dateTime", "2024-05-02T10:00:00+02:00"}, {"timeZone", "Europe/Berlin"}}},
                 {"end", {{"dateTime", "2024-05-02T11:00:00+02:00"}}},
                 {"iCalUID", id + "@google.com"}};
    json.update(extra);
    return json;
}

TEST_F(Calendar, CalendarListAcrossPages) {
    // The middle page has a token but no items, so a listing must go on until the token is
    // missing, not until a page is empty. The null in the last page has to read like an absent
    // value.
    script({
        {"/calendar/v3/users/me/calendarList?maxResults=250", page({{"kind", "calendar#calendarList"},
                                                                    {"items",
                                                                     {{{"id", "ada@example.com"},
                                                                       {"summary", "Ada"},
                                                                       {"backgroundColor", "#9fe1e7"},
                                                                       {"primary", true},
                                                                       {"accessRole", "owner"}}}},
                                                                    {"nextPageToken", "p2"}})},
        {"/calendar/v3/users/me/calendarList?maxResults=250&pageToken=p2", page({{"nextPageToken", "p3"}})},
        {"/calendar/v3/users/me/calendarList?maxResults=250&pageToken=p3",
         page({{"items",
                {{{"id", "team@group.calendar.google.com"}, {"summary", "Team"}, {"primary", nullptr}}}},
               {"nextSyncToken", "ignored"}})},
    });
    auto calendars = run([&] { return client.calendars(); });
    EXPECT_EQ(calendars, (std::vector<GoogleCalendar>{
                             {"ada@example.com", "Ada", "#9fe1e7", true},
                             {"team@group.calendar.google.com", "Team", std::nullopt, std::nullopt}}));
    // A token is asked for before each page, not once per listing, so a long listing can pick up a
    // refreshed one on the way. The numbered headers below confirm the order.
    EXPECT_EQ(tokenCalls, 3);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].header("authorization"), "Bearer ya29.token-" + std::to_string(i + 1));

    // An answer without items is an empty list, not an error.
    script({{"/calendar/v3/users/me/calendarList?maxResults=250", page(Json::object())}});
    EXPECT_TRUE(run([&] { return client.calendars(); }).empty());
}

TEST_F(Calendar, WindowThenSyncTokenRoundTrip) {
    // The dot is percent-encoded along with the at sign, and so are the colons of the times below.
    const std::string path = "/calendar/v3/calendars/ada%40example%2Ecom/events";
    const std::string window = "?singleEvents=true&maxResults=2500&timeMin=2024-05-01T00%3A00%3A00Z"
                               "&timeMax=2024-06-01T00%3A00%3A00Z";
    // The window goes with each page of the first listing but is left out once there is a sync
    // token, even though the caller still passes it. The space in the page token must become %20.
    script({
        {path + window, page({{"items", {event("e1"), event("e2")}}, {"nextPageToken", "page 2"}})},
        {path + window + "&pageToken=page%202",
         page({{"items", {event("e3", {{"attendees", {{{"email", "bob@example.com"}}}}})}},
               {"nextSyncToken", "sync-1"}})},
        {path + "?singleEvents=true&maxResults=2500&syncToken=sync-1",
         page({{"items", {event("e2", {{"status", "cancelled"}})}}, {"nextSyncToken", "sync-2"}})},
        {path + "?singleEvents=true&maxResults=2500&syncToken=", page({{"items", Json::array()}})},
    });
    auto first = run([&] { return client.events("ada@example.com", std::nullopt, may); });
    ASSERT_EQ(first.events.size(), 3u);
    EXPECT_EQ(first.events[0].id, "e1");
    EXPECT_EQ(first.events[0].start->dateTime, "2024-05-02T10:00:00+02:00");
    EXPECT_EQ(first.events[0].iCalUID, "e1@google.com");
    // An event without an attendee list has no value here, which is different from an empty list.
    EXPECT_FALSE(first.events[0].attendees);
    EXPECT_EQ(first.events[2].attendees->at(0).email(), "bob@example.com");
    // The sync token arrives only on the last page, after the events of both pages have been
    // collected.
    EXPECT_EQ(first.nextSyncToken, "sync-1");

    // Passes on the token just received, as a caller would do to get only what changed since.
    auto changes = run([&] { return client.events("ada@example.com", first.nextSyncToken, may); });
    ASSERT_EQ(changes.events.size(), 1u);
    EXPECT_TRUE(changes.events[0].isCancelled());
    EXPECT_EQ(changes.nextSyncToken, "sync-2");

    // An empty token is still a token; a listing without one gives none.
    auto empty = run([&] { return client.events("ada@example.com", std::string(), may); });
    EXPECT_TRUE(empty.events.empty());
    EXPECT_FALSE(empty.nextSyncToken);
}

TEST_F(Calendar, ExpiredSyncTokenOnAnyPage) {
    const std::string path =
        "/calendar/v3/calendars/c/events?singleEvents=true&maxResults=2500&syncToken=old";
    // The first page is good and the second is refused. The call has to fail as a whole, because
    // e1 alone would look like a complete set of changes.
    script({
        {path, page({{"items", {event("e1")}}, {"nextPageToken", "p2"}})},
        {path + "&pageToken=p2",
         FakeResponse::json(410, R"({"error":{"code":410,"message":"Sync token is no longer valid."}})")},
    });
    EXPECT_EQ(failureOf([&] { return client.events("c", "old", may); }),
              "GoogleCalendarClient.CalendarError: Google asked for the calendar to be read afresh.");
    // The body is empty, so the status alone leads to this error, and it does so for the calendar
    // list too.
    script({{"/calendar/v3/users/me/calendarList?maxResults=250", FakeResponse::json(410, "")}});
    EXPECT_EQ(failureOf([&] { return client.calendars(); }),
              "GoogleCalendarClient.CalendarError: Google asked for the calendar to be read afresh.");
}

TEST_F(Calendar, ListingsThatNeverEndFail) {
    testing::FakeCalendarService google;
    google.addCalendar({{"id", "ada"}, {"summary", "Ada"}}, {event("e1")});
    // Refers to the local service, so no request may be answered through it once this test has
    // returned.
    fake = [&google](const FakeRequest& request) { return google.answer(request); };
    // The wrappers drop the results because the check takes listings that return nothing. Each
    // listing runs once per way of never ending.
    expectEndlessListingsFail(
        [&google](testing::EndlessPages mode) { google.pageEndlessly(mode); },
        "GoogleCalendarClient.CalendarError: Google Calendar sent more pages than tolmo reads.",
        {[&]() -> boost::asio::awaitable<void> { co_await client.calendars(); },
         [&]() -> boost::asio::awaitable<void> { co_await client.events("ada", std::nullopt, may); }});
    // Paging is back to normal here, and the same data now reads well, so the failures above came
    // from the pages and not from the content.
    EXPECT_EQ(run([&] { return client.calendars(); }).size(), 1u);
    EXPECT_EQ(run([&] { return client.events("ada", std::nullopt, may); }).events.size(), 1u);
}

TEST_F(Calendar, EventByUIDInAnotherCalendar) {
    // Two events match and another page is offered, but the lookup takes the first event and asks
    // no further. The request count at the end confirms one request for each lookup.
    script({
        {"/calendar/v3/calendars/team%40group%2Ecalendar%2Egoogle%2Ecom/events?iCalUID=abc%40example.com",
         page({{"items", {event("first"), event("second")}}, {"nextPageToken", "never asked"}})},
        {"/calendar/v3/calendars/team%40group%2Ecalendar%2Egoogle%2Ecom/events?iCalUID=none",
         page({{"items", Json::array()}})},
    });
    auto found = run([&] { return client.event("team@group.calendar.google.com", "abc@example.com"); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "first");
    // No match is an ordinary empty result, not an error.
    EXPECT_FALSE(run([&] { return client.event("team@group.calendar.google.com", "none"); }));
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(Calendar, AnswerChangesOnlyTheOwnEntries) {
    // Only the first and last entries are marked as own by a boolean true. Carol's "true" is a
    // string and does not count, and the nested data in Bob's entry must survive being read and
    // sent back.
    Json attendees = {
        {{"email", "ada@example.com"}, {"self", true}, {"responseStatus", "needsAction"}},
        {{"email", "bob@example.com"},
         {"responseStatus", "accepted"},
         {"optional", true},
         {"extra", {{"nested", {1, 2, {{"deep", nullptr}}}}}}},
        {{"email", "carol@example.com"}, {"self", "true"}, {"responseStatus", "tentative"}},
        {{"email", "ada+alias@example.com"}, {"self", true}},
    };
    // The slash in the event id has to be encoded, or it would split the path into one more
    // segment.
    std::string path = "/calendar/v3/calendars/primary/events/evt%5F1%2Fx?sendUpdates=all";
    script({{path, page(event("evt_1/x"))},
            {"/calendar/v3/calendars/primary/events/bare?sendUpdates=all", page(event("bare"))}});
    // Read from a page as a real lookup would be, so that fields the client has no use for pass
    // through its reader before they are sent.
    auto lookup = GoogleCalendarPages::readEventPage(
        Json{{"items", {event("evt_1/x", {{"attendees", attendees}})}}}.dump());
    run([&] { return client.respond(lookup.items[0], "primary", "accepted"); });

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    Json sent = Json::parse(requests[0].body);
    // The patch carries the attendee list and nothing else, so it cannot overwrite other fields of
    // the event. The list is sent whole, with the entries of other people unchanged.
    ASSERT_EQ(sent.size(), 1u);
    Json expected = attendees;
    expected[0]["responseStatus"] = "accepted";
    expected[3]["responseStatus"] = "accepted";
    EXPECT_EQ(sent["attendees"], expected);

    // An event without attendees is still answered, with an empty list in the request.
    GoogleEvent bare;
    bare.id = "bare";
    run([&] { return client.respond(bare, "primary", "declined"); });
    EXPECT_EQ(Json::parse(server.requests().back().body), (Json{{"attendees", Json::array()}}));
}

TEST_F(Calendar, ErrorStatusesAndTheirSentences) {
    struct Case {
        int status;
        std::string body;
        std::string failure;
    };
    // Google's own message is quoted when error.message can be read, and nothing is added to its
    // punctuation. Otherwise the status is named: for HTML, for an empty body, and for an error
    // that is a string and not an object. The 302 shows that a redirect is reported, not followed.
    const Case cases[] = {
        {404, R"({"error":{"errors":[{"reason":"notFound"}],"code":404,"message":"Not Found"}})",
         "GoogleCalendarClient.CalendarError: Google Calendar said: Not Found"},
        {403, R"({"error":{"code":403,"message":"Rate Limit Exceeded."}})",
         "GoogleCalendarClient.CalendarError: Google Calendar said: Rate Limit Exceeded."},
        {500, "<html>Internal</html>",
         "GoogleCalendarClient.CalendarError: Google Calendar answered with status 500."},
        {401, "", "GoogleCalendarClient.CalendarError: Google Calendar answered with status 401."},
        {400, R"({"error":"invalid"})",
         "GoogleCalendarClient.CalendarError: Google Calendar answered with status 400."},
        {302, "", "GoogleCalendarClient.CalendarError: Google Calendar answered with status 302."},
    };
    for (const auto& c : cases) {
        script({{"/calendar/v3/users/me/calendarList?maxResults=250", FakeResponse::json(c.status, c.body)}});
        EXPECT_EQ(failureOf([&] { return client.calendars(); }), c.failure) << c.status;
    }
}

TEST_F(Calendar, AnswersThatDoNotReadFailWithoutCrashing) {
    const std::string path = "/calendar/v3/calendars/c/events?iCalUID=u";
    // All of these come with status 200, so the failure lies in reading them. A field of the wrong
    // type fails the whole answer, even an optional one such as summary. The last body is
    // well-formed JSON nested 100000 deep, where a parser that recurses without a limit could
    // exhaust the stack instead of throwing.
    const std::string bodies[] = {
        "not json",
        "[]",
        R"({"items":{"id":"x"}})",
        R"({"items":[{"summary":"no id"}]})",
        R"({"items":[{"id":5}]})",
        R"({"items":[{"id":"x","summary":7}]})",
        R"({"items":[{"id":"x","start":"2024-05-01"}]})",
        R"({"items":[{"id":"x","attendees":[1]}]})",
        R"({"items":[{"id":"x","attendees":{"email":"a"}}]})",
        R"({"items":["x"]})",
        R"({"items":[{"id":"x","attendees":[{"email":"a","extra":)" + std::string(100000, '[') +
            std::string(100000, ']') + "}]}]}",
    };
    for (const auto& body : bodies) {
        script({{path, FakeResponse::json(200, body)}});
        // The text is the same for every body, so neither the position of the fault nor any of the
        // content reaches the user.
        EXPECT_EQ(failureOf([&] { return client.event("c", "u"); }),
                  "DecodingError: Google's answer could not be read.")
            << body;
    }
    // A null was accepted for this field in the calendar list test; a string is not.
    script({{"/calendar/v3/users/me/calendarList?maxResults=250",
             page({{"items", {{{"id", "x"}, {"summary", "y"}, {"primary", "yes"}}}}})}});
    EXPECT_EQ(failureOf([&] { return client.calendars(); }),
              "DecodingError: Google's answer could not be read.");
}

TEST_F(Calendar, NoTokenIsAskedForAnAddressThatCannotBeFormed) {
    // The address is checked before a token is requested, so a client that could never send does
    // not set off a refresh or a sign-in.
    GoogleCalendarClient broken(transport, token, "not an address");
    EXPECT_EQ(failureOf([&] { return broken.calendars(); }),
              "GoogleCalendarClient.CalendarError: Google Calendar said: bad address /users/me/calendarList");
    EXPECT_EQ(tokenCalls, 0);

    // A type of its own, so the expected text shows that the token source's error arrives
    // unchanged and is not wrapped in a calendar error.
    struct Refused : Error {
        Refused() : Error("sign in again") {}
        std::string typeName() const override { return "Refused"; }
    };
    GoogleCalendarClient unsigned_(
        transport, []() -> boost::asio::awaitable<std::string> { throw Refused(); },
        server.address("/calendar/v3"));
    EXPECT_EQ(failureOf([&] { return unsigned_.calendars(); }), "Refused: sign in again");
    // Covers both clients: without a token, nothing is sent.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(CalendarTimestamp, UTCWithoutFractions) {
    using namespace std::chrono;
    EXPECT_EQ(GoogleCalendarClient::timestamp(system_clock::time_point(seconds(1714521600))),
              "2024-05-01T00:00:00Z");
    // The fraction is cut off and not rounded, so 999 milliseconds past midnight still gives the
    // full second before.
    EXPECT_EQ(
        GoogleCalendarClient::timestamp(system_clock::time_point(seconds(1714521600) + milliseconds(999))),
        "2024-05-01T00:00:00Z");
    EXPECT_EQ(GoogleCalendarClient::timestamp(system_clock::time_point(seconds(0))), "1970-01-01T00:00:00Z");
}

TEST(CalendarAttendee, OwnEntryAndAnswer) {
    // The result of asObject is dereferenced unchecked, so the text passed in has to be a JSON
    // object.
    auto attendee = [](const char* json) {
        return GoogleEvent::Attendee{*JSONValue::parse(json).asObject()};
    };
    EXPECT_TRUE(attendee(R"({"self":true})").isOwn());
    // Only a boolean true marks the own entry; the string "true" and the number 1 do not.
    for (const char* other : {"{}", R"({"self":false})", R"({"self":"true"})", R"({"self":1})"})
        EXPECT_FALSE(attendee(other).isOwn()) << other;
    // Changes the answer and keeps the other fields, including comment, which is read back from
    // the raw object.
    auto answered =
        attendee(R"({"email":"a@b","responseStatus":"needsAction","comment":"hi"})").answered("declined");
    EXPECT_EQ(answered.responseStatus(), "declined");
    EXPECT_EQ(answered.email(), "a@b");
    EXPECT_TRUE(answered.object.at("comment") == JSONValue::string("hi"));
    // An entry that had no answer yet gets one added.
    EXPECT_EQ(attendee("{}").answered("accepted").responseStatus(), "accepted");
    // Here a value of the wrong type reads as absent and does not throw.
    EXPECT_EQ(attendee(R"({"email":3})").email(), std::nullopt);
}

} // namespace
} // namespace tolmo
