#include "TolmoShared/Redaction.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace tolmo {

std::string redactingSecrets(std::string_view text, const std::vector<std::string_view>& secrets) {
    // Every window of each secret, by window length: any piece of a secret at least that long is made of
    // such windows, so marking each window found in the text covers the piece.
    std::map<std::size_t, std::unordered_set<std::string_view>> windows;
    for (std::string_view secret : secrets) {
        if (secret.empty())
            continue;
        std::size_t length = std::min(secret.size(), redactedPieceLength);
        auto& ofLength = windows[length];
        for (std::size_t at = 0; at + length <= secret.size(); ++at)
            ofLength.insert(secret.substr(at, length));
    }
    std::vector<bool> covered(text.size(), false);
    for (const auto& [length, pieces] : windows) {
        for (std::size_t at = 0; at + length <= text.size(); ++at)
            if (pieces.count(text.substr(at, length)))
                std::fill(covered.begin() + at, covered.begin() + at + length, true);
    }
    std::string redacted;
    redacted.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!covered[at])
            redacted += text[at];
        else if (at == 0 || !covered[at - 1])
            redacted += "[redacted]";
    }
    return redacted;
}

} // namespace tolmo
