#pragma once

// What the application takes from outside: whom its connections trust, where an access token may go,
// which token endpoints a client file may name, where refresh tokens are kept, where the calendars and
// tasks are read, and the desktop's parts (appearance, launcher badge, wake notices, browser, file manager,
// the main window's showing).

#include "TolmoCommon/SupportFiles.h"
#include "TolmoGoogle/GoogleCalendarClient.h"
#include "TolmoGoogle/GoogleTasksClient.h"
#include "TolmoMail/Engine/IMAPClient.h"
#include "TolmoPlatform/SecretStore.h"
#include "TolmoShell/ThemeController.h"
#include "TolmoShell/UnreadBadge.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolmo {

class ApplicationWindows;
class Composition;

// The desktop as the composition sees it: the window system's parts when there is one, else the headless
// ones.
struct DesktopParts {
    std::shared_ptr<ApplicationAppearance> appearance;
    // None: no badge anywhere.
    std::shared_ptr<LauncherBadge> launcher;
    // Starts the system's wake-from-sleep notices; each calls `wake`, from any thread. Absent: none come.
    std::function<void(std::function<void()> wake)> wakeSource;
    // Opens an address in the user's browser; false when it could not.
    std::function<bool(const std::string& address)> openBrowser;
    // Reveals a folder, or a file in its folder, in the file manager; false when it did not.
    SupportFiles::Reveal reveal;
    // Brings the main window forward: a second launch asks for it, as does the quit question.
    std::function<void()> showMainWindow;

    // No window system: the choice of theme is kept and reported, the launcher has no badge, no wake
    // notice comes, the browser is opened with xdg-open, nothing is revealed, and showing the window
    // only logs.
    static DesktopParts headless();
};

// Where an account's access token is sent for its calendars and its tasks.
struct GoogleServices {
    std::string calendar = GoogleCalendarClient::defaultBaseAddress;
    std::string tasks = GoogleTasksClient::defaultBaseAddress;

    // Both under one root, at Google's paths ("http://127.0.0.1:8080" for a local fake).
    static GoogleServices at(const std::string& root) { return {root + "/calendar/v3", root + "/tasks/v1"}; }
};

struct ApplicationSeams {
    // Whom IMAP connections trust and which hosts may receive an account's access token.
    IMAPClient::ServerTrust imap;
    // A PEM file that the HTTP transport trusts instead of the system's store; empty: the system's.
    std::filesystem::path httpTrustAnchors;
    // Whether the Google client file may name plain http endpoints on 127.0.0.1.
    bool allowLoopbackHTTP = false;
    // Where refresh tokens are kept.
    std::shared_ptr<SecretStore> secrets;
    // Absent: the window system's own when there is one, else the headless ones.
    std::optional<DesktopParts> desktop;
    // A test harness's look at the running windows, once they are shown; the shipped program has none.
    std::function<void(Composition&, ApplicationWindows&)> windowsShown;
    GoogleServices google;

    // The system's trust stores, Google's hosts and services, https endpoints only, the Secret Service.
    static ApplicationSeams production();
};

} // namespace tolmo
