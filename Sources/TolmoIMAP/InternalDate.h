#pragma once

#include <optional>
#include <string>

namespace tolmo::imap {

// An IMAP date-time as written on the wire ("17-Jul-1996 02:44:25 -0700"): the fields as sent, and the
// zone as minutes east of UTC. No calendar arithmetic happens here.
struct InternalDate {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneMinutes = 0;

    // None when a field is out of its wire range (day 1-31, month 1-12, year 4 digits, zone within 99:59).
    static std::optional<InternalDate> make(int year, int month, int day, int hour, int minute, int second,
                                            int zoneMinutes);

    // "06-Mar-2025 12:07:09 +0000"
    std::string wireText() const;

    bool operator==(const InternalDate&) const = default;
};

// The three-letter English month names of IMAP dates, "Jan" for 1; none outside 1 to 12.
const char* monthAbbreviation(int month);

} // namespace tolmo::imap
