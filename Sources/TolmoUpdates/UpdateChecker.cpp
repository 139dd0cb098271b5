/*
 * Fetches the feed, following redirects one request at a time, then parses it and looks for a
 * newer release. Failures of the transport, the status, the size or the parser become a failed
 * outcome with a sentence for the user. The body is parsed only after the status and size checks
 * pass.
 */
#include "TolmoUpdates/UpdateChecker.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoShared/Error.h"

namespace tolmo {

namespace asio = boost::asio;

namespace {

// A 404 from the feed reads "Could not check for updates. The update feed answered with status
// 404."
UpdateCheckOutcome failed(std::string reason) {
    return {UpdateCheckOutcome::Kind::failed, std::nullopt,
            "Could not check for updates. " + std::move(reason)};
}

} // namespace

UpdateChecker::UpdateChecker(std::shared_ptr<HTTPTransport> transport, std::string feed,
                             std::string currentVersion)
    : transport_(std::move(transport)), feed_(std::move(feed)), currentVersion_(std::move(currentVersion)) {}

asio::awaitable<UpdateCheckOutcome> UpdateChecker::check() const {
    std::string address = feed_;
    HTTPResponse response;
    for (int hop = 0;; ++hop) {
        // The transport refuses anything but https before sending, a redirect's target included.
        HTTPRequest request{.url = address,
                            .method = "GET",
                            .headers = {{"Accept", "application/xml"}},
                            .body = {},
                            .timeout = std::chrono::duration_cast<std::chrono::milliseconds>(timeLimit)};
        try {
            response = co_await transport_->send(std::move(request));
        } catch (const Error& error) {
            co_return failed(error.userMessage());
        }
        // A 3xx answer that names no target leaves the loop too, and is then reported by its
        // status.
        if (response.status < 300 || response.status >= 400 || response.redirect.empty())
            break;
        // hop counts the redirects already followed: with a maximum of 5, hops 0 to 5 send six
        // requests, and a redirect in the sixth answer ends the check.
        if (hop == maximumRedirects)
            co_return failed("The update feed was redirected too many times.");
        address = response.redirect;
    }
    if (response.status != 200)
        co_return failed("The update feed answered with status " + std::to_string(response.status) + ".");
    if (response.body.size() > maximumFeedBytes)
        co_return failed("The update feed is too large.");
    try {
        auto releases = readAppcast(response.text());
        if (auto newer = newerRelease(releases, currentVersion_))
            co_return UpdateCheckOutcome{UpdateCheckOutcome::Kind::newer, std::move(newer), {}};
        co_return UpdateCheckOutcome{};
    } catch (const std::runtime_error& error) {
        co_return failed(error.what());
    }
}

} // namespace tolmo
