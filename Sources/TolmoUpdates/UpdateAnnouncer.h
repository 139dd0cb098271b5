#pragma once

// Tells the outcome of each update check that ends as a toast: up to date, a newer release with
// "Download" (its page opened in the browser), or why the check failed. Main thread only, as the controller.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoUpdates/UpdateController.h"

#include <functional>
#include <memory>
#include <string>

namespace tolmo {

class UpdateAnnouncer {
public:
    // Opens an https address in the user's browser; false when it could not.
    using OpenPage = std::function<bool(const std::string& address)>;

    static constexpr const char* upToDate = "tolmo is up to date.";
    static constexpr const char* download = "Download";
    static constexpr const char* pageNotOpened = "Could not open the download page.";
    // "tolmo 1.10 is available."
    static std::string available(const std::string& version);

    // `controller` outlives the announcer.
    UpdateAnnouncer(UpdateController& controller, std::shared_ptr<Toasts> toasts, OpenPage openPage);

private:
    void controllerChanged();

    UpdateController& controller_;
    std::shared_ptr<Toasts> toasts_;
    OpenPage openPage_;
    bool checking_ = false;
    ChangeSignal::Subscription subscription_;
};

} // namespace tolmo
