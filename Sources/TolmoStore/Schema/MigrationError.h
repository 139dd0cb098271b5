#pragma once

#include "TolmoShared/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tolmo {

// A schema update failed; the copy taken before it was put back over the database, unless `restoreFailure`
// says why it could not be.
class MigrationError : public Error {
public:
    MigrationError(std::filesystem::path copy, std::string reason, std::optional<std::string> restoreFailure);

    const std::filesystem::path& copy() const { return copy_; }
    const std::string& reason() const { return reason_; }
    const std::optional<std::string>& restoreFailure() const { return restoreFailure_; }

    std::string typeName() const override { return "MigrationError"; }

private:
    std::filesystem::path copy_;
    std::string reason_;
    std::optional<std::string> restoreFailure_;
};

} // namespace tolmo
