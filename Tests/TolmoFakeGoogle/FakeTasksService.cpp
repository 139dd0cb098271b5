/*
 * Keeps task lists in memory and answers requests about them with JSON, picking the case by the
 * number of path segments and the method. Tests fill the lists and set switches that make it
 * refuse, fail or delay. One mutex is held for a whole request, including the listing helper,
 * while a delay is only noted in the response and waited out by the server after the lock is
 * released.
 */
#include "FakeTasksService.h"

#include "TolmoShared/PercentEncoding.h"

using Json = nlohmann::json;

namespace tolmo::testing {
namespace {

constexpr std::size_t pageSize = 100;

// Splits first and decodes afterwards, so an encoded slash stays inside its segment:
// "/tasks/v1/lists/a%2Fb/tasks" gives five parts, the fourth being "a/b". Empty pieces from
// leading or doubled slashes are dropped, but a piece that cannot be decoded is kept as an empty
// string, so later positions do not shift.
std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> parts;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        if (slash != 0)
            parts.push_back(PercentEncoding::decode(rest.substr(0, slash)).value_or(""));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return parts;
}

FakeResponse refusal() { return FakeResponse::json(403, R"({"error":{"code":403,"message":"Forbidden"}})"); }

} // namespace

void FakeTasksService::addList(const std::string& id, const std::string& title, std::vector<Json> tasks) {
    std::lock_guard lock(mutex_);
    lists_.emplace_back(id, title);
    tasks_[id] = std::move(tasks);
}

std::vector<Json> FakeTasksService::tasks(const std::string& listID) {
    std::lock_guard lock(mutex_);
    return tasks_.at(listID);
}

FakeResponse FakeTasksService::answer(const FakeRequest& request) {
    std::lock_guard lock(mutex_);
    const auto parts = segments(request.path()); // tasks v1 ...
    const auto query = request.query();
    if (parts.size() == 5 && parts[2] == "users" && parts[4] == "lists")
        return listPage(query);
    // An unknown list is answered here, which is why the at() below cannot throw.
    if (parts.size() < 5 || parts[2] != "lists" || parts[4] != "tasks" || !tasks_.contains(parts[3]))
        return FakeResponse::json(404, R"({"error":{"code":404,"message":"Not Found"}})");
    auto& tasks = tasks_.at(parts[3]);
    // Only reads fail; adds and edits to the same list go on as usual.
    if (parts.size() == 5 && request.method == "GET" && parts[3] == failingReads_)
        return FakeResponse::json(503, R"({"error":{"code":503,"message":"Backend Error"}})");
    if (parts.size() == 5 && request.method == "GET") {
        Json page{{"items", tasks}};
        if (const auto next = endlessNextToken(endlessPages_, query))
            page["nextPageToken"] = *next;
        return FakeResponse::json(200, page.dump());
    }
    if (parts.size() == 5 && request.method == "POST") {
        if (refuseEdits_)
            return refusal();
        Json task = Json::parse(request.body);
        // The sent fields are kept, except that id and position are set here whatever the client
        // sent. The first add becomes "g-1".
        task["id"] = "g-" + std::to_string(++adds_);
        task["position"] = "00000000000000000000";
        tasks.push_back(task);
        auto response = FakeResponse::json(200, task.dump());
        // The task is already stored, so a client that gives up waiting has still created it.
        response.delay = addDelay_;
        return response;
    }
    if (parts.size() == 6 && request.method == "PATCH") {
        if (refuseEdits_)
            return refusal();
        for (auto& task : tasks)
            if (task.at("id") == parts[5]) {
                // Merges at the top level: keys in the body replace the task's, the others stay.
                // If no task has the id, the loop ends and the 404 below answers.
                task.update(Json::parse(request.body));
                return FakeResponse::json(200, task.dump());
            }
    }
    return FakeResponse::json(404, R"({"error":{"code":404,"message":"Not Found"}})");
}

FakeResponse FakeTasksService::listPage(const std::map<std::string, std::string>& query) {
    ++listPageReads_;
    std::size_t first = 0;
    // The token carries the index of the first list, so "page-100" starts at 100. With endless
    // pages on it is ignored and every page starts at 0.
    if (auto token = query.find("pageToken"); token != query.end() && endlessPages_ == EndlessPages::off)
        first = std::stoul(token->second.substr(std::string("page-").size()));
    Json items = Json::array();
    for (std::size_t i = first; i < lists_.size() && i < first + pageSize; ++i)
        items.push_back({{"id", lists_[i].first}, {"title", lists_[i].second}});
    Json page{{"kind", "tasks#taskLists"}, {"items", items}};
    // With 250 lists the pages start at 0, 100 and 200; the last holds 50 and names no next page,
    // since 300 is not below 250. Exactly 100 lists fit one page.
    if (first + pageSize < lists_.size())
        page["nextPageToken"] = "page-" + std::to_string(first + pageSize);
    if (const auto next = endlessNextToken(endlessPages_, query))
        page["nextPageToken"] = *next;
    FakeResponse response = FakeResponse::json(200, page.dump());
    response.delay = listPageDelay_;
    return response;
}

} // namespace tolmo::testing
