#pragma once

#include "TolmoCommon/LogFile.h"
#include "TolmoTestSupport/FileContents.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tolmo::testing {

// A UTC date from its parts, to the millisecond.
inline LogFile::Date utc(std::chrono::year_month_day day, std::chrono::milliseconds sinceMidnight = {}) {
    return std::chrono::sys_days(day) + sinceMidnight;
}

inline std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(contents(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A log file in UTC whose clock stands at `date` until the test moves it.
struct ManualLogFile {
    explicit ManualLogFile(std::filesystem::path folder, LogFile::Date start = utc(std::chrono::year_month_day{
                                                             std::chrono::year(2026), std::chrono::December,
                                                             std::chrono::day(24)}))
        : date(std::make_shared<LogFile::Date>(start)),
          file(std::make_shared<LogFile>(std::move(folder), [clock = date] { return *clock; },
                                         LogFile::fixedOffset(std::chrono::seconds(0)))) {}

    std::shared_ptr<LogFile::Date> date;
    std::shared_ptr<LogFile> file;
};

} // namespace tolmo::testing
