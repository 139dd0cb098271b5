#pragma once

#include "TolmoMail/Sidebar/SidebarRow.h"

#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <string>

namespace tolmo {

// A sidebar row with its count drawn at its right end (nothing for 0), the title cut before it, and on
// the row that offers a new folder a plus button between the two, whose hover help says where the folder
// goes or why none can be made. A press reaches `press` even when a reason is given: the handler decides.
class SidebarRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int countRole = Qt::UserRole + 1;
    // The most lines a row's title wraps to (1 when unset): the health line takes up to three.
    static constexpr int linesRole = Qt::UserRole + 5;

    struct NewFolderButton {
        // Where the row's new folder would go; none: the row shows no plus button.
        std::function<std::optional<SidebarRow::NewFolder>(const QModelIndex&)> place;
        std::function<std::optional<std::string>()> unavailableReason;
        std::function<void(const SidebarRow::NewFolder&)> press;
    };

    SidebarRowDelegate(NewFolderButton button, QObject* parent);

    // Where the plus button of the row drawn in `row` is; empty for a row without one.
    QRect newFolderButton(const QRect& row, const QModelIndex& index, const QWidget& view) const;
    // The plus button's hover help; none for a row without one.
    std::optional<QString> newFolderHelp(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    int countWidth(const QModelIndex& index) const;
    int titleWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    NewFolderButton button_;
};

} // namespace tolmo
