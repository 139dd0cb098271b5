#pragma once

#include <QStyledItemDelegate>

namespace tolmo {

class CalendarFormats;

// One task of the list: the completion control (a filled check in the accent colour when done, an empty
// circle otherwise), the title (struck through and dimmed when done, "(No title)" when empty), the notes
// in at most two lines, and the due date at the row's end. Pressing the control asks for a toggle.
class TaskRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int titleRole = Qt::UserRole + 1;
    static constexpr int notesRole = Qt::UserRole + 2;
    static constexpr int completedRole = Qt::UserRole + 3;
    static constexpr int dueRole = Qt::UserRole + 4; // a double, seconds since 1970; absent without a date

    TaskRowDelegate(const CalendarFormats& formats, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a row's completion control stands.
    static QRect controlRect(const QRect& row);
    static QString title(const QModelIndex& index);
    // The due date as the row shows it, or empty.
    QString dueText(const QModelIndex& index) const;

signals:
    void toggleRequested(int row);

private:
    const CalendarFormats& formats_;
};

} // namespace tolmo
