#pragma once

#include "TolmoShared/Error.h"

namespace tolmo::imap {

// A command the codec refuses to write: sending it would change what the server reads as commands.
class IMAPEncodingError : public Error {
public:
    using Error::Error;
    std::string typeName() const override { return "IMAPEncodingError"; }
};

} // namespace tolmo::imap
