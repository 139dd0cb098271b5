#include "TolmoShared/Redaction.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace tolmo {

namespace {

bool isFolding(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string withoutFolding(std::string_view text) {
    std::string kept;
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char c) { return !isFolding(c); });
    return kept;
}

} // namespace

std::string redactingSecrets(std::string_view text, const std::vector<std::string_view>& secrets) {
    // Line breaks and the blanks that fold or join lines are taken out of both sides before the pieces are
    // judged: a server that echoes a secret a few characters a line otherwise leaves every piece too short.
    // `at[i]` is where the i-th kept character stands in `text`.
    std::string joined;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isFolding(text[i])) {
            joined += text[i];
            at.push_back(i);
        }

    // Every window of each secret, by window length: any piece of a secret at least that long is made of
    // such windows, so marking each window found in the text covers the piece.
    std::vector<std::string> kept;
    kept.reserve(secrets.size());
    for (std::string_view secret : secrets)
        kept.push_back(withoutFolding(secret));
    std::map<std::size_t, std::unordered_set<std::string_view>> windows;
    for (std::string_view secret : kept) {
        if (secret.empty())
            continue;
        std::size_t length = std::min(secret.size(), redactedPieceLength);
        auto& ofLength = windows[length];
        for (std::size_t start = 0; start + length <= secret.size(); ++start)
            ofLength.insert(secret.substr(start, length));
    }
    std::vector<bool> covered(text.size(), false);
    std::string_view haystack = joined;
    for (const auto& [length, pieces] : windows) {
        for (std::size_t start = 0; start + length <= haystack.size(); ++start)
            if (pieces.count(haystack.substr(start, length)))
                std::fill(covered.begin() + at[start], covered.begin() + at[start + length - 1] + 1, true);
    }

    std::string redacted;
    redacted.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!covered[i])
            redacted += text[i];
        else if (i == 0 || !covered[i - 1])
            redacted += "[redacted]";
    }
    return redacted;
}

} // namespace tolmo
