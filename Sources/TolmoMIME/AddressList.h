#pragma once

#include "TolmoMIME/MailAddress.h"

#include <string_view>
#include <vector>

namespace tolmo::AddressList {

// The addresses of an address field in order. Forgiving: an item whose address is no addr-spec once
// unfolded ("a@b,", "a b@c") is dropped, and display names are unquoted, their quoted-pairs undone and
// their encoded words decoded. Items end at "," or ";" outside quotes, angle brackets and comments; a
// group's label ("Team:") is dropped; a bare address keeps no comment, and its first comment names it
// when nothing else does.
std::vector<MailAddress> parse(std::string_view field);

} // namespace tolmo::AddressList
