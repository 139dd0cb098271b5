#pragma once

// What a program of web view tests sets before its application object is made: the engine learns our
// schemes only then, and as root it runs only without its sandbox.

#include "TolmoMail/Views/ConfinedProfile.h"

#include <QtGlobal>
#include <unistd.h>

namespace tolmo::testing {

[[maybe_unused]] inline const bool engineSetUp = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    ConfinedProfile::registerSchemes();
    return true;
}();

} // namespace tolmo::testing
