/*
 * Finds a log name for an exception by its dynamic type; filesystem_error derives from
 * system_error, so it has to be tested first.
 */
#include "TolmoShared/Error.h"

#include <filesystem>
#include <system_error>

namespace tolmo {

std::string errorTypeName(const std::exception& error) {
    if (auto* ours = dynamic_cast<const Error*>(&error)) return ours->typeName();
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&error)) return "FileSystemError";
    if (dynamic_cast<const std::system_error*>(&error)) return "SystemError";
    return "Error";
}

} // namespace tolmo
