#pragma once

#include <string>
#include <string_view>
#include <unicode/unistr.h>

// Text handed to ICU and back, as UTF-8 on our side.
namespace tolmo::ICUString {

inline icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace tolmo::ICUString
