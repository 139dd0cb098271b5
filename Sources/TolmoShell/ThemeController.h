#pragma once

#include "TolmoCommon/Appearance.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoCommon/ThemeChoice.h"

#include <memory>
#include <optional>

namespace tolmo {

// The application's look as the windows draw it: the palettes in force, and what the desktop prefers.
class ApplicationAppearance {
public:
    virtual ~ApplicationAppearance() = default;
    // Absent: follow the desktop's colour scheme.
    virtual void set(std::optional<Appearance> appearance) = 0;
    // What the windows show now.
    virtual Appearance effective() const = 0;
};

// The light, dark or automatic choice for every window, kept under "ui.theme.variant" (absent for
// automatic). Main thread only.
class ThemeController {
public:
    // Reads the stored choice; writes and applies nothing.
    ThemeController(SettingsStore settings, std::shared_ptr<ApplicationAppearance> application);

    ThemeChoice choice() const { return choice_; }
    // Stores and applies it, also when it is the current one; observers hear only of a different one.
    void setChoice(ThemeChoice choice);
    void apply() const;
    // The choice that flips what the windows show now.
    ThemeChoice opposite() const;
    ChangeSignal& changes() { return changes_; }

private:
    SettingsStore settings_;
    std::shared_ptr<ApplicationAppearance> application_;
    ThemeChoice choice_;
    ChangeSignal changes_;
};

} // namespace tolmo
