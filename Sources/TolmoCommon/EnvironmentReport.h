#pragma once

#include "TolmoCommon/AppVersion.h"
#include "TolmoCommon/Log.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolmo {

// A short description of the machine and the build, logged at every start so a log file sent in says
// what it ran on.
struct EnvironmentReport {
    struct Display {
        int width = 0; // points, fraction dropped
        int height = 0;
        double scale = 1;
        bool operator==(const Display&) const = default;
    };

    std::string version; // AppVersion::display()
    std::string operatingSystem;
    std::string architecture;
    int processorCount = 0;
    std::uint64_t physicalMemory = 0; // bytes
    std::string locale;
    std::string timeZone;
    std::vector<Display> displays;

    // The running system's values; the screens are the caller's to tell (none for a start without them).
    static EnvironmentReport current(const AppVersion& version, std::vector<Display> displays = {});

    // The report as log lines, every value visible.
    std::vector<LogMessage> lines() const;
    // Logs every line at notice.
    void log(const Log& log = Log{"EnvironmentReport"}) const;
};

} // namespace tolmo
