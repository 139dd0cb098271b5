/*
 * Shows the bindings in cards and replaces the whole set on a change instead of updating rows.
 * Changes from the model and its registry both queue rebuild() through a timer; rebuild() deletes
 * the old cards and fills rows_ and cardTitles_ again. Pointers from rows() and row() are
 * therefore good only until the next rebuild. Hiding or destroying the page ends a wait for a key.
 */
#include "TolmoSettings/Views/ShortcutsSection.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SettingsCard.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoPlatform/MainQueue.h"
#include "TolmoSettings/ShortcutsSectionModel.h"
#include "TolmoSettings/Views/SettingsCardPage.h"
#include "TolmoSettings/Views/ShortcutSettingsRow.h"
#include "TolmoSettings/Views/TokenLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace tolmo {
using DesignTokens::Palette;
using DesignTokens::TypeRole;

ShortcutsSection::ShortcutsSection(ShortcutsSectionModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* help = new QVBoxLayout;
    help->setSpacing(2);
    help->addWidget(new TokenLabel(
        QStringLiteral(
            "Press + beside a command to give it another key, then press the key. Esc stops waiting."),
        TypeRole::caption, Palette::textSecondary));
    help->addWidget(new TokenLabel(QStringLiteral("Command aliases and macros arrive in a later version."),
                                   TypeRole::caption, Palette::textSecondary));
    header->addLayout(help, 1);
    resetAll_ = new QPushButton(QStringLiteral("Reset All…"));
    connect(resetAll_, &QPushButton::clicked, this, [this] {
        // The coroutine is started on the main queue and not held here, so deleting the page does
        // not cancel it.
        boost::asio::co_spawn(MainQueue::shared()->executor(), model_.resetAll(), boost::asio::detached);
    });
    header->addWidget(resetAll_, 0, Qt::AlignTop);
    layout->addLayout(header);

    // The page is rebuilt after the event that changed the model, never inside it: a row's own button
    // may be what changed it.
    auto later = [this] {
        // The flag stays set until rebuild() clears it, so three changes in one event start one
        // timer. With the page as its context, the timer's call is dropped if the page goes first.
        if (!rebuildQueued_)
            QTimer::singleShot(0, this, &ShortcutsSection::rebuild);
        rebuildQueued_ = true;
    };
    connect(new ChangeBridge(model_.changed, this), &ChangeBridge::changed, this, later);
    connect(new ChangeBridge(model_.registry().changes(), this), &ChangeBridge::changed, this, later);
    rebuild();
}

ShortcutsSection::~ShortcutsSection() {
    // When the base class destructor runs, this class's hideEvent() is no longer reached, so the
    // wait is ended here as well.
    model_.stopWaiting();
}

const ShortcutSettingsRow* ShortcutsSection::row(const std::string& id) const {
    for (const auto* row : rows_)
        if (row->row().id() == id)
            return row;
    return nullptr;
}

void ShortcutsSection::rebuild() {
    // Cleared first, so a change that arrives during the rebuild queues another one.
    rebuildQueued_ = false;
    resetAll_->setEnabled(model_.hasChanges());
    // Deletes the rows along with their page, which leaves the pointers in rows_ dangling until
    // the clear below. On the first call cards_ is null and nothing is deleted.
    delete cards_;
    rows_.clear();
    cardTitles_.clear();
    auto* page = new SettingsCardPage;
    for (const auto& group : model_.groups()) {
        auto* card = page->addCard(new SettingsCard(PlainText::of(group.title)));
        cardTitles_.push_back(group.title);
        for (const auto& row : group.rows) {
            // Lines go between rows, not before the first: three rows get two.
            if (!card->content()->isEmpty())
                card->addContent(new Hairline);
            auto* shown = new ShortcutSettingsRow(row, model_);
            card->addContent(shown);
            rows_.push_back(shown);
        }
    }
    cards_ = page;
    static_cast<QVBoxLayout*>(layout())->addWidget(page);
}

void ShortcutsSection::hideEvent(QHideEvent* event) {
    model_.stopWaiting();
    QWidget::hideEvent(event);
}

} // namespace tolmo
