// Google's JSON answers read into the typed records: any bytes either read or fail with JSONReadError, and
// what reads writes back to an equal value.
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

template <class Read> void attempt(Read read) {
    try {
        read();
    } catch (const tolmo::JSONReadError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    using namespace tolmo;

    attempt([&] {
        JSONValue value = JSONValue::parse(body);
        if (allFinite(value) && !(JSONValue::parse(value.dump()) == value))
            std::abort();
    });
    attempt([&] { GoogleCalendarPages::readCalendarPage(body); });
    attempt([&] {
        for (const auto& event : GoogleCalendarPages::readEventPage(body).items) {
            std::vector<GoogleEvent::Attendee> answered;
            for (const auto& attendee : event.attendees.value_or(std::vector<GoogleEvent::Attendee>{}))
                answered.push_back(attendee.isOwn() ? attendee.answered("accepted") : attendee);
            (void)GoogleCalendarPages::attendeesBody(answered);
        }
    });
    attempt([&] { GoogleCalendarPages::readLookupPage(body); });
    attempt([&] { GoogleTasksPages::readListPage(body); });
    attempt([&] {
        for (const auto& task : GoogleTasksPages::readTaskPage(body).items)
            (void)GoogleTasksPages::taskBody(task);
    });
    (void)GoogleJSON::errorMessage(body);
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
