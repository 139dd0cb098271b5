/*
 * Builds the settings page for mail fetching from two cards, one with the fetch interval and one
 * with the cache depth and a fixed text about folders. Each picker gets the store, its key and the
 * function that turns a stored number into entries. From then on it loads, writes and reloads by
 * itself, so the page holds no setting value and keeps only pointers to the pickers.
 */
#include "TolmoSettings/Views/SyncSection.h"

#include "TolmoCommon/SettingsKey.h"
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoSettings/SettingSteps.h"
#include "TolmoSettings/Views/SettingsCardPage.h"
#include "TolmoSettings/Views/SettingsRow.h"
#include "TolmoSettings/Views/StoredControls.h"
#include "TolmoSettings/Views/TokenLabel.h"

namespace tolmo {

using DesignTokens::Palette;
using DesignTokens::TypeRole;

SyncSection::SyncSection(SettingsStore settings, QWidget* parent) : SettingsCardPage(parent) {

    auto* fetch = addCard(new SettingsCard(QStringLiteral("Fetch")));
    // `settings` is copied here, not moved, because the second picker below needs it too. Both
    // pointers are set before the constructor ends, as interval() and depth() dereference them
    // without a test.
    interval_ = new StoredStepPicker(QStringLiteral("Fetch automatically"), settings,
                                     SettingsKey::mailSyncInterval, SyncIntervalOptions::choices);
    fetch->addContent(new SettingsRow(
        QStringLiteral("Fetch automatically"),
        QStringLiteral("Takes effect within a minute. tolmo also fetches at start."), interval_));

    auto* storage = addCard(new SettingsCard(QStringLiteral("Local storage")));
    depth_ = new StoredStepPicker(QStringLiteral("Cache depth"), settings, SettingsKey::mailCacheMonths,
                                  CacheDepthOptions::choices);
    storage->addContent(new SettingsRow(
        QStringLiteral("Cache depth"),
        QStringLiteral("Takes effect at the next sync. Older mail stays in the list."), depth_));
    storage->addContent(new Hairline);
    auto* folders = new TokenLabel(QStringLiteral("Every folder the server lists that can be opened."),
                                   TypeRole::row, Palette::textSecondary);
    folders->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    storage->addContent(new SettingsRow(SettingsRow::label(QStringLiteral("Folders"), {}), folders));
}

} // namespace tolmo
