/*
 * Collects facts about the system and the displays into a value, then words them for the log.
 * current reads the system once; lines works from the stored fields alone, and log writes each
 * line as its own notice.
 */
#include "TolmoCommon/EnvironmentReport.h"

#include "TolmoPlatform/SystemInfo.h"

#include <charconv>

namespace tolmo {
namespace {

// The shortest text that reads back as the same number, always with a fraction: 2.0, 1.5.
std::string scaleText(double scale) {
    // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
    // error code is not examined.
    char digits[64];
    auto end = std::to_chars(digits, digits + sizeof digits, scale).ptr;
    std::string text(digits, end);
    // 2 becomes "2.0", while 1.5 has its point already. An "e" marks an exponent and an "n" occurs
    // in both "inf" and "nan"; none of these may get a suffix.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

EnvironmentReport EnvironmentReport::current(const AppVersion& version, std::vector<Display> displays) {
    return EnvironmentReport{version.display(),
                             SystemInfo::operatingSystem(),
                             SystemInfo::architecture(),
                             SystemInfo::processorCount(),
                             SystemInfo::physicalMemory(),
                             SystemInfo::localeIdentifier(),
                             SystemInfo::timeZoneIdentifier(),
                             std::move(displays)};
}

std::vector<LogMessage> EnvironmentReport::lines() const {
    // Memory is divided by 1024 * 1024: 8,589,934,592 bytes read as 8192 MB.
    std::vector<LogMessage> lines{
        {"tolmo ", logPublic(version)},
        {logPublic(operatingSystem), ", ", logPublic(architecture), ", ", logPublic(processorCount),
         " processors, ", logPublic(physicalMemory / 1'048'576), " MB of memory"},
        {"locale ", logPublic(locale), ", time zone ", logPublic(timeZone)},
    };
    // Says so outright, as the loop below would add nothing for an empty list.
    if (displays.empty())
        lines.emplace_back("no display was reported");
    for (std::size_t index = 0; index < displays.size(); ++index) {
        const Display& display = displays[index];
        // Counts from 1 for the reader: the first of two is "display 1 of 2".
        lines.push_back({"display ", logPublic(index + 1), " of ", logPublic(displays.size()), ": ",
                         logPublic(display.width), "x", logPublic(display.height), " points at scale ",
                         logPublic(scaleText(display.scale))});
    }
    return lines;
}

void EnvironmentReport::log(const Log& log) const {
    for (const LogMessage& line : lines())
        log.notice(line);
}

} // namespace tolmo
