#pragma once

#include "TolmoShared/Error.h"

namespace tolmo {

// A saved composer window value that is not a request: no window is made for it.
class ComposeRequestError : public Error {
public:
    explicit ComposeRequestError(const std::string& sentence) : Error(sentence) {}
    std::string typeName() const override { return "ComposeRequestError"; }
};

} // namespace tolmo
