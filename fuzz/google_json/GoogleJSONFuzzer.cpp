// Google's JSON answers read into the typed records: any bytes either read or fail with JSONReadError, and
// what reads writes back to an equal value: a JSON value, a task, a guest list with one answer changed.
#include "TolmoGoogle/GoogleCalendarRecords.h"
#include "TolmoGoogle/GoogleClient.h"
#include "TolmoGoogle/GoogleJSON.h"
#include "TolmoGoogle/GoogleTasksRecords.h"
#include "TolmoGoogle/GoogleTokens.h"
#include "TolmoGoogle/JSONValue.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Numbers beyond a double's range read as infinities, which JSON cannot write back.
bool allFinite(const tolmo::JSONValue& value) {
    // An infinity can sit at any depth: [1, {"a": 1e999}] is found through the array and then the
    // object.
    if (const double* number = value.asNumber())
        return std::isfinite(*number);
    if (const auto* array = value.asArray())
        for (const auto& element : *array)
            if (!allFinite(element))
                return false;
    if (const auto* object = value.asObject())
        for (const auto& [key, member] : *object)
            if (!allFinite(member))
                return false;
    return true;
}

// What was written must read: a failure there is the writer's fault.
template <class Read> auto mustRead(Read read) {
    // The callers run inside attempt, which would swallow a JSONReadError and let unreadable
    // output pass for bad input; aborting here keeps the two apart.
    try {
        return read();
    } catch (const tolmo::JSONReadError&) {
        std::abort();
    }
}

// Only JSONReadError ends a step quietly, and the next step still runs; any other exception leaves
// the fuzz target and fails the run.
template <class Read> void attempt(Read read) {
    try {
        read();
    } catch (const tolmo::JSONReadError&) {
    }
}

} // namespace

// Every reader gets the same whole body, whichever answer it resembles. The error message and ID
// token readers are called with no try around them, so they must not throw for any input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    using namespace tolmo;

    attempt([&] {
        JSONValue value = JSONValue::parse(body);
        // Values are compared, not text, so the spacing of the body need not survive.
        if (allFinite(value) && !(JSONValue::parse(value.dump()) == value))
            std::abort();
    });
    attempt([&] { GoogleCalendarPages::readCalendarPage(body); });
    attempt([&] {
        for (const auto& event : GoogleCalendarPages::readEventPage(body).items) {
            std::vector<GoogleEvent::Attendee> answered;
            // An event without attendees gives an empty list, which must still be written as an
            // empty array. Only the entries that are the user's own are changed, and the order is
            // kept.
            for (const auto& attendee : event.attendees.value_or(std::vector<GoogleEvent::Attendee>{}))
                answered.push_back(attendee.isOwn() ? attendee.answered("accepted") : attendee);
            JSONValue written =
                mustRead([&] { return JSONValue::parse(GoogleCalendarPages::attendeesBody(answered)); });
            const JSONValue::Object* members = written.asObject();
            // The checks go from left to right: the null test guards the size, and contains guards
            // the at() below.
            if (members == nullptr || members->size() != 1 || !members->contains("attendees"))
                std::abort();
            const JSONValue::Array* guests = members->at("attendees").asArray();
            // Equal sizes must be settled before the loop indexes both lists with one counter.
            if (guests == nullptr || guests->size() != answered.size())
                std::abort();
            for (std::size_t i = 0; i < answered.size(); ++i) {
                // The whole guest object is compared, so a member lost in writing is caught as
                // well as a wrong answer.
                JSONValue guest = JSONValue::object(answered[i].object);
                if (allFinite(guest) && !((*guests)[i] == guest))
                    std::abort();
            }
        }
    });
    attempt([&] { GoogleCalendarPages::readLookupPage(body); });
    attempt([&] { GoogleTasksPages::readListPage(body); });
    attempt([&] {
        for (const auto& task : GoogleTasksPages::readTaskPage(body).items) {
            // The task goes through taskBody and back through readTask, and must come out equal to
            // the one first read.
            GoogleTask again =
                mustRead([&] { return GoogleTasksPages::readTask(GoogleTasksPages::taskBody(task)); });
            if (!(again == task))
                std::abort();
        }
    });
    (void)GoogleJSON::errorMessage(body);
    // GoogleClient::read reports failure with ClientReadError, which attempt does not catch, so it
    // has a try of its own.
    try {
        GoogleClient::read(body);
    } catch (const ClientReadError&) {
    }
    try {
        GoogleTokens::readAnswer(200, body, {}, {});
    } catch (const ExchangeError&) {
    }
    (void)GoogleTokens::addressFromIDToken(body);
    return 0;
}
