#pragma once

#include "TolmoCommon/Log.h"
#include "TolmoCommon/LogFile.h"
#include "TolmoCommon/SessionMarker.h"
#include "TolmoCommon/Toasts.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tolmo {

// Shows the files a user may be asked to send in (the data folder, the current log file, the log file of
// a session that ended uncleanly) in the file manager, and says in a toast when that can't be done.
// Lives on the main thread.
class SupportFiles {
public:
    // Reveals a folder, or a file selected in its folder; true when the file manager showed it. It never
    // opens or runs what it is given.
    using Reveal = std::function<bool(const std::filesystem::path&)>;

    SupportFiles(std::filesystem::path dataFolder, std::shared_ptr<LogFile> log,
                 std::shared_ptr<Toasts> toasts, Reveal showInFileManager, Log logger = Log{"SupportFiles"});

    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    // The log file now written, when it exists on disk.
    std::optional<std::filesystem::path> logFile() const;

    void showDataFolder() const;
    void showLogFile() const;
    // The path comes back from the session marker, a file anyone with access to the data folder may have
    // written: it is shown only when it names a log file in the log folder.
    void showLogFile(const UncleanSession& session) const;

private:
    void show(const std::optional<std::filesystem::path>& file, const std::string& missing) const;
    bool isLogFileOfOurs(const std::filesystem::path& file) const;

    std::filesystem::path dataFolder_;
    std::shared_ptr<LogFile> log_;
    std::shared_ptr<Toasts> toasts_;
    Reveal showInFileManager_;
    Log logger_;
};

} // namespace tolmo
