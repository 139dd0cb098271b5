#pragma once

#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoGoogle/GoogleREST.h"
#include "TolmoGoogle/GoogleTasksRecords.h"

#include <memory>

namespace tolmo {

// The Google Tasks REST interface (version 1) for one account. Keeps nothing between calls. Failures:
// TasksError, JSONReadError, or the token function's or the transport's error unchanged.
class GoogleTasksClient {
public:
    using TasksError = tolmo::TasksError;
    static constexpr const char* defaultBaseAddress = "https://tasks.googleapis.com/tasks/v1";

    GoogleTasksClient(std::shared_ptr<HTTPTransport> transport, AccessTokenFunction token,
                      std::string baseAddress = defaultBaseAddress);

    // Every list, page after page: a sync that saw only the first 100 would delete the others locally.
    boost::asio::awaitable<std::vector<GoogleTaskList>> lists() const;
    // Every task of the list, completed and hidden ones included, page after page.
    boost::asio::awaitable<std::vector<GoogleTask>> tasks(std::string listID) const;
    boost::asio::awaitable<void> setCompleted(bool completed, std::string taskID, std::string listID) const;
    // The task as the service created it.
    boost::asio::awaitable<GoogleTask> add(GoogleTask task, std::string listID) const;

private:
    boost::asio::awaitable<std::string> send(std::string method, std::string path, GoogleREST::Query query,
                                             std::optional<std::string> body) const;

    std::shared_ptr<HTTPTransport> transport_;
    AccessTokenFunction token_;
    std::string baseAddress_;
};

} // namespace tolmo
