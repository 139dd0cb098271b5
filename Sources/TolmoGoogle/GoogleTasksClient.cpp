/*
 * Speaks to the Tasks service through one private send, which forms the address, fetches a token,
 * makes the request and turns a status outside 2xx into a TasksError. The listing methods loop
 * over pages with a GooglePageTrail that supplies the page token and ends the loop. The writing
 * methods send a JSON body and parse the task that comes back.
 */
#include "TolmoGoogle/GoogleTasksClient.h"

#include "TolmoGoogle/GoogleJSON.h"
#include "TolmoGoogle/GooglePageTrail.h"

namespace tolmo {

namespace asio = boost::asio;
using namespace GoogleTasksPages;

GoogleTasksClient::GoogleTasksClient(std::shared_ptr<HTTPTransport> transport, AccessTokenFunction token,
                                     std::string baseAddress)
    : transport_(std::move(transport)), token_(std::move(token)), baseAddress_(std::move(baseAddress)) {}

asio::awaitable<std::string> GoogleTasksClient::send(std::string method, std::string path,
                                                     GoogleREST::Query query,
                                                     std::optional<std::string> body) const {
    // The address is formed before the token is asked for, so a bad one fails without token work.
    // Status 0 marks a failure that had no HTTP answer.
    auto url = GoogleREST::address(baseAddress_, path, query);
    if (!url)
        throw TasksError::failed(0, "bad address " + path);
    std::string token = co_await token_();
    HTTPRequest request = GoogleREST::authorised(std::move(*url), std::move(method), token);
    // Requests without a body, such as the listings, carry no content type.
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.setBody(*body);
    }
    HTTPResponse response = co_await transport_->send(std::move(request));
    if (response.status < 200 || response.status > 299)
        throw TasksError::failed(response.status, GoogleJSON::errorMessage(response.text()));
    co_return std::string(response.text());
}

asio::awaitable<std::vector<GoogleTaskList>> GoogleTasksClient::lists() const {
    std::vector<GoogleTaskList> lists;
    GooglePageTrail trail;
    // The trail starts out pending, so the first page is read without a token.
    while (trail.pending()) {
        GoogleREST::Query query;
        query.emplace_back("maxResults", "100");
        trail.ask(query);
        std::string body = co_await send("GET", "/users/@me/lists", query, std::nullopt);
        auto page = readListPage(body);
        lists.insert(lists.end(), page.items.begin(), page.items.end());
        // A throw here discards the pages gathered so far: the caller gets the whole listing or an
        // error, never a shortened list.
        trail.follow<TasksError>(page.nextPageToken, body.size());
    }
    co_return lists;
}

asio::awaitable<std::vector<GoogleTask>> GoogleTasksClient::tasks(std::string listID) const {
    std::vector<GoogleTask> tasks;
    GooglePageTrail trail;
    const std::string path = "/lists/" + GoogleREST::pathSegment(listID) + "/tasks";
    while (trail.pending()) {
        // The query is built anew for each page, because ask appends: a reused one would carry the
        // old page token beside the new.
        GoogleREST::Query query;
        query.emplace_back("maxResults", "100");
        query.emplace_back("showCompleted", "true");
        query.emplace_back("showHidden", "true");
        trail.ask(query);
        std::string body = co_await send("GET", path, query, std::nullopt);
        auto page = readTaskPage(body);
        tasks.insert(tasks.end(), page.items.begin(), page.items.end());
        trail.follow<TasksError>(page.nextPageToken, body.size());
    }
    co_return tasks;
}

asio::awaitable<void> GoogleTasksClient::setCompleted(bool completed, std::string taskID,
                                                      std::string listID) const {
    // The body names the status alone, and PATCH leaves fields it does not name as they were.
    std::string body = nlohmann::json{{"status", completed ? "completed" : "needsAction"}}.dump();
    std::string path =
        "/lists/" + GoogleREST::pathSegment(listID) + "/tasks/" + GoogleREST::pathSegment(taskID);
    std::string answer = co_await send("PATCH", path, {}, body);
    // The parsed task is dropped; reading it makes an answer that is not a task object fail
    // instead of passing for success.
    readTask(answer);
}

// Fields unset in `task` are not sent. The result is read from the answer, so it holds what the
// service filled in, such as the id.
asio::awaitable<GoogleTask> GoogleTasksClient::add(GoogleTask task, std::string listID) const {
    std::string body = taskBody(task);
    std::string answer =
        co_await send("POST", "/lists/" + GoogleREST::pathSegment(listID) + "/tasks", {}, body);
    co_return readTask(answer);
}

} // namespace tolmo
