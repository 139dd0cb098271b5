#pragma once

#include "TolmoPlatform/HTTPTransport.h"
#include "TolmoUpdates/Appcast.h"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tolmo {

// What one check found. It only tells: nothing is downloaded or run, the user is sent to the page.
struct UpdateCheckOutcome {
    enum class Kind { upToDate, newer, failed };
    Kind kind = Kind::upToDate;
    std::optional<AppcastRelease> release; // newer only
    std::string sentence;                  // failed only

    friend bool operator==(const UpdateCheckOutcome&, const UpdateCheckOutcome&) = default;
};

// Reads the update feed over https (redirects followed only to https, a few at most), bounded in time and
// size, and compares its newest release with this build's version.
class UpdateChecker {
public:
    static constexpr std::size_t maximumFeedBytes = 1024 * 1024;
    static constexpr int maximumRedirects = 5;
    static constexpr std::chrono::seconds timeLimit{30};

    // `transport` should bound answers to maximumFeedBytes; the checker refuses a longer one besides.
    UpdateChecker(std::shared_ptr<HTTPTransport> transport, std::string feed, std::string currentVersion);

    // Never throws, but for the caller's cancellation.
    boost::asio::awaitable<UpdateCheckOutcome> check() const;

private:
    std::shared_ptr<HTTPTransport> transport_;
    std::string feed_;
    std::string currentVersion_;
};

} // namespace tolmo
