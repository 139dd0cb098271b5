#pragma once

// Our schemes registered with the web engine before the application object is made, in every program
// that includes this (the web view's tests, the main window's, the pictures), with the engine's sandbox off
// when run as root, which it refuses otherwise.

#include "TolmoMail/Views/MessageWebView.h"

#include <QtGlobal>
#include <unistd.h>

namespace tolmo::testing {

[[maybe_unused]] inline const bool schemesRegistered = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    MessageWebView::registerSchemes();
    return true;
}();

} // namespace tolmo::testing
