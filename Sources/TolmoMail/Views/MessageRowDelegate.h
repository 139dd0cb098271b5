#pragma once

#include "TolmoMail/MessageList/ListDate.h"
#include "TolmoStore/MessageEntry.h"

#include <QStyledItemDelegate>

namespace tolmo {

// Draws a message list row: the unread dot, the sender (semibold while unread), the paperclip and the
// flag, the list date, the subject and the preview, each on one line and drawn as the characters it
// holds. The dates are computed against `now`, which the list moves on each minute.
class MessageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit MessageRowDelegate(QObject* parent = nullptr);

    // Seconds since 1970.
    void setNow(double now) { now_ = now; }
    double now() const { return now_; }
    QString dateText(const MessageEntry& entry) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ListDate dates_;
    double now_ = 0;
};

} // namespace tolmo
