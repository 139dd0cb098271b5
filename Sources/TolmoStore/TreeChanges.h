#pragma once

#include "TolmoStore/FileCalls.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tolmo {

// The tree work of one write transaction that has to be made durable before its commit or has to wait for
// it. Every directory whose names changed is flushed once before the commit, so a committed row never names a
// file a power cut can take back; names the committed rows no longer need are removed only after the commit,
// so a crash before it leaves every row's file in place and at most unreferenced files for the sweeps.
class TreeChanges {
public:
    explicit TreeChanges(const FileCalls& calls) : calls_(&calls) {}
    TreeChanges(const TreeChanges&) = delete;
    TreeChanges& operator=(const TreeChanges&) = delete;

    void changed(const std::filesystem::path& directory) { directories_.insert(directory); }
    // Directories known to exist, so a batch looks each up once; forgotten when a directory moves.
    bool isKnownDirectory(const std::filesystem::path& directory) const { return known_.contains(directory); }
    void knowDirectory(const std::filesystem::path& directory) { known_.insert(directory); }
    void forgetDirectories() { known_.clear(); }
    // A name made again in this transaction is kept.
    void created(const std::filesystem::path& file);
    void removeAfterCommit(std::filesystem::path file);
    void afterCommit(std::function<void()> step) { later_.push_back({std::nullopt, std::move(step)}); }

    // Before the commit: a failure is thrown, so the transaction rolls back.
    void flush();
    // After the commit, in the order asked; a failing step leaves its names for the sweeps.
    void finish() noexcept;

private:
    struct Step {
        std::optional<std::filesystem::path> file;
        std::function<void()> run;
    };

    const FileCalls* calls_;
    std::set<std::filesystem::path> directories_;
    std::set<std::filesystem::path> known_;
    std::vector<Step> later_;
    std::map<std::filesystem::path, std::size_t>
        createdAfter_; // a name made again: the steps asked before it
};

} // namespace tolmo
