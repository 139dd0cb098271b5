/*
 * Keeps the chosen theme in step with the settings and the application's look, passing each new
 * choice to storage, then to the windows, then to observers.
 */
#include "TolmoShell/ThemeController.h"

#include "TolmoCommon/SettingsKey.h"

namespace tolmo {

// choice_ is read through settings_, so settings_ must stay declared before it in the class.
ThemeController::ThemeController(SettingsStore settings, std::shared_ptr<ApplicationAppearance> application)
    : settings_(std::move(settings)), application_(std::move(application)),
      choice_(ThemeChoices::fromStoredName(settings_.value(SettingsKey::themeVariant))) {}

void ThemeController::setChoice(ThemeChoice choice) {
    const bool changed = choice != choice_;
    choice_ = choice;
    const auto name = ThemeChoices::storedName(choice);
    settings_.set(name ? std::optional<std::string>(*name) : std::nullopt, SettingsKey::themeVariant);
    // Applied before notifying, so observers that ask for the effective look do so after the
    // change.
    apply();
    if (changed)
        changes_.notify();
}

void ThemeController::apply() const {
    application_->set(ThemeChoices::appearance(choice_));
}

ThemeChoice ThemeController::opposite() const {
    // Starts from the look in effect, because an automatic choice alone does not say whether the
    // windows are light or dark.
    return ThemeChoices::opposite(application_->effective());
}

} // namespace tolmo
