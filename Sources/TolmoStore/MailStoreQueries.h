#pragma once

#include <string>
#include <string_view>

namespace tolmo::MailStoreQueries {

// How a message list finds its rows. Walking the index on message.sentAt from the newest message stops at the
// limit, however large the folder, but passes every newer message of other folders; sorting the folder's own
// copies costs their number. Lists of few copies sort, the others walk.
enum class ListPlan { walkSentAt, sortCopies };
inline constexpr int largestSortedList = 5000;

// A message list: the copies matching `condition` (one parameter) that are not leaving, with their messages,
// newest first, its last parameter the LIMIT.
std::string messageList(std::string_view condition, ListPlan plan);

// Counts the copies matching `condition` up to one more than `largestSortedList`, to choose the plan.
std::string boundedCount(std::string_view condition);

} // namespace tolmo::MailStoreQueries
