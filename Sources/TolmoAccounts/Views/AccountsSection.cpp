/*
 * Lists the stored accounts in a card and opens the add-account sheet from the card's button. The
 * list is rebuilt whole from the accounts_ callback at construction, on each change signal and on
 * each showing, so no copy of the records is kept. The sheet looks after its own deletion, and
 * sheet_ is a QPointer that turns null when it goes.
 */
#include "TolmoAccounts/Views/AccountsSection.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoSettings/Views/SettingsCardPage.h"
#include "TolmoSettings/Views/TokenLabel.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {

using DesignTokens::Palette;
using DesignTokens::TypeRole;

AccountsSection::AccountsSection(Accounts accounts, MakeAddAccount makeAddAccount,
                                 ChangeSignal* accountsChanged, AddAccountView::ChooseFile chooseFile,
                                 QWidget* parent)
    : SettingsCardPage(parent), accounts_(std::move(accounts)), makeAddAccount_(std::move(makeAddAccount)),
      chooseFile_(std::move(chooseFile)) {
    add_ = new QPushButton(QStringLiteral("Add Account…"));
    connect(add_, &QPushButton::clicked, this, &AccountsSection::openSheet);
    card_ = addCard(new SettingsCard(QStringLiteral("Accounts"), add_));
    if (accountsChanged)
        connect(new ChangeBridge(*accountsChanged, this), &ChangeBridge::changed, this,
                &AccountsSection::reload);
    reload();
}

QStringList AccountsSection::addresses() const {
    QStringList shown;
    for (const auto* address : addresses_)
        shown << address->text();
    return shown;
}

void AccountsSection::reload() {
    // Deleting the list deletes its labels too, so addresses_ must be emptied with it or it would
    // hold dangling pointers.
    delete list_;
    addresses_.clear();
    list_ = new QWidget;
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    const auto accounts = accounts_();
    if (accounts.empty())
        rows->addWidget(
            new TokenLabel(QStringLiteral("No account yet."), TypeRole::row, Palette::textSecondary));
    for (std::size_t at = 0; at < accounts.size(); ++at) {
        // Lines go between rows only: three accounts get two.
        if (at > 0)
            rows->addWidget(new Hairline);
        // One line, cut with an ellipsis when too long; the whole address in its tool tip.
        const QString address = PlainText::of(accounts[at].address);
        auto* line = new TokenText(address, TypeRole::row, Palette::textPrimary);
        PlainText::setToolTip(*line, address);
        rows->addWidget(line);
        addresses_.push_back(line);
    }
    card_->addContent(list_);
}

void AccountsSection::showEvent(QShowEvent* event) {
    reload();
    QWidget::showEvent(event);
}

void AccountsSection::openSheet() {
    // An earlier sheet still present is replaced, so at most one is tracked. No close callback is
    // passed below, because the finished signal already leads to the deletion.
    if (sheet_)
        sheet_->deleteLater();
    // A new flow each time: nothing of an earlier sheet survives. The sheet goes after its close is done,
    // and its model with it, which ends a sign-in still under way.
    auto* sheet = new AddAccountView(makeAddAccount_(), {}, window(), chooseFile_);
    sheet_ = sheet;
    QObject::connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

} // namespace tolmo
