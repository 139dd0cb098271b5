#pragma once

#include "TolmoShared/MailValues.h"

#include <array>
#include <optional>
#include <string_view>

namespace tolmo {

// How much of a message is on disk. Declared in order: none < headers < full.
enum class ByteState { none, headers, full };
inline constexpr std::array<ByteState, 3> allByteStates{ByteState::none, ByteState::headers, ByteState::full};

std::string_view rawValue(ByteState state);
template <> std::optional<ByteState> fromRawValue<ByteState>(std::string_view text);

} // namespace tolmo
