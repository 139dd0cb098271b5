#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
class TimeZone;
U_NAMESPACE_END

namespace tolmo {

// A strict date pattern (UTS #35) in the en_US_POSIX locale that must read a whole text. Not thread-safe:
// keep one per thread.
class DatePattern {
public:
    DatePattern(std::u16string_view pattern, const icu::TimeZone& zone);
    ~DatePattern();
    DatePattern(DatePattern&&) noexcept;

    std::optional<std::chrono::system_clock::time_point> read(std::string_view text) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> format;
};

} // namespace tolmo
