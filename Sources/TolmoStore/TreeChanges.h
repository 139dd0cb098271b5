#pragma once

#include "TolmoStore/FileCalls.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tolmo {

// Directories a name was removed from after a commit and not flushed since. The next durable point flushes
// them, so a removal the committed rows rely on (the whole file a pruned message left) is not taken back by a
// power cut. Shared by every copy of one tree.
class UnflushedDirectories {
public:
    void add(const std::filesystem::path& directory) {
        std::lock_guard lock(mutex_);
        directories_.insert(directory);
    }
    std::set<std::filesystem::path> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(directories_, {});
    }

private:
    std::mutex mutex_;
    std::set<std::filesystem::path> directories_;
};

// The tree work of one write transaction that has to be made durable before its commit or has to wait for
// it. Every directory whose names changed is flushed once before the commit, so a committed row never names a
// file a power cut can take back; names the committed rows no longer need are removed only after the commit,
// so a crash before it leaves every row's file in place and at most unreferenced files for the sweeps.
class TreeChanges {
public:
    explicit TreeChanges(const FileCalls& calls, std::shared_ptr<UnflushedDirectories> unflushed = nullptr)
        : calls_(&calls), unflushed_(std::move(unflushed)) {}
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
    // A change made in place before the commit, undone when the transaction rolls back instead.
    void undoOnRollback(std::function<void()> step) { undo_.push_back(std::move(step)); }

    // Before the commit: a failure is thrown, so the transaction rolls back. The directories left unflushed
    // by earlier removals are flushed too.
    void flush();
    // After the commit, in the order asked; a failing step leaves its names for the sweeps.
    void finish() noexcept;
    // After a rollback, the latest change first; what fails to be undone is left for the start sweep.
    void rollBack() noexcept;

private:
    struct Step {
        std::optional<std::filesystem::path> file;
        std::function<void()> run;
    };

    const FileCalls* calls_;
    std::shared_ptr<UnflushedDirectories> unflushed_;
    std::set<std::filesystem::path> directories_;
    std::set<std::filesystem::path> known_;
    std::vector<Step> later_;
    std::vector<std::function<void()>> undo_;
    std::map<std::filesystem::path, std::size_t>
        createdAfter_; // a name made again: the steps asked before it
};

} // namespace tolmo
