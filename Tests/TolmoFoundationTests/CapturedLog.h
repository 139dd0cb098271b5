#pragma once

// A log file of a test's own, so a test can read back what a type logged: construct the type under test
// with log("Category") and compare lines() afterwards.

#include "TolmoCommon/Log.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <memory>
#include <string>
#include <vector>

namespace tolmo::testing {

class CapturedLog {
public:
    CapturedLog();

    Log log(std::string category) const { return Log(std::move(category), file_); }
    const std::shared_ptr<LogFile>& file() const { return file_; }

    // Every line written so far, without the time stamp ("[WRN] SessionMarker session marker not ...").
    std::vector<std::string> lines() const;

private:
    TemporaryDirectory folder_;
    std::shared_ptr<LogFile> file_;
};

} // namespace tolmo::testing
