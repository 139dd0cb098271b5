/*
 * Binds a check box and a pop-up list to one stored setting each. Both load the stored value in
 * their constructor, write to the store from a signal that only user action raises, and reload
 * when the watch on the settings file reports a change. A value written elsewhere therefore
 * reaches the control by the same path as the first load.
 */
#include "TolmoSettings/Views/StoredControls.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoSettings/Views/SettingsFileWatch.h"

namespace tolmo {

StoredCheckBox::StoredCheckBox(const QString& accessibleName, SettingsStore settings, Setting<bool> setting,
                               QWidget* parent)
    : QCheckBox(parent), settings_(std::move(settings)), setting_(std::move(setting)) {
    setAccessibleName(accessibleName);
    reload();
    // `clicked` is the user's change only; a reload sets the state without writing.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { settings_.set(on, setting_); });
    connect(new SettingsFileWatch(settings_.path(), this), &SettingsFileWatch::changed, this,
            &StoredCheckBox::reload);
}

void StoredCheckBox::reload() {
    setChecked(settings_.value(setting_));
}

StoredStepPicker::StoredStepPicker(const QString& accessibleName, SettingsStore settings,
                                   Setting<std::int64_t> setting, Choices choices, QWidget* parent)
    : QComboBox(parent), settings_(std::move(settings)), setting_(std::move(setting)),
      choices_(std::move(choices)) {
    setAccessibleName(accessibleName);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    reload();
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || std::size_t(index) >= shown_.choices.size())
            return;
        settings_.set(shown_.choices[std::size_t(index)].value, setting_);
        // Rebuilds at once: a stored number that was no step had an entry of its own, which has to
        // go once a step is picked.
        reload();
    });
    connect(new SettingsFileWatch(settings_.path(), this), &SettingsFileWatch::changed, this,
            &StoredStepPicker::reload);
}

void StoredStepPicker::reload() {
    auto next = choices_(settings_.value(setting_));
    // An unchanged list is left alone, so a file change that concerns other keys does not rebuild
    // it.
    if (next == shown_ && count() == int(next.choices.size()))
        return;
    shown_ = std::move(next);
    // Clearing and filling move the current index; with signals blocked, listeners see none of
    // these intermediate states.
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& choice : shown_.choices)
        addItem(PlainText::of(choice.title));
    setCurrentIndex(int(shown_.selected));
}

} // namespace tolmo
