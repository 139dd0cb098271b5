#pragma once

#include "TolmoMail/Sidebar/AccountChipSource.h"
#include "TolmoMail/Sidebar/MailSidebarHandlers.h"
#include "TolmoMail/Sidebar/MailSidebarSource.h"
#include "TolmoMail/Sidebar/SidebarExpansion.h"
#include "TolmoMail/Sidebar/SidebarRow.h"
#include "TolmoMail/Sidebar/SidebarTree.h"

#include <QStackedWidget>
#include <vector>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace tolmo {

class AccountChipView;
class SidebarRowID;
class EmptyStateView;

// The mail surface's sidebar: "No Accounts" with "Add Account…" while there is no account, else the
// account chip over the tree of sections, accounts and folders. Choosing a unified or folder row sets the
// viewer's list scope, and the viewer's scope selects its row; account groups and folders open and shut
// through the stored expansion. The tree is built again from the library's values at each change.
class MailSidebarView : public QStackedWidget {
    Q_OBJECT

public:
    static constexpr int kindRole = Qt::UserRole + 2;
    static constexpr int scopeRole = Qt::UserRole + 3; // the row's index in scopes(), -1 for none
    static constexpr int idRole = Qt::UserRole + 4;

    // All outlive the sidebar.
    MailSidebarView(MailSidebarSource& source, AccountChipSource& chipSource, SidebarExpansion& expansion,
                    const MailSidebarHandlers& handlers, QWidget* parent = nullptr);

    bool showsAccounts() const;
    const EmptyStateView& noAccounts() const { return *noAccounts_; }
    QTreeView& tree() const { return *tree_; }
    QStandardItemModel& model() const { return *model_; }
    const std::vector<MailListScope>& scopes() const { return scopes_; }
    // The identity the window's top-row memory knows the row by, the same in every rebuilt tree: a unified
    // or folder row's list scope, an account label's account id; none for sections and health lines.
    std::optional<SidebarRowID> rowID(const QModelIndex& index) const;
    // Where the row's plus button puts a new folder; none for a row without the button.
    std::optional<SidebarRow::NewFolder> newFolderAt(const QModelIndex& index) const;

protected:
    // A new palette (light to dark, say) colours the section and health rows afresh.
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QStandardItem* item(const SidebarItem& from);
    void applyExpansion();
    void selectScope();
    void selectionChanged();
    void expansionChanged(const QModelIndex& index, bool open);
    void dropStale();

    MailSidebarSource& source_;
    SidebarExpansion& expansion_;
    EmptyStateView* noAccounts_;
    AccountChipView* chip_;
    QTreeView* tree_;
    QStandardItemModel* model_;
    std::vector<MailListScope> scopes_;
    std::vector<std::optional<FolderRecord>> folders_; // beside scopes_: the row's folder, for folder rows
    bool syncing_ = false; // the tree is being rebuilt or set from the models: nothing goes back to them
};

} // namespace tolmo
