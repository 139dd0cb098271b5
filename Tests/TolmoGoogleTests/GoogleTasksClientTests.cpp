/*
 * Drives GoogleTasksClient over HTTP against a local fake server and checks the requests it sends,
 * the values it reads and the failures it reports. Most tests script answers by path and then run
 * a call; the endless-listing test hands requests to a FakeTasksService instead. Failures are
 * compared as one string, the error's type name followed by its sentence. The transport, the token
 * source with its call counter and the server come from the shared harness.
 */
#include "EndlessListings.h"
#include "TolmoFakeGoogle/FakeTasksService.h"
#include "TolmoGoogle/GoogleTasksClient.h"

#include <nlohmann/json.hpp>

namespace tolmo {
namespace {

using testing::FakeResponse;
using Json = nlohmann::json;

// Adds only the client to the harness, whose transport, token and server are base members and so
// exist before the client is made from them.
class Tasks : public testing::EndlessListingsHarness {
protected:
    GoogleTasksClient client{transport, token, server.address("/tasks/v1")};
};

TEST_F(Tasks, ListsAcrossPages) {
    // The second path has the token "p 2" as p%202, so the script answers it only if the client
    // encodes the token. The first request has no pageToken at all.
    script({{"/tasks/v1/users/@me/lists?maxResults=100",
             page({{"kind", "tasks#taskLists"},
                   {"items",
                    {{{"id", "MDk"}, {"title", "My Tasks"}, {"updated", "2024-05-01T00:00:00.000Z"}},
                     {{"id", "L-2"}, {"title", "Errands"}}}},
                   {"nextPageToken", "p 2"}})},
            {"/tasks/v1/users/@me/lists?maxResults=100&pageToken=p%202",
             page({{"items", {{{"id", "L-3"}, {"title", "Books"}}}}})}});
    auto lists = run([&] { return client.lists(); });
    // Lists come back in the order of the pages, and members the client does not use, such as kind
    // and updated, are ignored.
    EXPECT_EQ(lists, (std::vector<GoogleTaskList>{{"MDk", "My Tasks"}, {"L-2", "Errands"}, {"L-3", "Books"}}));
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer ya29.token-1");
    // A listing has no body, so no content type is sent; the calls that write do send one.
    EXPECT_EQ(server.requests()[0].header("content-type"), "");

    // A list without a title fails the whole call instead of being skipped or given an empty
    // title.
    script({{"/tasks/v1/users/@me/lists?maxResults=100", page({{"items", {{{"id", "x"}}}}})}});
    EXPECT_EQ(failureOf([&] { return client.lists(); }), "DecodingError: Google's answer could not be read.");
    // An answer without items is an empty listing, not an error.
    script({{"/tasks/v1/users/@me/lists?maxResults=100", page(Json::object())}});
    EXPECT_TRUE(run([&] { return client.lists(); }).empty());
}

TEST_F(Tasks, TasksOfAListAcrossPages) {
    // The dash and the underscore of the id "L-1_a" are encoded as %2D and %5F, stricter than a
    // URL needs. Completed and hidden tasks are asked for explicitly.
    const std::string path =
        "/tasks/v1/lists/L%2D1%5Fa/tasks?maxResults=100&showCompleted=true&showHidden=true";
    // The middle page has a token but no items, and the listing must go on past it to p3. A due of
    // null reads like an absent one, and the unused links and hidden members do no harm.
    script({
        {path, page({{"items",
                      {{{"id", "t1"},
                        {"title", "Milk"},
                        {"status", "needsAction"},
                        {"due", nullptr},
                        {"position", "00000000000000000001"},
                        {"links", Json::array()}}}},
                     {"nextPageToken", "p2"}})},
        {path + "&pageToken=p2", page({{"nextPageToken", "p3"}})},
        {path + "&pageToken=p3", page({{"items",
                                        {{{"id", "t2"},
                                          {"title", "Bread"},
                                          {"status", "completed"},
                                          {"notes", "rye"},
                                          {"due", "2024-05-03T00:00:00.000Z"},
                                          {"hidden", true}}}}})},
    });
    auto tasks = run([&] { return client.tasks("L-1_a"); });
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0],
              (GoogleTask{"t1", "Milk", std::nullopt, "needsAction", std::nullopt, "00000000000000000001"}));
    EXPECT_EQ(tasks[1],
              (GoogleTask{"t2", "Bread", "rye", "completed", "2024-05-03T00:00:00.000Z", std::nullopt}));
    // The token source is asked once for each of the three pages, not once for the listing, so a
    // long listing can pick up a renewed token on the way.
    EXPECT_EQ(tokenCalls, 3);

