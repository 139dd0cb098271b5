#pragma once

#include "TolmoMail/Sidebar/AccountChipSource.h"
#include "TolmoMail/Sidebar/MailSidebarHandlers.h"

#include <QToolButton>

class QActionGroup;
class QHBoxLayout;
class QLabel;

namespace tolmo {

// The control at the top of the mail sidebar: the chosen accounts' avatar, title and detail, opening at
// a press a menu of the account scopes (one checked) and the settings, accounts and shortcuts items. The
// face follows the accounts and the scope; the menu is built afresh each time it opens.
class AccountChipView : public QToolButton {
    Q_OBJECT

public:
    // Both outlive the chip.
    AccountChipView(AccountChipSource& source, const MailSidebarHandlers& handlers,
                    QWidget* parent = nullptr);

    QString title() const;
    QString detail() const;
    // The avatar shows the chosen account's initials rather than the application's mark.
    bool showsAccountAvatar() const { return showsAccount_; }
    // Fills the menu as opening it does.
    QMenu& preparedMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCaption();
    void fillMenu();

    AccountChipSource& source_;
    const MailSidebarHandlers& handlers_;
    QHBoxLayout* face_;
    QWidget* avatar_ = nullptr;
    QLabel* title_;
    QLabel* detail_;
    QMenu* menu_;
    bool showsAccount_ = false;
};

} // namespace tolmo
