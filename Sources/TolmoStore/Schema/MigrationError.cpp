/*
 * Builds the user-facing text of a failed schema update, choosing the sentence by whether the copy
 * was restored and ending with the copy's path.
 */
#include "TolmoStore/Schema/MigrationError.h"

namespace tolmo {
namespace {

std::string describe(const std::filesystem::path& copy, bool restored) {
    std::string text =
        restored ? "tolmo could not update its database and put back the copy taken before the update."
                 : "tolmo could not update its database or put back the copy taken before the update.";
    return text + " The copy is at " + copy.string() + ".";
}

} // namespace

// The base is initialised first, so `describe` reads `copy` and `restoreFailure` before they are
// moved into the members.
MigrationError::MigrationError(std::filesystem::path copy, std::string reason,
                               std::optional<std::string> restoreFailure)
    : Error(describe(copy, !restoreFailure)), copy_(std::move(copy)), reason_(std::move(reason)),
      restoreFailure_(std::move(restoreFailure)) {}

} // namespace tolmo