    // A due date given as a number is not converted to text; the answer counts as unreadable.
    script({{path, page({{"items", {{{"id", "t1"}, {"due", 20240503}}}}})}});
    EXPECT_EQ(failureOf([&] { return client.tasks("L-1_a"); }),
              "DecodingError: Google's answer could not be read.");
}

TEST_F(Tasks, ListingsThatNeverEndFail) {
    testing::FakeTasksService google;
    google.addList("L", "Errands", {{{"id", "t1"}, {"title", "Milk"}}});
    // From here on the service answers the requests in place of a script, so the pages it sends
    // follow the mode that is set on it.
    fake = [&google](const testing::FakeRequest& request) { return google.answer(request); };
    // Both listings are handed over as coroutines, so the harness can run each of them under the
    // endless modes it sets. The error must be the one for too many pages, not a decoding error.
    expectEndlessListingsFail([&google](testing::EndlessPages mode) { google.pageEndlessly(mode); },
                              "GoogleTasksClient.TasksError: Google Tasks sent more pages than tolmo reads.",
                              {[&]() -> boost::asio::awaitable<void> { co_await client.lists(); },
                               [&]() -> boost::asio::awaitable<void> { co_await client.tasks("L"); }});
    // Afterwards the same client reads the same data to its end, which shows that the failures
    // came from the endless pages and left nothing behind in the client.
    EXPECT_EQ(run([&] { return client.lists(); }).size(), 1u);
    EXPECT_EQ(run([&] { return client.tasks("L"); }).size(), 1u);
}

TEST_F(Tasks, CompletingReopeningAndAdding) {
    // Scripts go by path and not by method, so one entry for T%2D9 answers both the completing and
    // the reopening call. That second answer still says completed, and the call does not fail over
    // it.
    script({
        {"/tasks/v1/lists/L/tasks/T%2D9", page({{"id", "T-9"}, {"status", "completed"}})},
        {"/tasks/v1/lists/L/tasks", page({{"id", "new-1"},
                                          {"title", "Call Bob"},
                                          {"status", "needsAction"},
                                          {"position", "00000000000000000000"}})},
    });
    run([&] { return client.setCompleted(true, "T-9", "L"); });
    run([&] { return client.setCompleted(false, "T-9", "L"); });
    GoogleTask task;
    task.title = "Call Bob";
    task.status = "needsAction";
    auto created = run([&] { return client.add(task, "L"); });
    // The id and the position were not in the task passed in; they can only come from the server's
    // answer.
    EXPECT_EQ(created.id, "new-1");
    EXPECT_EQ(created.position, "00000000000000000000");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "PATCH");
    // The change sends only the status, so the task's other fields are not overwritten.
    EXPECT_EQ(Json::parse(requests[0].body), (Json{{"status", "completed"}}));
    EXPECT_EQ(Json::parse(requests[1].body), (Json{{"status", "needsAction"}}));
    EXPECT_EQ(requests[2].method, "POST");
    // Fields that were not set are left out and not sent as null or empty text, the id included.
    EXPECT_EQ(Json::parse(requests[2].body), (Json{{"title", "Call Bob"}, {"status", "needsAction"}}));
    for (const auto& request : requests)
        EXPECT_EQ(request.header("content-type"), "application/json");
}

