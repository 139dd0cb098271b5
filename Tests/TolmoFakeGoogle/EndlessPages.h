#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tolmo::testing {

// How a fake listing misbehaves: every page names the same next page, or each names a new one for ever.
enum class EndlessPages { off, sameToken, newTokens };

// The next page token a listing answering `query` names under `mode`; none when it is off.
inline std::optional<std::string> endlessNextToken(EndlessPages mode,
                                                   const std::map<std::string, std::string>& query) {
    switch (mode) {
    case EndlessPages::off:
        return std::nullopt;
    case EndlessPages::sameToken:
        return "again";
    case EndlessPages::newTokens: {
        const auto token = query.find("pageToken");
        const unsigned long page =
            token == query.end() ? 0 : std::strtoul(token->second.c_str(), nullptr, 10);
        return std::to_string(page + 1);
    }
    }
    return std::nullopt;
}

} // namespace tolmo::testing
