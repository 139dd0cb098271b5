/*
 * Shows the data folder or a log file in the file manager, and tells the user by toast when that
 * can't be done. Both showLogFile overloads end in show(), each with its own text for a missing
 * file. A path from an earlier session's marker must first pass isLogFileOfOurs.
 */
#include "TolmoCommon/SupportFiles.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tolmo {
namespace {

// With the error_code overload a failed lookup gives false instead of throwing.
bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

SupportFiles::SupportFiles(fs::path dataFolder, std::shared_ptr<LogFile> log, std::shared_ptr<Toasts> toasts,
                           Reveal showInFileManager, Log logger)
    : dataFolder_(std::move(dataFolder)), log_(std::move(log)), toasts_(std::move(toasts)),
      showInFileManager_(std::move(showInFileManager)), logger_(std::move(logger)) {}

std::optional<fs::path> SupportFiles::logFile() const {
    auto current = log_->currentFile();
    if (current && isRegularFile(*current))
        return current;
    return std::nullopt;
}

void SupportFiles::showDataFolder() const {
    if (showInFileManager_(dataFolder_))
        return;
    logger_.warning("the file manager did not show the data folder");
    toasts_->show("The data folder could not be shown in the file manager.");
}

void SupportFiles::showLogFile() const {
    show(logFile(), "There is no log file yet.");
}

void SupportFiles::showLogFile(const UncleanSession& session) const {
    // A path that fails the check is dropped, so the user gets the same text as for a deleted log.
    std::optional<fs::path> file = session.logFile;
    if (file && !isLogFileOfOurs(*file))
        file.reset();
    show(file, "The log file of that session no longer exists.");
}

void SupportFiles::show(const std::optional<fs::path>& file, const std::string& missing) const {
    if (!file || !isRegularFile(*file)) {
        toasts_->show(missing);
        return;
    }
    if (showInFileManager_(*file))
        return;
    logger_.warning("the file manager did not show the log file");
    toasts_->show("The log file could not be shown in the file manager.");
}

// Accepts an absolute path such as "tolmo-1.log" directly inside the log folder, if it is a
// regular file and not a symbolic link.
bool SupportFiles::isLogFileOfOurs(const fs::path& file) const {
    std::string name = file.filename().string();
    if (!file.is_absolute() || !name.starts_with("tolmo-") || !name.ends_with(".log"))
        return false;
    // The file itself, not what a link in its place points to.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::error_code error;
    // Both folders are resolved before comparing, so links and ".." in either spelling don't
    // affect the result. A folder that can't be resolved counts as no match.
    fs::path folder = fs::canonical(file.parent_path(), error);
    if (error)
        return false;
    fs::path logs = fs::canonical(log_->folder(), error);
    return !error && folder == logs;
}

} // namespace tolmo
