#include "ApplicationSeams.h"

#include "TolmoCommon/Log.h"
#include "TolmoPlatform/BrowserLauncher.h"
#include "TolmoPlatform/SecretServiceStore.h"

namespace tolmo {

namespace {

// Without windows there is nothing to draw: the choice in force is what the windows would show, the
// desktop's own preference counting as light.
class HeadlessAppearance final : public ApplicationAppearance {
public:
    void set(std::optional<Appearance> appearance) override {
        shown_ = appearance.value_or(Appearance::light);
    }
    Appearance effective() const override { return shown_; }

private:
    Appearance shown_ = Appearance::light;
};

} // namespace

DesktopParts DesktopParts::headless() {
    return {std::make_shared<HeadlessAppearance>(),
            nullptr,
            {},
            [](const std::string& address) { return openInBrowser(address); },
            [](const std::filesystem::path&) { return false; },
            [] { Log("Application").info("asked to show the main window, which a run without windows does not have"); }};
}

ApplicationSeams ApplicationSeams::production() {
    return ApplicationSeams{
        IMAPClient::ServerTrust::system(), {}, false, std::make_shared<SecretServiceStore>(), std::nullopt, {}};
}

} // namespace tolmo
