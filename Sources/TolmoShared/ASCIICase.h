#pragma once

#include <string>
#include <string_view>

// Case of the ASCII letters only, for names that protocols and formats compare without regard to case;
// every other byte stays as it is.
namespace tolmo::ASCIICase {

constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

inline bool equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

inline bool endsWith(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && equal(text.substr(text.size() - ending.size()), ending);
}

} // namespace tolmo::ASCIICase
