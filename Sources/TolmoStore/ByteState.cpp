/*
 * Turns a state into its text and back; the way back compares against `rawValue`, so both
 * directions share one spelling.
 */
#include "TolmoStore/ByteState.h"

namespace tolmo {

std::string_view rawValue(ByteState state) {
    switch (state) {
    case ByteState::none:
        return "none";
    case ByteState::headers:
        return "headers";
    case ByteState::full:
        return "full";
    }
    return {};
}

template <> std::optional<ByteState> fromRawValue<ByteState>(std::string_view text) {
    for (ByteState state : allByteStates)
        if (rawValue(state) == text)
            return state;
    // The match is exact: "Full" ends here.
    return std::nullopt;
}

} // namespace tolmo
