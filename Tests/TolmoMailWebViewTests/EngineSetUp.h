#pragma once

// Included by a program that shows message pages: the engine is set up, and learns our schemes, before
// the application object is made (it drops requests of schemes it learns later).

#include "TolmoMail/Views/MessageWebView.h"

#include <unistd.h>

namespace tolmo::testing {

[[maybe_unused]] inline const bool engineSetUp = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    MessageWebView::registerSchemes();
    return true;
}();

} // namespace tolmo::testing
