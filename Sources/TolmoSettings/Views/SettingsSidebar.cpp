/*
 * Lists the settings sections under a heading and keeps the current row on the model's section. A
 * click or a move of the current row is turned into a section by sectionOf() and passed to the
 * model; the model's change comes back to select(), which moves the row. The circle ends because
 * select() leaves a row that is already current alone, and the current-row handler does not show a
 * section the model already has.
 */
#include "TolmoSettings/Views/SettingsSidebar.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoShared/AppIdentity.h"

#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace tolmo {
namespace {

constexpr int sectionRole = Qt::UserRole + 1; // the section's index in listed, -1 for the heading

// Reads an item's stored index. An item without one, the heading's -1 and an index past the end
// give none: with six listed sections, 5 is the last that counts.
std::optional<SettingsSection> sectionOf(const QModelIndex& index) {
    bool read = false;
    const int at = index.data(sectionRole).toInt(&read);
    if (!read || at < 0 || std::size_t(at) >= SettingsSections::listed.size())
        return std::nullopt;
    return SettingsSections::listed[std::size_t(at)];
}

} // namespace

SettingsSidebar::SettingsSidebar(SettingsModel& model, AppVersion version, QWidget* parent,
                                 SidebarRowSize rowSize)
    : QWidget(parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 0);
    layout->setSpacing(0);

    list_ = new QListWidget;
    list_->setFrameShape(QFrame::NoFrame);
    list_->setIconSize(ViewIcons::size(IconSize::sidebar(rowSize)));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->viewport()->setAutoFillBackground(false);
    auto* heading = new QListWidgetItem(QStringLiteral("Settings"));
    // Not selectable, but an enabled item can still become the current one; the handler of
    // currentItemChanged below moves the row back.
    heading->setFlags(Qt::ItemIsEnabled);
    heading->setFont(ViewTokens::font(DesignTokens::TypeRole::sectionLabel));
    heading->setData(sectionRole, -1);
    list_->addItem(heading);
    for (std::size_t at = 0; at < model_.sidebarRows().size(); ++at) {
        const auto section = model_.sidebarRows()[at];
        auto* row = new QListWidgetItem(ViewIcons::icon(info(section).icon), PlainText::of(title(section)));
        // The position in sidebarRows() is stored here and looked up in SettingsSections::listed,
        // so the two must keep the same order.
        row->setData(sectionRole, int(at));
        list_->addItem(row);
    }
    layout->addWidget(list_, 1);
    // Needs the heading in the list already, since it is found as item 0.
    colourHeading();

    // Pinned below the list, which scrolls above it.
    const QString text = PlainText::of(std::string(AppIdentity::displayName) + " " + version.display());
    footer_ = new TokenText(text, DesignTokens::TypeRole::caption, DesignTokens::Palette::textSecondary);
    PlainText::setToolTip(*footer_, text);
    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(8, 10, 8, 10); // 16 from the sidebar's edges, with the layout's own 8
    foot->addWidget(footer_);
    layout->addLayout(foot);

    // `itemClicked` hears a click on the selected row too, which still shows its section.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (auto section = sectionOf(list_->indexFromItem(item)))
            model_.show(*section);
        // Puts the row back on the model's section, also after a click on the heading.
        select();
    });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        auto section = sectionOf(list_->indexFromItem(item));
        // When select() moves the row to follow the model, this signal fires too; the sections are
        // equal by then, so the model is not called again.
        if (section && *section != model_.section())
            model_.show(*section);
        else if (!section)
            select(); // the heading is never selected: the row stays on the model's section
    });
    connect(new ChangeBridge(model_.changed, this), &ChangeBridge::changed, this, &SettingsSidebar::select);
    select();
}

void SettingsSidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourHeading();
}

// An item's colour is fixed when set: it is set again in each new palette.
void SettingsSidebar::colourHeading() {
    list_->item(0)->setForeground(ViewTokens::colour(DesignTokens::Palette::textSecondary, *this));
}

std::optional<SidebarRowID> SettingsSidebar::identity(const QModelIndex& index) {
    if (auto section = sectionOf(index))
        return SidebarRowID(std::string(id(*section)));
    return std::nullopt;
}

void SettingsSidebar::select() {
    // An empty optional equals no section, so the heading is passed over. If no row has the
    // model's section, the current row stays as it is.
    for (int row = 0; row < list_->count(); ++row)
        if (sectionOf(list_->model()->index(row, 0)) == model_.section()) {
            if (list_->currentRow() != row)
                list_->setCurrentRow(row);
            return;
        }
}

} // namespace tolmo
