#pragma once

#include "TolmoCommon/ThemeChoice.h"
#include "TolmoSettings/Views/Bound.h"
#include "TolmoSettings/Views/SettingsCardPage.h"

#include <vector>

class QCheckBox;

namespace tolmo {

class ThemeTile;

// The Appearance page: the theme (light, dark or automatic) and whether the sidebar always floats over the
// content. Both belong to their owners; the page writes through them and shows what they answer.
class AppearanceSection : public SettingsCardPage {
public:
    AppearanceSection(Bound<ThemeChoice> theme, Bound<bool> alwaysOverlay, QWidget* parent = nullptr);

    const std::vector<ThemeTile*>& tiles() const { return tiles_; }
    QCheckBox& alwaysOverlay() const { return *overlay_; }

private:
    void reload();

    Bound<ThemeChoice> theme_;
    Bound<bool> alwaysOverlay_;
    std::vector<ThemeTile*> tiles_;
    QCheckBox* overlay_;
};

} // namespace tolmo