// Every operation reads its answer, and an answer that does not read fails the call instead of giving
// something half-read.
TEST_F(Tasks, AnswersThatDoNotReadFailWithoutCrashing) {
    const std::string listsPath = "/tasks/v1/users/@me/lists?maxResults=100";
    const std::string tasksPath = "/tasks/v1/lists/L/tasks?maxResults=100&showCompleted=true&showHidden=true";
    const std::string taskPath = "/tasks/v1/lists/L/tasks/T";
    const std::string addPath = "/tasks/v1/lists/L/tasks";
    struct Case {
        std::string path, body;
    };
    // The bodies cover text that is not JSON, an empty body, an array in place of an object, a
    // single object in place of the items, and members of the wrong type. A wrong nextPageToken
    // fails the page even though its items are listed. The last rows show that changing and adding
    // a task read their answers as strictly as the listings do.
    const Case cases[] = {
        {listsPath, "not json"},
        {listsPath, ""},
        {listsPath, "[]"},
        {listsPath, R"({"items":{"id":"x","title":"y"}})"},
        {listsPath, R"({"items":[{"id":5,"title":"y"}]})"},
        {listsPath, R"({"items":["x"]})"},
        {tasksPath, "{\"items\":["},
        {tasksPath, R"({"items":[{"id":"t","title":["Milk"]}]})"},
        {tasksPath, R"({"items":[{"id":"t"}],"nextPageToken":7})"},
        {taskPath, "not json"},
        {taskPath, R"({"status":false})"},
        {addPath, "[]"},
        {addPath, R"({"id":{"value":"new-1"}})"},
    };
    GoogleTask task;
    task.title = "Call Bob";
    for (const auto& c : cases) {
        script({{c.path, FakeResponse::json(200, c.body)}});
        std::string failure;
        // The path chooses the operation, so a new row must use one of the four paths above
        // exactly; any other path ends up in the add branch and gets no scripted answer.
        if (c.path == listsPath)
            failure = failureOf([&] { return client.lists(); });
        else if (c.path == tasksPath)
            failure = failureOf([&] { return client.tasks("L"); });
        else if (c.path == taskPath)
            failure = failureOf([&] { return client.setCompleted(true, "T", "L"); });
        else
            failure = failureOf([&] { return client.add(task, "L"); });
        EXPECT_EQ(failure, "DecodingError: Google's answer could not be read.") << c.path << " " << c.body;
    }
}

TEST_F(Tasks, ErrorStatusesAndTheirSentences) {
    struct Case {
        int status;
        std::string body;
        std::string failure;
    };
    // The server's words are used only when error.message is a string. Plain "Not Found" and a
    // message of 7 both fall back to the status. A 301 is reported as a failure, not followed.
    const Case cases[] = {
        {404, R"({"error":{"code":404,"message":"Task list not found."}})",
         "GoogleTasksClient.TasksError: Google Tasks said: Task list not found."},
        {404, "Not Found", "GoogleTasksClient.TasksError: Google Tasks answered with status 404."},
        {410, "", "GoogleTasksClient.TasksError: Google Tasks answered with status 410."},
        {503, R"({"error":{"message":7}})",
         "GoogleTasksClient.TasksError: Google Tasks answered with status 503."},
        {301, "", "GoogleTasksClient.TasksError: Google Tasks answered with status 301."},
    };
    for (const auto& c : cases) {
        script({{"/tasks/v1/users/@me/lists?maxResults=100", FakeResponse::json(c.status, c.body)}});
        EXPECT_EQ(failureOf([&] { return client.lists(); }), c.failure) << c.status;
    }
    // An empty base leaves an address without scheme or host. The error shows the path without its
    // query.
    GoogleTasksClient broken(transport, token, "");
    EXPECT_EQ(failureOf([&] { return broken.lists(); }),
              "GoogleTasksClient.TasksError: Google Tasks said: bad address /users/@me/lists");
    // Each failed status cost one token call, so none was retried. The broken client added none,
    // which means that its address is checked before a token is asked for.
    EXPECT_EQ(tokenCalls, static_cast<int>(std::size(cases)));
}

} // namespace
} // namespace tolmo
