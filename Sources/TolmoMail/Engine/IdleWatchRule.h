#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tolmo::IdleWatchRule {

// The folders of one account worth watching: its inbox first, then its most recently opened folders, at
// most `cap` in all and each once.
std::vector<std::int64_t> watched(std::optional<std::int64_t> inbox,
                                  const std::vector<std::int64_t>& openedNewestFirst, int cap);

} // namespace tolmo::IdleWatchRule
