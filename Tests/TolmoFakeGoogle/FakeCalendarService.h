#pragma once

#include "EndlessPages.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tolmo::testing {

// Google's calendar list and event reads as a service keeps them: a full read gives the live events and a
// token; a read with the latest token gives the changes made since; any other token, or one the test let
// expire, is answered 410. Paths are those under "/calendar/v3".
class FakeCalendarService {
public:
    struct Calendar {
        nlohmann::json entry; // the calendar list's item
        std::vector<nlohmann::json> events;
        std::vector<nlohmann::json> changes; // since the latest token
        int generation = 0;
        bool tokenExpired = false;
    };

    void addCalendar(nlohmann::json entry, std::vector<nlohmann::json> events);
    // Changes the event with that id (or adds it) and notes the change for the next token read; a status
    // "cancelled" removes it from the live events.
    void change(const std::string& calendarID, nlohmann::json event);
    void expireToken(const std::string& calendarID);
    void failCalendarList(int status) { calendarListStatus_ = status; }
    void delayCalendarList(std::chrono::milliseconds delay) { calendarListDelay_ = delay; }
    // Every page of the calendar list and of each calendar's events names a next page, as `mode` says.
    void pageEndlessly(EndlessPages mode) {
        std::lock_guard lock(mutex_);
        endlessPages_ = mode;
    }
    // Answers of attendee changes (PATCH of one event): 200 applies them; another status refuses them.
    void answerPatchesWith(int status) { patchStatus_ = status; }

    struct Patch {
        std::string calendarID;
        std::string eventID;
        std::map<std::string, std::string> query;
        nlohmann::json body;
    };
    std::vector<Patch> patches() {
        std::lock_guard lock(mutex_);
        return patches_;
    }

    FakeResponse answer(const FakeRequest& request);

private:
    FakeResponse events(Calendar& calendar, const std::map<std::string, std::string>& query);
    // A listing's page of `items`, naming the next page when the listing is made endless.
    nlohmann::json listingPage(nlohmann::json items, const std::map<std::string, std::string>& query) const;
    FakeResponse patch(Calendar& calendar, const std::string& eventID, const FakeRequest& request);

    std::mutex mutex_;
    std::map<std::string, Calendar> calendars_;
    std::vector<std::string> order_;
    int calendarListStatus_ = 200;
    std::chrono::milliseconds calendarListDelay_{0};
    int patchStatus_ = 200;
    EndlessPages endlessPages_ = EndlessPages::off;
    std::vector<Patch> patches_;
};

} // namespace tolmo::testing
