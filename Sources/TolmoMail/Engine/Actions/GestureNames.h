#pragma once

#include "TolmoIMAP/Server/MailServerValues.h"

#include <string>

namespace tolmo::GestureNames {

// Every gesture's fixed name: the action of its errors, of its writes and of its log lines.
inline const std::string flag = "Flag";
inline const std::string unflag = "Unflag";
inline const std::string markAsRead = "Mark as read";
inline const std::string markAsUnread = "Mark as unread";
inline const std::string move = "Move";
inline const std::string undoMove = "Undo move";

const std::string& ofFlag(imap::MessageFlag flag, bool value);

} // namespace tolmo::GestureNames
