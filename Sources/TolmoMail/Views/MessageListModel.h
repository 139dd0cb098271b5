#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoMail/MessageList/MessageListSource.h"
#include "TolmoMail/MessageList/RowChange.h"

#include <QAbstractListModel>
#include <cstdint>
#include <optional>
#include <vector>

namespace tolmo {

// The viewer's messages as Qt rows, read from the viewer where they are rather than copied: the model
// keeps only each row's index and print, and a new list reaches the view as the rows that changed.
// An entry without a placement id gets no row.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT

public:
    MessageListModel(MessageListSource& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display role is the sender and the subject, for accessibility; the delegate reads entry().
    QVariant data(const QModelIndex& index, int role) const override;

    const MessageEntry& entry(int row) const;
    std::int64_t id(int row) const { return prints_[std::size_t(row)].id; }
    std::optional<int> row(std::int64_t id) const;

private:
    void messagesChanged();

    MessageListSource& source_;
    std::vector<std::size_t> entries_; // each row's index in the source's messages
    std::vector<RowPrint> prints_;
    ChangeSignal::Subscription subscription_;
};

} // namespace tolmo
