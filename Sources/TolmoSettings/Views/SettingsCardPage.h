#pragma once

#include <QWidget>

namespace tolmo {

class SettingsCard;

// A page of the settings surface: its cards in the settings card flow, as many columns as fit.
class SettingsCardPage : public QWidget {
public:
    explicit SettingsCardPage(QWidget* parent = nullptr);

    SettingsCard* addCard(SettingsCard* card);
};

} // namespace tolmo
