/*
 * Builds the theme tiles and the sidebar switch and keeps them in step with values owned
 * elsewhere. A click writes through its binding and then calls `reload`, which reads both values
 * back; changes made elsewhere reach the same `reload` through the owners' signals.
 */
#include "TolmoSettings/Views/AppearanceSection.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoSettings/Views/SettingsCardPage.h"
#include "TolmoSettings/Views/SettingsRow.h"
#include "TolmoSettings/Views/ThemeTile.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace tolmo {

using namespace DesignTokens::Metrics;

AppearanceSection::AppearanceSection(Bound<ThemeChoice> theme, Bound<bool> alwaysOverlay, QWidget* parent)
    : SettingsCardPage(parent), theme_(std::move(theme)), alwaysOverlay_(std::move(alwaysOverlay)) {

    auto* appearance = addCard(new SettingsCard(QStringLiteral("Appearance")));
    auto* tiles = new QWidget;
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, int(themeTilesMargin), 0, int(themeTilesMargin));
    row->setSpacing(int(themeTileGap));
    for (auto choice : ThemeChoices::allCases) {
        auto* tile = new ThemeTile(choice);
        // Choosing writes through the binding only; the tile shows the owner's answer.
        connect(tile, &QAbstractButton::clicked, this, [this, choice] {
            theme_.write(choice);
            reload();
        });
        row->addWidget(tile, 1);
        tiles_.push_back(tile);
    }
    appearance->addContent(tiles);

    auto* sidebar = addCard(new SettingsCard(QStringLiteral("Sidebar")));
    overlay_ = new QCheckBox;
    overlay_->setAccessibleName(QStringLiteral("Always overlay"));
    // `clicked` fires for a user's click but not for setChecked, so `reload` can set the box
    // without writing the value back. The box has already flipped itself by then; the reload
    // returns it to the owner's value if the write was not taken.
    connect(overlay_, &QCheckBox::clicked, this, [this](bool on) {
        alwaysOverlay_.write(on);
        reload();
    });
    sidebar->addContent(new SettingsRow(
        QStringLiteral("Always overlay"),
        QStringLiteral("Otherwise it moves the content aside while there is room."), overlay_));

    // A binding without a signal is skipped. Each bridge is a child of the page and is destroyed
    // with it.
    for (auto* changes : {theme_.changes, alwaysOverlay_.changes})
        if (changes)
            connect(new ChangeBridge(*changes, this), &ChangeBridge::changed, this,
                    &AppearanceSection::reload);
    reload();
}

void AppearanceSection::reload() {
    const auto chosen = theme_.read();
    for (auto* tile : tiles_)
        tile->setChosen(tile->choice() == chosen);
    overlay_->setChecked(alwaysOverlay_.read());
}

} // namespace tolmo
