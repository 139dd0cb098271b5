/*
 * Picks the fixed name for a flag change; any flag other than flagged gets a read name.
 */
#include "TolmoMail/Engine/Actions/GestureNames.h"

namespace tolmo::GestureNames {

const std::string& ofFlag(imap::MessageFlag flag, bool value) {
    if (flag == imap::MessageFlag::flagged)
        return value ? GestureNames::flag : unflag;
    return value ? markAsRead : markAsUnread;
}

} // namespace tolmo::GestureNames
