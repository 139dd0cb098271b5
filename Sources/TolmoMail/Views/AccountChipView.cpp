/*
 * Draws a button whose face is a row of child widgets and whose popup menu is refilled on demand.
 * Both read the source afresh: a change of accounts or scope runs showCaption(), and the menu's
 * aboutToShow runs fillMenu(). Choosing a scope only calls the source, and the face is refreshed
 * by the source's change signals rather than by the click. The remaining items go to the handlers,
 * which are held by reference and tested when they are needed.
 */
#include "TolmoMail/Views/AccountChipView.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/InitialsAvatarView.h"
#include "TolmoCommon/Views/MenuItems.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoMail/Sidebar/AccountChip.h"
#include "TolmoShared/AppIdentity.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace tolmo {
namespace {

// Shared by both kinds of avatar, so the text beside them does not shift when showCaption() swaps
// one for the other.
constexpr int avatarSize = 28;
constexpr int spacing = 8;
constexpr int chevronSize = 16;
constexpr double markRadius = 8;
constexpr int markLetterSize = 16;

// The application's mark on the accent colour, for all accounts.
class AppMark : public QWidget {
public:
    explicit AppMark(QWidget* parent) : QWidget(parent) { setFixedSize(avatarSize, avatarSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewTokens::colour(DesignTokens::Palette::accent, *this));
        painter.drawRoundedRect(QRectF(rect()), markRadius, markRadius);
        // Larger than the row's text: the letter is the tile's picture.
        QFont font = ViewTokens::font(DesignTokens::TypeRole::row);
        // Replaces the size that came with the row font; the family stays.
        font.setPixelSize(markLetterSize);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // substr counts bytes, so the name has to begin with an ASCII letter to give a whole
        // character here.
        painter.drawText(rect(), Qt::AlignCenter,
                         PlainText::of(AppIdentity::displayName.substr(0, 1)).toLower());
    }
};

} // namespace

AccountChipView::AccountChipView(AccountChipSource& source, const MailSidebarHandlers& handlers,
                                 QWidget* parent)
    : QToolButton(parent), source_(source), handlers_(handlers) {
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    menu_ = new QMenu(this);
    setMenu(menu_);
    // aboutToShow comes before the menu is on screen, so what fillMenu() puts in is what this
    // opening shows.
    connect(menu_, &QMenu::aboutToShow, this, &AccountChipView::fillMenu);

    // The layout sits on the button itself: the button gets no text or icon, and its child widgets
    // make up the face.
    face_ = new QHBoxLayout(this);
    face_->setContentsMargins(6, 4, 6, 4);
    face_->setSpacing(spacing);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    title_ = PlainText::label({}, this);
    QFont bold = ViewTokens::font(DesignTokens::TypeRole::row);
    bold.setBold(true);
    title_->setFont(bold);
    detail_ = PlainText::label({}, this);
    detail_->setFont(ViewTokens::font(DesignTokens::TypeRole::caption));
    detail_->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(title_);
    lines->addWidget(detail_);
    // The stretch of 1 gives the text lines the spare width, which keeps the chevron at the far
    // edge.
    face_->addLayout(lines, 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(ViewIcons::icon(Icon::chevron).pixmap(chevronSize, QIcon::Disabled));
    face_->addWidget(chevron);
    // The whole face answers: the parts let every click through to the button.
    for (auto* part : std::initializer_list<QWidget*>{title_, detail_, chevron})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Each bridge is a child of the chip and is deleted with it.
    connect(new ChangeBridge(source_.accountChanges(), this), &ChangeBridge::changed, this,
            &AccountChipView::showCaption);
    connect(new ChangeBridge(source_.scopeChanges(), this), &ChangeBridge::changed, this,
            &AccountChipView::showCaption);
    // The signals tell of later changes only, so the first caption and avatar are set here.
    showCaption();
}

QString AccountChipView::title() const {
    return title_->text();
}

QString AccountChipView::detail() const {
    return detail_->text();
}

QMenu& AccountChipView::preparedMenu() {
    fillMenu();
    return *menu_;
}

QSize AccountChipView::sizeHint() const {
    // The button's own hint would measure its text and icon, which are unset; the layout measures
    // the children.
    return face_->sizeHint();
}

void AccountChipView::paintEvent(QPaintEvent*) {
    // A plain button: the hover and press backgrounds only, no arrow and no text of its own.
    if (underMouse() || isDown()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewTokens::colour(DesignTokens::Palette::hover, *this));
        painter.drawRoundedRect(QRectF(rect()), DesignTokens::Metrics::radius, DesignTokens::Metrics::radius);
    }
}

