/*
 * Builds a page with a single "Mail" card holding one row, whose check box is constructed with the
 * settings store and the key for confirming deletion; the row's detail is empty, so its label
 * column has the title alone.
 */
#include "TolmoSettings/Views/GeneralSection.h"

#include "TolmoCommon/SettingsKey.h"
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoSettings/Views/SettingsCardPage.h"
#include "TolmoSettings/Views/SettingsRow.h"
#include "TolmoSettings/Views/StoredControls.h"

namespace tolmo {

GeneralSection::GeneralSection(SettingsStore settings, QWidget* parent) : SettingsCardPage(parent) {
    auto* mail = addCard(new SettingsCard(QStringLiteral("Mail")));
    asksBeforeDeleting_ = new StoredCheckBox(QStringLiteral("Ask before deleting"), std::move(settings),
                                             SettingsKey::mailConfirmDelete);
    mail->addContent(new SettingsRow(QStringLiteral("Ask before deleting"), {}, asksBeforeDeleting_));
}

} // namespace tolmo
