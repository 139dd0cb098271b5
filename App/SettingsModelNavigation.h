#pragma once

// The window's commands choose settings sections and close sub-pages through the settings model.

#include "TolmoCommon/SettingsSection.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoShell/WindowCommands.h"

namespace tolmo {

class SettingsModelNavigation final : public SettingsNavigation {
public:
    // `model` outlives it.
    explicit SettingsModelNavigation(SettingsModel& model) : model_(model) {}

    // A section id the model does not know leaves the section as it is.
    void show(std::string_view section) override {
        if (auto known = SettingsSections::fromID(section))
            model_.show(*known);
    }
    bool back() override { return model_.back(); }
    void closeSubPage() override { model_.navigator().close(); }

private:
    SettingsModel& model_;
};

} // namespace tolmo
