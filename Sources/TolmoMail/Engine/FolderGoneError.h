#pragma once

#include "TolmoShared/Error.h"

namespace tolmo {

// A folder asked for by id that the store no longer holds: it was deleted or renamed away meanwhile.
class FolderGoneError : public Error {
public:
    FolderGoneError() : Error("The folder is no longer in the mail store.") {}

    std::string typeName() const override { return "MailLibrary.FolderGoneError"; }
};

} // namespace tolmo
