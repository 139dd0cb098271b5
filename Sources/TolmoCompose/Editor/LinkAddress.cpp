/*
 * Hands the typed address to OutsideLink::normalised unchanged, so the composer keeps no second
 * rule.
 */
#include "TolmoCompose/Editor/LinkAddress.h"

#include "TolmoMail/MessagePage/OutsideLink.h"

namespace tolmo::LinkAddress {

std::optional<std::string> accepted(std::string_view typed) {
    return OutsideLink::normalised(typed);
}

} // namespace tolmo::LinkAddress
