/*
 * Fills a list up to a cap, the inbox before all else and repeats skipped.
 */
#include "TolmoMail/Engine/IdleWatchRule.h"

#include <algorithm>

namespace tolmo::IdleWatchRule {

std::vector<std::int64_t> watched(std::optional<std::int64_t> inbox,
                                  const std::vector<std::int64_t>& openedNewestFirst, int cap) {
    std::vector<std::int64_t> result;
    // A negative cap would become a huge one in the unsigned cast below.
    if (cap < 1)
        return result;
    if (inbox)
        result.push_back(*inbox);
    for (std::int64_t id : openedNewestFirst) {
        // Inbox 4, opened 9, 4, 7, 2 and a cap of 3 give 4, 9, 7.
        if (result.size() >= std::size_t(cap))
            break;
        if (std::find(result.begin(), result.end(), id) == result.end())
            result.push_back(id);
    }
    return result;
}

} // namespace tolmo::IdleWatchRule
