#pragma once

#include "EndlessPages.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tolmo::testing {

// Google Tasks as the service keeps it, under "/tasks/v1": lists in pages of at most 100, every task of a
// list in one page, completion by PATCH and adding by POST. Edits can be refused, and answers to adds held
// back after the task was created.
class FakeTasksService {
public:
    void addList(const std::string& id, const std::string& title, std::vector<nlohmann::json> tasks = {});
    std::vector<nlohmann::json> tasks(const std::string& listID);
    void refuseEdits(bool refuse) { refuseEdits_ = refuse; }
    // Reads of this list's tasks are answered 503.
    void failReadsOf(const std::string& listID) { failingReads_ = listID; }
    // Every page of the list listing and of each list's tasks names a next page, as `mode` says.
    void pageEndlessly(EndlessPages mode) {
        std::lock_guard lock(mutex_);
        endlessPages_ = mode;
    }
    void holdAddAnswers(std::chrono::milliseconds delay) { addDelay_ = delay; }
    void holdListPages(std::chrono::milliseconds delay) { listPageDelay_ = delay; }
    int adds() const { return adds_; }
    int listPageReads() const { return listPageReads_; }

    FakeResponse answer(const FakeRequest& request);

private:
    FakeResponse listPage(const std::map<std::string, std::string>& query);

    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> lists_;
    std::map<std::string, std::vector<nlohmann::json>> tasks_;
    bool refuseEdits_ = false;
    std::string failingReads_;
    EndlessPages endlessPages_ = EndlessPages::off;
    std::chrono::milliseconds addDelay_{0};
    std::chrono::milliseconds listPageDelay_{0};
    std::atomic<int> adds_ = 0;
    int listPageReads_ = 0;
};

} // namespace tolmo::testing
