/*
 * Gives the page its flow layout at construction, so addCard() can rely on layout() and return the
 * card for filling.
 */
#include "TolmoSettings/Views/SettingsCardPage.h"

#include "TolmoCommon/Views/CardFlowLayout.h"
#include "TolmoCommon/Views/SettingsCard.h"

namespace tolmo {

SettingsCardPage::SettingsCardPage(QWidget* parent) : QWidget(parent) {
    new CardFlowLayout(this);
}

SettingsCard* SettingsCardPage::addCard(SettingsCard* card) {
    layout()->addWidget(card);
    return card;
}

} // namespace tolmo
