#pragma once

// Controls bound to one settings key: each shows what is stored (the key's default while nothing of its
// type is), writes the user's change at once, and shows a value written elsewhere as soon as the settings
// file changes.

#include "TolmoCommon/Setting.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoSettings/SettingSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <cstdint>
#include <functional>

namespace tolmo {

class StoredCheckBox : public QCheckBox {
public:
    // The text names the box for assistive technology; the row beside it shows the label.
    StoredCheckBox(const QString& accessibleName, SettingsStore settings, Setting<bool> setting,
                   QWidget* parent = nullptr);

    void reload();

private:
    SettingsStore settings_;
    Setting<bool> setting_;
};

// A pop-up list of the steps of a stored number. A pick writes on every activation, also of the entry
// already shown; a stored number that is no step is listed as itself until a step is picked.
class StoredStepPicker : public QComboBox {
public:
    using Choices = std::function<StepChoices(std::int64_t stored)>;

    StoredStepPicker(const QString& accessibleName, SettingsStore settings, Setting<std::int64_t> setting,
                     Choices choices, QWidget* parent = nullptr);

    void reload();

private:
    SettingsStore settings_;
    Setting<std::int64_t> setting_;
    Choices choices_;
    StepChoices shown_;
};

} // namespace tolmo
