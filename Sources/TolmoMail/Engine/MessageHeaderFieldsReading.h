#pragma once

#include "TolmoStore/MessageHeaderFields.h"

#include <cstdint>
#include <span>

namespace tolmo::MessageHeaderFieldsReading {

// The fields a message list shows, read from a whole message or its header block; never fails. This is the
// reader the store's sweep and rebuild receive.
MessageHeaderFields read(std::span<const std::uint8_t> raw);

} // namespace tolmo::MessageHeaderFieldsReading
