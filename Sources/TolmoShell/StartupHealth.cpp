/*
 * Reports an unclean previous session once: check takes the stored session, logs a warning, asks
 * the user and, on a yes, hands the session to the callback that shows its log. The two texts
 * format the start time differently, universal time for the log and a localized date for the
 * question. The object must outlive a running check, which uses its members again after the answer
 * arrives.
 */
#include "TolmoShell/StartupHealth.h"

#include <ctime>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace tolmo {

namespace {

std::string format(std::chrono::system_clock::time_point date, const icu::Locale& locale,
                   icu::TimeZone* timeZone) {
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (!formatter)
        return {};
    // The formatter takes ownership of the zone and deletes it, so a caller passes a newly created
    // one and must not use or free it afterwards.
    formatter->adoptTimeZone(timeZone);
    // ICU dates are milliseconds since the 1970 epoch, the clock's own epoch: 1.5 seconds after it
    // becomes 1500.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch());
    icu::UnicodeString text;
    formatter->format(UDate(milliseconds.count()), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// Universal time with its offset, as the log has always shown dates.
std::string universalText(std::chrono::system_clock::time_point date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    // The offset is literal text because gmtime_r has already produced universal time. With a
    // four-digit year the result is 25 characters plus the terminator, within the 40 of the
    // buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

} // namespace

StartupHealth::StartupHealth(std::optional<UncleanSession> unclean, Confirmations& confirmations,
                             ShowLogFile showLogFile, DateText dateText, Log log)
    : unclean_(std::move(unclean)), confirmations_(confirmations), showLogFile_(std::move(showLogFile)),
      dateText_(std::move(dateText)), log_(std::move(log)) {}

std::string StartupHealth::localDateText(std::chrono::system_clock::time_point date) {
    return format(date, icu::Locale::getDefault(), icu::TimeZone::createDefault());
}

std::string StartupHealth::dateText(std::chrono::system_clock::time_point date, const std::string& locale,
                                    const std::string& timeZone) {
    return format(date, icu::Locale(locale.c_str()),
                  icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
}

LogMessage StartupHealth::logLine(const UncleanSession& session) {
    const std::string started =
        session.startedAt ? universalText(*session.startedAt) : std::string("at an unknown time");
    const std::string logFile = session.logFile ? session.logFile->string() : std::string("not recorded");
    // The start time is logged as public and the path as private, since a path can contain the
    // user's account name.
    return {"the last session did not end cleanly: started ", logPublic(started), ", log ",
            logPrivate(logFile)};
}

ConfirmationRequest StartupHealth::request(const UncleanSession& session, const DateText& dateText) {
    // Both openings must read on into " crashed or was stopped." An unknown start time drops the
    // date and never calls dateText.
    const std::string opening = session.startedAt
                                    ? "The session that started on " + dateText(*session.startedAt)
                                    : std::string("The last session");
    return {"tolmo did not quit properly last time",
            opening + " crashed or was stopped. Its log file shows what happened last.",
            "Ignore",
            "Show Log File",
            false,
            std::nullopt};
}

boost::asio::awaitable<void> StartupHealth::check() {
    if (!unclean_)
        co_return;
    const UncleanSession session = *unclean_;
    // Emptied before the first suspension, so a second check returns at once and hasReport is
    // false even while the question is open. The local copy lives in the coroutine and stays valid
    // until the answer.
    unclean_.reset();
    log_.warning(logLine(session));
    auto question = request(session, dateText_); // named: g++ 12 destroys an aggregate temporary twice
    const auto outcome = co_await confirmations_.ask(std::move(question));
    // Other answers end the check silently. The callback is tested because calling an empty
    // std::function throws.
    if (outcome.answer == ConfirmationAnswer::yes && showLogFile_)
        showLogFile_(session);
}

} // namespace tolmo
