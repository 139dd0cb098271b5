/*
 * Builds a tree from the mail source and keeps its selection and open rows in step with the source
 * and the stored expansion. rebuild() empties the model and the scope list, refills both, then
 * calls applyExpansion() and selectScope() to put back what the fresh rows have lost. User actions
 * travel the other way, through selectionChanged() and expansionChanged(). Both directions share
 * syncing_, raised while one side writes so that the resulting signal is not taken for a user's
 * action. A row finds its scope by position in scopes_, so the model and that vector must be
 * refilled together.
 */
#include "TolmoMail/Views/MailSidebarView.h"

#include "TolmoCommon/Kit/SidebarRowID.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/EmptyStateView.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoMail/Commands/MailCommands.h"
#include "TolmoMail/Views/AccountChipView.h"
#include "TolmoMail/Views/SidebarRowDelegate.h"

#include <QEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>

namespace tolmo {
namespace {

constexpr std::string_view noAccountsTitle = "No Accounts";
constexpr std::string_view noAccountsDescription = "Add a Gmail account to read its mail here.";
constexpr std::string_view addAccountTitle = "Add Account…";
constexpr int healthLines = 3;

// Calls `visit` on every index of the model, parents before their children.
void forEachIndex(const QAbstractItemModel& model, const QModelIndex& parent,
                  const std::function<void(const QModelIndex&)>& visit) {
    // The index is used again after `visit` returns, so `visit` must not add or remove rows. The
    // recursion ends at a row whose rowCount is 0.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        visit(index);
        forEachIndex(model, index, visit);
    }
}

SidebarItem::Kind kindOf(const QModelIndex& index) {
    return SidebarItem::Kind(index.data(MailSidebarView::kindRole).toInt());
}

} // namespace

MailSidebarView::MailSidebarView(MailSidebarSource& source, AccountChipSource& chipSource,
                                 SidebarExpansion& expansion, const MailSidebarHandlers& handlers,
                                 QWidget* parent)
    : QStackedWidget(parent), source_(source), expansion_(expansion) {
    noAccounts_ = new EmptyStateView("tray", PlainText::of(noAccountsTitle), this);
    noAccounts_->setDescription(PlainText::of(noAccountsDescription));
    // The handlers are captured by reference and looked at on each click, so an action set after
    // construction is still found. With none set, the button does nothing.
    connect(noAccounts_->addButton(PlainText::of(addAccountTitle)), &QPushButton::clicked, this, [&handlers] {
        if (handlers.addAccount)
            handlers.addAccount();
    });

    auto* list = new QWidget(this);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    chip_ = new AccountChipView(chipSource, handlers, list);
    auto* chipInset = new QVBoxLayout;
    chipInset->setContentsMargins(12, 6, 12, 6);
    chipInset->addWidget(chip_);
    layout->addLayout(chipInset);
    tree_ = new QTreeView(list);
    model_ = new QStandardItemModel(this);
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setWordWrap(true); // the health line takes up to three lines
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Three callbacks link the delegate to the sidebar: which place a row offers, why a new folder
    // cannot be made now, and what to do when one is asked for. A place without a folder hands
    // nullopt to the handler.
    tree_->setItemDelegate(new SidebarRowDelegate(
        {[this](const QModelIndex& index) { return newFolderAt(index); },
         [&handlers]() -> std::optional<std::string> {
             return handlers.newFolderUnavailableReason ? handlers.newFolderUnavailableReason()
                                                        : std::nullopt;
         },
         [this, &handlers](const SidebarRow::NewFolder& place) {
             if (!handlers.newFolder)
                 return;
             handlers.newFolder(place.folder()
                                    ? MailCommands::folderValue(*place.folder(), source_.accounts())
                                    : std::nullopt);
         }},
        tree_));
    // Linux has no sidebar row size of its own to follow; small icons sit level with the 13-pixel titles.
    tree_->setIconSize(ViewIcons::size(IconSize::sidebar(SidebarRowSize::small)));
    tree_->viewport()->setAutoFillBackground(false);
    layout->addWidget(tree_, 1);
    // The empty state must be page 0 and the list page 1: rebuild() and showsAccounts() use these
    // numbers.
    addWidget(noAccounts_);
    addWidget(list);

    // setModel() gives the tree its selection model, so this connection has to come after it.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MailSidebarView::selectionChanged);
    connect(tree_, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { expansionChanged(index, true); });
    connect(tree_, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { expansionChanged(index, false); });
    // Stale expansion goes first, since rebuild() reads the expansion when it opens the fresh
    // rows.
    connect(new ChangeBridge(source_.libraryChanges(), this), &ChangeBridge::changed, this, [this] {
        dropStale();
        rebuild();
    });
    connect(new ChangeBridge(source_.accountScopeChanges(), this), &ChangeBridge::changed, this,
            &MailSidebarView::rebuild);
    connect(new ChangeBridge(source_.scopeChanges(), this), &ChangeBridge::changed, this,
            &MailSidebarView::selectScope);
    connect(new ChangeBridge(expansion_.openAccountsChanged, this), &ChangeBridge::changed, this,
            &MailSidebarView::applyExpansion);
    connect(new ChangeBridge(expansion_.openFoldersChanged, this), &ChangeBridge::changed, this,
            &MailSidebarView::applyExpansion);

    dropStale();
    rebuild();
}

