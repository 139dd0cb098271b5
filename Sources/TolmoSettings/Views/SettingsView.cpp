/*
 * Keeps the header and the page in step with the settings model. A change of the model goes
 * through showSection() and showHeader(), a change of its navigator through showHeader() alone.
 * showSection() puts what content() returns into a new holder widget in the scroll area. Most
 * pages are deleted with their holder, but the accounts page is made once and moves between a
 * holder and this view, so it must be taken out before its holder goes.
 */
#include "TolmoSettings/Views/SettingsView.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoSettings/Views/AboutSection.h"
#include "TolmoSettings/Views/AppearanceSection.h"
#include "TolmoSettings/Views/GeneralSection.h"
#include "TolmoSettings/Views/OutlineButton.h"
#include "TolmoSettings/Views/ShortcutsSection.h"
#include "TolmoSettings/Views/SyncSection.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolmo {
namespace {

using namespace DesignTokens::Metrics;
using DesignTokens::Palette;
using DesignTokens::TypeRole;

// QMargins takes left, top, right, bottom, and int() drops any fraction. Leading is used as left
// whatever the layout direction.
QMargins margins(const EdgeInsets& insets) {
    return {int(insets.leading), int(insets.top), int(insets.trailing), int(insets.bottom)};
}

} // namespace

SettingsView::SettingsView(SettingsModel& model, SettingsStore settings, AppVersion version,
                           const SupportFiles& supportFiles, Bound<ThemeChoice> theme,
                           Bound<bool> alwaysOverlay, ShortcutsSectionModel& shortcuts,
                           std::function<void()> stepBack, const std::function<QWidget*()>& accounts,
                           QWidget* parent)
    : QWidget(parent), model_(model), settings_(std::move(settings)), version_(std::move(version)),
      supportFiles_(supportFiles), theme_(std::move(theme)), alwaysOverlay_(std::move(alwaysOverlay)),
      shortcuts_(shortcuts), accounts_(accounts()), shown_(model.section()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(margins(settingsHeaderInsets));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(settingsHeaderLineSpacing));
    breadcrumb_ = new TokenText({}, TypeRole::caption, Palette::textTertiary);
    title_ = new TokenText({}, TypeRole::heading, Palette::textPrimary);
    texts->addWidget(breadcrumb_);
    texts->addWidget(title_);
    header->addLayout(texts, 1);
    back_ = new OutlineButton(Icon::chevronLeft, {});
    PlainText::setToolTip(*back_, QString::fromUtf8(backToolTip));
    // The callback is moved into the handler and called without a check, so it must not be empty.
    connect(back_, &QAbstractButton::clicked, this, [stepBack = std::move(stepBack)] { stepBack(); });
    header->addWidget(back_, 0, Qt::AlignVCenter);
    layout->addLayout(header);
    layout->addWidget(new Hairline);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width as far as its minimum size allows; there is no
    // horizontal bar to reach what sticks out.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);
    // The page may be null. Otherwise the view owns it from here on, hidden so that it does not
    // appear over the pane before its section is chosen.
    if (accounts_) {
        accounts_->setParent(this);
        accounts_->hide();
    }

    connect(new ChangeBridge(model_.changed, this), &ChangeBridge::changed, this, [this] {
        showSection();
        showHeader();
    });
    connect(new ChangeBridge(model_.navigator().changed, this), &ChangeBridge::changed, this,
            &SettingsView::showHeader);
    showSection();
    showHeader();
}

void SettingsView::showHeader() {
    breadcrumb_->setText(PlainText::of(model_.breadcrumb()));
    title_->setText(PlainText::of(model_.title()));
    back_->setText(PlainText::of(model_.backLabel()));
    // The button's size hint depends on its text, so the layout is told to measure it again.
    back_->updateGeometry();
}

// Makes a new page on each call, except for accounts, where the kept widget is returned and may be
// null. The caller has to put the page under a parent.
QWidget* SettingsView::content(SettingsSection section) {
    switch (section) {
    case SettingsSection::general:
        return new GeneralSection(settings_);
    case SettingsSection::accounts:
        return accounts_;
    case SettingsSection::sync:
        return new SyncSection(settings_);
    case SettingsSection::appearance:
        return new AppearanceSection(theme_, alwaysOverlay_);
    case SettingsSection::keyboard:
        return new ShortcutsSection(shortcuts_);
    case SettingsSection::about:
        return new AboutSection(version_, supportFiles_);
    }
    return nullptr;
}

void SettingsView::showSection() {
    // A change within the same section keeps the page and its state. In the constructor shown_
    // already equals the model's section, but page_ is still null, so the first page is built all
    // the same.
    if (page_ && shown_ == model_.section())
        return;
    shown_ = model_.section();
    // The accounts page lives as long as the pane: it leaves the old holder before that goes.
    if (auto* old = scroll_->takeWidget()) {
        if (accounts_ && accounts_->parent() == old) {
            accounts_->hide();
            accounts_->setParent(this);
        }
        // The layout made the holder the old page's parent, so this deletes that page too. page_
        // must not be used from here until it is set again below.
        delete old;
    }
    auto* holder = new QWidget;
    auto* inset = new QVBoxLayout(holder);
    inset->setContentsMargins(margins(settingsContentInsets));
    page_ = content(shown_);
    if (page_) {
        inset->addWidget(page_);
        // The accounts page was hidden explicitly, and such a widget stays hidden when its parent
        // is shown.
        page_->show();
    }
    // Takes the spare height, so a short page stays at the top.
    inset->addStretch(1);
    scroll_->setWidget(holder);
}

} // namespace tolmo
