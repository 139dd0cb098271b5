#pragma once

#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/Log.h"
#include "TolmoCommon/SessionMarker.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tolmo {

// The notice of a previous run that crashed or was stopped: one warning line in the log and one question
// that offers to show that run's log file. Main thread only.
class StartupHealth {
public:
    // Formats a start time for the question, in the user's locale and time zone.
    using DateText = std::function<std::string(std::chrono::system_clock::time_point)>;
    // Reveals the earlier run's log file (SupportFiles::showLogFile(of:), which says so when it is gone).
    using ShowLogFile = std::function<void(const UncleanSession&)>;

    StartupHealth(std::optional<UncleanSession> unclean, Confirmations& confirmations,
                  ShowLogFile showLogFile, DateText dateText = localDateText, Log log = Log("StartupHealth"));

    // Logs and asks once, then holds nothing more to report; returns when the user has answered.
    boost::asio::awaitable<void> check();

    bool hasReport() const { return unclean_.has_value(); }

    static ConfirmationRequest request(const UncleanSession& session, const DateText& dateText);
    // "the last session did not end cleanly: started ..., log ...".
    static LogMessage logLine(const UncleanSession& session);
    // The medium date and short time of the default locale, in the system's time zone.
    static std::string localDateText(std::chrono::system_clock::time_point date);
    // The same in the named locale and time zone.
    static std::string dateText(std::chrono::system_clock::time_point date, const std::string& locale,
                                const std::string& timeZone);

private:
    std::optional<UncleanSession> unclean_;
    Confirmations& confirmations_;
    ShowLogFile showLogFile_;
    DateText dateText_;
    Log log_;
};

} // namespace tolmo