// The items store finished colours, not palette roles, so a new palette means building them again.
// The queued call runs once control is back in the event loop.
void MailSidebarView::changeEvent(QEvent* event) {
    QStackedWidget::changeEvent(event);
    // After the change has reached the tree too, whose palette the rows are coloured from.
    if (event->type() == QEvent::PaletteChange)
        QMetaObject::invokeMethod(this, &MailSidebarView::rebuild, Qt::QueuedConnection);
}

bool MailSidebarView::showsAccounts() const {
    return currentIndex() == 1;
}

// An account without an id is left out, so accounts with the ids 4, none and 7 are passed on as 4
// and 7.
void MailSidebarView::dropStale() {
    std::vector<std::int64_t> ids;
    for (const auto& account : source_.accounts())
        if (account.id)
            ids.push_back(*account.id);
    expansion_.dropStale(source_.accountsRead(), ids, source_.folders());
}

// The returned item has no owner until appendRow() takes it. A row with a scope gets the next free
// position in scopes_: the first stores 0, the second 1, while a row without one keeps -1.
// folders_ grows in the same branch, even for a row without a folder, so one number reads both
// vectors.
QStandardItem* MailSidebarView::item(const SidebarItem& from) {
    auto* item = new QStandardItem(PlainText::of(from.title));
    item->setData(int(from.kind), kindRole);
    item->setData(qlonglong(from.id), idRole);
    item->setData(from.count, SidebarRowDelegate::countRole);
    item->setData(-1, scopeRole);
    if (from.icon)
        item->setIcon(ViewIcons::icon(*from.icon));
    // setFlags() replaces Qt's defaults: a row without a scope stays enabled, so it can be opened
    // and shut, but it cannot be selected.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (from.scope) {
        item->setData(int(scopes_.size()), scopeRole);
        scopes_.push_back(*from.scope);
        folders_.push_back(from.folder);
        flags |= Qt::ItemIsSelectable;
    }
    item->setFlags(flags);
    if (from.kind == SidebarItem::Kind::section) {
        QFont font = ViewTokens::font(DesignTokens::TypeRole::sectionLabel);
        item->setFont(font);
        item->setForeground(ViewTokens::colour(DesignTokens::Palette::textSecondary, *tree_));
    } else if (from.kind == SidebarItem::Kind::health) {
        item->setData(healthLines, SidebarRowDelegate::linesRole);
        item->setFont(ViewTokens::font(DesignTokens::TypeRole::caption));
        item->setForeground(ViewTokens::colour(DesignTokens::Palette::textSecondary, *tree_));
    }
    // `this->` is needed because the local variable hides the method. Children follow their
    // parent, so scopes_ runs in the tree's order from top to bottom.
    for (const auto& child : from.children)
        item->appendRow(this->item(child));
    return item;
}

