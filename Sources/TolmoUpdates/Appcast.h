#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// One release the update feed announces: its version and the page to download it from.
struct AppcastRelease {
    std::string version;
    std::string page;

    friend bool operator==(const AppcastRelease&, const AppcastRelease&) = default;
};

// Reads the feed's XML: a document with a DTD is refused before any parsing (that is where entities and
// external references live), the network is never used, and nothing is substituted. Throws
// std::runtime_error for a document that is not a feed.
std::vector<AppcastRelease> readAppcast(std::string_view xml);

// The release with the highest version, when it is newer than `current`.
std::optional<AppcastRelease> newerRelease(const std::vector<AppcastRelease>& releases,
                                           std::string_view current);

// Dotted versions compared part by part as numbers ("1.10" after "1.9"); a missing part counts as 0.
int compareVersions(std::string_view a, std::string_view b);

} // namespace tolmo
