#pragma once

#include "TolmoShared/Error.h"

namespace tolmo {

// A value of an outgoing message that cannot be written into its header without changing what the header
// says (a line break, a control character, or text that is not the identifier or address it stands for).
class OutgoingMessageError : public Error {
public:
    explicit OutgoingMessageError(const std::string& sentence) : Error(sentence) {}
    std::string typeName() const override { return "OutgoingMessageError"; }
};

} // namespace tolmo