void AccountChipView::showCaption() {
    const auto caption = AccountChip::caption(source_.accountScope(), source_.accounts());
    title_->setText(PlainText::of(caption.title));
    detail_->setText(PlainText::of(caption.detail));
    PlainText::setToolTip(*this, PlainText::of(caption.address.value_or(caption.title)));
    // Null at the first call, which delete accepts. Later, deleting the widget also takes it out
    // of the layout, and both branches below set the pointer again before it is used.
    delete avatar_;
    // The caption's address decides the avatar: with one the initials are drawn, without one the
    // application's mark.
    showsAccount_ = caption.address.has_value();
    if (showsAccount_)
        avatar_ = new InitialsAvatarView(avatarSize, std::nullopt, *caption.address, this);
    else
        avatar_ = new AppMark(this);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Index 0 puts the new avatar back before the text lines. Joining the layout also shows it
    // when the chip is already on screen, so no show() is needed.
    face_->insertWidget(0, avatar_);
    // sizeHint() comes from the face that has just changed, so the surrounding layout is told to
    // ask for it again.
    updateGeometry();
}

void AccountChipView::fillMenu() {
    // clear() removes the actions but not the action groups, which are separate children of the
    // menu. Without the loop below, one more group would stay behind at each opening.
    menu_->clear();
    for (auto* group : menu_->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete group;
    const auto& accounts = source_.accounts();
    const auto items = AccountChip::items(accounts);
    // The check sits on the viewer's scope when the menu lists it, else on all accounts.
    AccountScope checked = AccountScope::all();
    for (const auto& item : items)
        if (item.accountScope() == source_.accountScope())
            checked = *item.accountScope();

    // Exclusive, so checking one scope unchecks the others; owned by the menu, where the next
    // fillMenu() finds and deletes it.
    auto* scopes = new QActionGroup(menu_);
    scopes->setExclusive(true);
    for (const auto& item : items) {
        const auto title = PlainText::title(PlainText::of(AccountChip::title(item, accounts).value_or("")));
        switch (item.kind()) {
        case AccountChip::Item::Kind::scope: {
            auto* action = menu_->addAction(title);
            action->setCheckable(true);
            action->setChecked(*item.accountScope() == checked);
            scopes->addAction(action);
            // The scope is copied into the lambda because the items are local to this call. The
            // signal is triggered, not toggled: setChecked() above emits only toggled, so filling
            // the menu can never choose an account.
            connect(action, &QAction::triggered, this,
                    [this, scope = *item.accountScope()] { source_.chooseAccount(scope); });
            break;
        }
        case AccountChip::Item::Kind::divider:
            menu_->addSeparator();
            break;
        case AccountChip::Item::Kind::settings: {
            // The shortcut is asked for at each filling, so a changed one appears the next time
            // the menu opens.
            auto* action = MenuItems::add(
                *menu_, title, handlers_.settingsShortcut ? handlers_.settingsShortcut() : std::nullopt);
            connect(action, &QAction::triggered, this, [this] {
                if (handlers_.openSettings)
                    handlers_.openSettings();
            });
            break;
        }
        case AccountChip::Item::Kind::manageAccounts:
            connect(menu_->addAction(title), &QAction::triggered, this, [this] {
                if (handlers_.manageAccounts)
                    handlers_.manageAccounts();
            });
            break;
        case AccountChip::Item::Kind::keyboardShortcuts: {
            auto* action = menu_->addAction(title);
            // Settled when the menu is filled, not at the click; a missing canShowShortcuts
            // handler counts as no.
            action->setEnabled(handlers_.canShowShortcuts && handlers_.canShowShortcuts());
            connect(action, &QAction::triggered, this, [this] {
                if (handlers_.showShortcuts)
                    handlers_.showShortcuts();
            });
            break;
        }
        }
    }
}

} // namespace tolmo
