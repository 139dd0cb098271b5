/*
 * Picks the version text by case; a build number without a version is ignored.
 */
#include "TolmoCommon/AppVersion.h"

namespace tolmo {

std::string AppVersion::display() const {
    if (!marketing)
        return "development build";
    if (!build)
        return *marketing;
    return *marketing + " (" + *build + ")";
}

} // namespace tolmo