void MailSidebarView::rebuild() {
    setCurrentIndex(source_.accounts().empty() ? 0 : 1);
    syncing_ = true;
    model_->clear();
    scopes_.clear();
    folders_.clear();
    const SidebarTree::Input input{
        source_.accounts(), [this](std::int64_t id) { return source_.sidebarFolders(id); },
        [this](std::int64_t id) { return source_.health(id); }, source_.accountScope()};
    for (const auto& section : SidebarTree::items(input))
        model_->appendRow(item(section));
    // selectScope() returns at once while the flag is up, so it has to be down by then.
    // applyExpansion() raises and lowers it by itself.
    syncing_ = false;
    applyExpansion();
    selectScope();
}

// setExpanded() makes the tree emit expanded or collapsed. Without the flag, expansionChanged()
// would write the value straight back to where it came from.
void MailSidebarView::applyExpansion() {
    syncing_ = true;
    forEachIndex(*model_, {}, [this](const QModelIndex& index) {
        const auto id = index.data(idRole).toLongLong();
        switch (kindOf(index)) {
        // A section's state is not stored: one the user shuts stays shut until the next rebuild or
        // change of expansion opens it again.
        case SidebarItem::Kind::section:
            tree_->setExpanded(index, true);
            break;
        // Account and folder ids sit in the same role, so the kind decides which of the two the
        // number is looked up as.
        case SidebarItem::Kind::account:
            tree_->setExpanded(index, expansion_.isAccountOpen(id));
            break;
        case SidebarItem::Kind::folder:
            tree_->setExpanded(index, expansion_.isFolderOpen(id));
            break;
        default:
            break;
        }
    });
    syncing_ = false;
}

std::optional<SidebarRowID> MailSidebarView::rowID(const QModelIndex& index) const {
    if (kindOf(index) == SidebarItem::Kind::account)
        return SidebarRowID(std::int64_t(index.data(idRole).toLongLong()));
    // The range check turns -1, and a position past the end of the vector, into no identity.
    const int at = index.data(scopeRole).toInt();
    if (at < 0 || std::size_t(at) >= scopes_.size())
        return std::nullopt;
    return SidebarRowID(scopes_[std::size_t(at)]);
}

std::optional<SidebarRow::NewFolder> MailSidebarView::newFolderAt(const QModelIndex& index) const {
    const int at = index.data(scopeRole).toInt();
    if (at < 0 || std::size_t(at) >= scopes_.size())
        return std::nullopt;
    return SidebarRow::newFolder(scopes_[std::size_t(at)], folders_[std::size_t(at)], source_.scope());
}

void MailSidebarView::selectScope() {
    if (syncing_)
        return;
    // The walk cannot stop early, so the validity test below keeps the first match and passes over
    // later ones. With no scope, or no row for it, the selection is cleared.
    QModelIndex wanted;
    if (const auto& scope = source_.scope())
        forEachIndex(*model_, {}, [&](const QModelIndex& index) {
            const int at = index.data(scopeRole).toInt();
            if (!wanted.isValid() && at >= 0 && scopes_[std::size_t(at)] == *scope)
                wanted = index;
        });
    syncing_ = true;
    if (wanted.isValid())
        tree_->selectionModel()->setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect);
    else
        tree_->selectionModel()->clearSelection();
    syncing_ = false;
}

void MailSidebarView::selectionChanged() {
    if (syncing_)
        return;
    const auto selected = tree_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return; // only a chosen row changes the list on show
    const int at = selected.first().data(scopeRole).toInt();
    // Choosing the row of the scope already on show ends here, so the source is not set to the
    // same value again.
    if (at < 0 || scopes_[std::size_t(at)] == source_.scope())
        return;
    // If setting the scope leads back to selectScope() during the call, the flag makes it return,
    // as the tree already shows the choice.
    syncing_ = true;
    source_.setScope(scopes_[std::size_t(at)]);
    syncing_ = false;
}

void MailSidebarView::expansionChanged(const QModelIndex& index, bool open) {
    if (syncing_)
        return;
    const auto id = index.data(idRole).toLongLong();
    syncing_ = true;
    if (kindOf(index) == SidebarItem::Kind::account)
        expansion_.setAccountOpen(open, id);
    else if (kindOf(index) == SidebarItem::Kind::folder)
        expansion_.setFolderOpen(open, id);
    syncing_ = false;
}

} // namespace tolmo
