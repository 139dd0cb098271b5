#include "TolmoStore/TreeChanges.h"

namespace fs = std::filesystem;

namespace tolmo {

void TreeChanges::created(const fs::path& file) {
    // Removals asked for before this count no more; one asked for later still does.
    createdAfter_[file] = later_.size();
}

void TreeChanges::removeAfterCommit(fs::path file) {
    later_.push_back({file, [calls = calls_, file] { calls->unlinkIfPresent(file); }});
}

void TreeChanges::flush() {
    const std::set<fs::path> removedFrom = unflushed_ ? unflushed_->take() : std::set<fs::path>{};
    directories_.insert(removedFrom.begin(), removedFrom.end());
    try {
        for (const fs::path& directory : directories_)
            if (calls_->isDirectory(directory))
                calls_->flushDirectory(directory);
    } catch (...) {
        for (const fs::path& directory : removedFrom)
            unflushed_->add(directory);
        throw;
    }
    directories_.clear();
}

void TreeChanges::finish() noexcept {
    for (std::size_t i = 0; i < later_.size(); ++i) {
        const Step& step = later_[i];
        const auto made = step.file ? createdAfter_.find(*step.file) : createdAfter_.end();
        if (made != createdAfter_.end() && made->second > i)
            continue;
        try {
            step.run();
            if (step.file && unflushed_)
                unflushed_->add(step.file->parent_path());
        } catch (const std::exception&) {
            // Unreferenced now; the sweeps remove it.
        }
    }
    later_.clear();
    createdAfter_.clear();
    undo_.clear();
}

void TreeChanges::rollBack() noexcept {
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
        try {
            (*step)();
        } catch (const std::exception&) {
            // The start sweep finds the change by its markers and undoes it.
        }
    }
    undo_.clear();
    later_.clear();
    createdAfter_.clear();
}

} // namespace tolmo
