#pragma once

#include <string>
#include <string_view>

namespace tolmo::MailStoreQueries {

// A message list: the copies matching `condition` that are not leaving, with their messages, newest first,
// its last parameter the LIMIT. It walks the index on message.sentAt from the newest message and stops at the
// limit, instead of sorting every copy of a large folder for each run of every observer.
std::string messageList(std::string_view condition);

} // namespace tolmo::MailStoreQueries
