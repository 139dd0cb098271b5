#pragma once

#include "TolmoShared/Error.h"

namespace tolmo {

// TLS could not be set up for a host, or the server's certificate was refused.
class TLSSetupError : public Error {
public:
    using Error::Error;
    std::string typeName() const override { return "TLSSetupError"; }
};

// A connection could not be made: the name did not resolve, the server refused, or the bound passed.
class ChannelOpeningError : public Error {
public:
    using Error::Error;
    std::string typeName() const override { return "ChannelOpeningError"; }
};

} // namespace tolmo
