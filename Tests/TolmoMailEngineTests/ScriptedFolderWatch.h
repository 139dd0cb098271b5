#pragma once

#include "TolmoMail/Engine/FolderWatch.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolmo::testing {

// A folder watch whose reports the test sends; every start and stop goes into one shared journal ("start
// INBOX", "stop A"), and a stop reports its end as a real watch does.
class ScriptedFolderWatch final : public FolderWatch {
public:
    ScriptedFolderWatch(std::string path, Report report, std::shared_ptr<std::vector<std::string>> journal)
        : path(std::move(path)), report(std::move(report)), journal_(std::move(journal)) {}

    void start() override { journal_->push_back("start " + path); }
    boost::asio::awaitable<bool> stop() override {
        journal_->push_back("stop " + path);
        co_await report(IdleReport::ended());
        co_return true;
    }

    const std::string path;
    const Report report;

private:
    std::shared_ptr<std::vector<std::string>> journal_;
};

// Makes scripted watches and keeps the latest one of each folder path.
struct ScriptedWatches {
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
    std::map<std::string, std::shared_ptr<ScriptedFolderWatch>> latest;
    std::vector<FolderWatch::OpenChannel> openers;

    FolderWatch::Maker maker() {
        return [this](std::string path, FolderWatch::OpenChannel open, Clock&, FolderWatch::Report report) {
            auto watch = std::make_shared<ScriptedFolderWatch>(path, std::move(report), journal);
            latest[path] = watch;
            openers.push_back(std::move(open));
            return watch;
        };
    }
};

} // namespace tolmo::testing
