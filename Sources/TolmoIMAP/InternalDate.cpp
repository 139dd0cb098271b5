/*
 * Checks the fields of an IMAP date-time against their wire ranges, writes them back as wire text,
 * and supplies the month names that this text and the response parser share.
 */
#include "TolmoIMAP/InternalDate.h"

#include <cstdio>
#include <cstdlib>

namespace tolmo::imap {

const char* monthAbbreviation(int month) {
    static constexpr const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? names[month - 1] : nullptr;
}

std::optional<InternalDate> InternalDate::make(int year, int month, int day, int hour, int minute, int second,
                                               int zoneMinutes) {
    // Each field is checked alone, not against the calendar: 31-Feb passes, and so does second 60,
    // a leap second.
    bool valid = year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                 hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60 &&
                 std::abs(zoneMinutes) <= 99 * 60 + 59;
    if (!valid)
        return std::nullopt;
    return InternalDate{year, month, day, hour, minute, second, zoneMinutes};
}

std::string InternalDate::wireText() const {
    // Sign and size are written apart: -450 minutes gives 450, then "-", 07 and 30, so "-0730".
    int zone = std::abs(zoneMinutes);
    char text[40];
    const char* monthName = monthAbbreviation(month);
    std::snprintf(text, sizeof text, "%02d-%s-%04d %02d:%02d:%02d %c%02d%02d", day,
                  monthName ? monthName : "???", year, hour, minute, second, zoneMinutes < 0 ? '-' : '+',
                  zone / 60, zone % 60);
    return text;
}

} // namespace tolmo::imap
