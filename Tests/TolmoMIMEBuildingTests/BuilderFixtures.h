/*
 * Gives the builder tests fixed inputs: a time zone guard, a set moment, a small valid message and
 * a copy of bytes into text. simpleMessage has no Cc, Bcc or attachments, so a test adds what it
 * needs.
 */
#pragma once

#include "TolmoMIME/Building/OutgoingMessage.h"

#include <chrono>
#include <memory>
#include <string>
#include <unicode/timezone.h>

namespace tolmo::testing {

// Sets the process's time zone for the life of the value, so dates are written the same way everywhere.
class FixedTimeZone {
public:
    // The old zone is saved in the initialiser list, before the body replaces the default. Guards
    // alive together must end in reverse order, as nested scopes do.
    explicit FixedTimeZone(const char* identifier) : saved_(icu::TimeZone::createDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(identifier));
    }
    // adoptDefault takes ownership, so release gives the pointer up and the zone is not deleted
    // twice.
    ~FixedTimeZone() { icu::TimeZone::adoptDefault(saved_.release()); }

private:
    std::unique_ptr<icu::TimeZone> saved_;
};

// 2024-03-05 13:03:07 UTC.
inline std::chrono::system_clock::time_point fifthOfMarch2024() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1709643787));
}

inline OutgoingMessage simpleMessage() {
    OutgoingMessage message;
    message.from = MailAddress(std::string("Ann Smith"), "ann@example.com");
    message.to = {MailAddress(std::nullopt, "bob@example.org")};
    message.subject = "Hello";
    message.html = "<p>Hi</p>";
    message.date = fifthOfMarch2024();
    message.messageID = "<1@example.com>";
    return message;
}

inline std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace tolmo::testing
