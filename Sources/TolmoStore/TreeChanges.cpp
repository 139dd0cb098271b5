#include "TolmoStore/TreeChanges.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace tolmo {

void TreeChanges::created(const fs::path& file) {
    std::erase_if(later_, [&](const Step& step) { return step.file == file; });
}

void TreeChanges::removeAfterCommit(fs::path file) {
    later_.push_back({file, [calls = calls_, file] { calls->unlinkIfPresent(file); }});
}

void TreeChanges::flush() {
    for (const fs::path& directory : directories_)
        if (calls_->isDirectory(directory))
            calls_->flushDirectory(directory);
    directories_.clear();
}

void TreeChanges::finish() noexcept {
    for (const Step& step : later_) {
        try {
            step.run();
        } catch (const std::exception&) {
            // Unreferenced now; the sweeps remove it.
        }
    }
    later_.clear();
}

} // namespace tolmo
