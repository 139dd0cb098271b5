/*
 * Installs one log file for the whole process and reads its lines back by category. Both public
 * functions go through installedFile(), whose statics make the folder and the file on the first
 * call only, so asking for lines also installs.
 */
#include "TolmoTestSupport/ProcessLogFile.h"

#include "TolmoCommon/LogFile.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <fstream>
#include <memory>

namespace tolmo::testing {

namespace {

std::shared_ptr<LogFile> installedFile() {
    // Kept to the end of the process: the slot never gives its file back.
    static TemporaryDirectory* folder = new TemporaryDirectory();
    static std::shared_ptr<LogFile> file = [] {
        auto made = std::make_shared<LogFile>(folder->path() / "logs", LogFile::systemNow,
                                              LogFile::fixedOffset(std::chrono::seconds(0)));
        LogFile::install(made);
        return made;
    }();
    return file;
}

} // namespace

void ProcessLogFile::install() {
    installedFile();
}

std::vector<std::string> ProcessLogFile::lines(const std::string& category) {
    auto file = installedFile();
    LogFile::drainInstalled();
    std::vector<std::string> lines;
    auto current = file->currentFile();
    // Without a current file the result is empty, not an error.
    if (!current)
        return lines;
    std::ifstream in(*current);
    // "2026-12-24 00:00:00.000 [WRN] Category text"
    for (std::string line; std::getline(in, line);) {
        const auto level = line.find(" [");
        const auto named = line.find("] ", level == std::string::npos ? 0 : level);
        if (level == std::string::npos || named == std::string::npos)
            continue;
        // In the sample line level is 23 and named is 28, so rest is "Category text" and the
        // result joins "[WRN]" and " text".
        const std::string rest = line.substr(named + 2);
        // The added space keeps a category "Mail" from also matching lines of "MailStore".
        if (rest.starts_with(category + " "))
            lines.push_back(line.substr(level + 1, named - level) + rest.substr(category.size()));
    }
    return lines;
}

} // namespace tolmo::testing
