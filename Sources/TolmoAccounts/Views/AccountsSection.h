#pragma once

#include "TolmoAccounts/Views/AddAccountView.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoSettings/Views/SettingsCardPage.h"
#include "TolmoStore/AccountRecord.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace tolmo {

class SettingsCard;
class TokenText;

// The Accounts page of the settings surface: the stored accounts' addresses in one card, whose
// "Add Account…" opens the add-account sheet over a new flow each time.
class AccountsSection : public SettingsCardPage {
public:
    using Accounts = std::function<std::vector<AccountRecord>()>;
    using MakeAddAccount = std::function<std::shared_ptr<AddAccountModel>()>;

    // `accounts` is asked again whenever `accountsChanged` (may be null) tells, and each time the page is
    // shown, so an account just added shows while its sheet still offers "Done".
    AccountsSection(Accounts accounts, MakeAddAccount makeAddAccount, ChangeSignal* accountsChanged = nullptr,
                    AddAccountView::ChooseFile chooseFile = {}, QWidget* parent = nullptr);

    QPushButton& addButton() const { return *add_; }
    // The sheet on show, if any.
    AddAccountView* sheet() const { return sheet_; }
    // The addresses listed, in order; empty while "No account yet." is shown.
    QStringList addresses() const;

    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openSheet();

    Accounts accounts_;
    MakeAddAccount makeAddAccount_;
    AddAccountView::ChooseFile chooseFile_;
    SettingsCard* card_;
    QPushButton* add_;
    QWidget* list_ = nullptr;
    std::vector<TokenText*> addresses_;
    QPointer<AddAccountView> sheet_;
};

} // namespace tolmo
