/*
 * Reads back a log file kept in a temporary folder, returning each line from its level tag on.
 */
#include "CapturedLog.h"

#include <fstream>

namespace tolmo::testing {

CapturedLog::CapturedLog()
    : file_(std::make_shared<LogFile>(folder_.path() / "logs", LogFile::systemNow,
                                      LogFile::fixedOffset(std::chrono::seconds(0)))) {}

std::vector<std::string> CapturedLog::lines() const {
    file_->drain();
    std::vector<std::string> lines;
    auto current = file_->currentFile();
    if (!current)
        return lines;
    std::ifstream in(*current);
    for (std::string line; std::getline(in, line);) {
        // A line "12:00:00 [INF] A b" gives "[INF] A b"; one without " [" is kept whole.
        auto tag = line.find(" [");
        lines.push_back(tag == std::string::npos ? line : line.substr(tag + 1));
    }
    return lines;
}

} // namespace tolmo::testing
