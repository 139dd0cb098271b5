/*
 * Presents the source's messages as list rows and turns each new list into row removals,
 * insertions and updates, so a view need not start afresh. entries_ maps a row to a position in
 * the source, and prints_ runs beside it with what the next comparison needs. Rows read through to
 * the source, so a reference from entry() must not be kept across a change of the list.
 */
#include "TolmoMail/Views/MessageListModel.h"

#include "TolmoMail/MessageList/MessageRowText.h"

namespace tolmo {

MessageListModel::MessageListModel(MessageListSource& source, QObject* parent)
    : QAbstractListModel(parent), source_(source) {
    const auto& messages = source_.messages();
    for (std::size_t index = 0; index < messages.size(); ++index)
        if (messages[index].id()) {
            entries_.push_back(index);
            prints_.push_back(RowPrint::of(messages[index]));
        }
    subscription_ = source_.messageChanges().subscribe([this] { messagesChanged(); });
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const auto& message = entry(index.row());
    std::string text = MessageRowText::sender(message) + ", " + MessageRowText::subject(message);
    // The paperclip is drawn, so a screen reader hears it here.
    if (role == Qt::AccessibleTextRole && message.message.hasAttachments.value_or(false))
        text += ", Has attachments";
    return QString::fromStdString(text);
}

const MessageEntry& MessageListModel::entry(int row) const {
    // There is no range check here: the row must be at least 0 and below rowCount().
    return source_.messages()[entries_[std::size_t(row)]];
}

std::optional<int> MessageListModel::row(std::int64_t id) const {
    for (std::size_t row = 0; row < prints_.size(); ++row)
        if (prints_[row].id == id)
            return int(row);
    return std::nullopt;
}

void MessageListModel::messagesChanged() {
    std::vector<std::size_t> entries;
    std::vector<RowPrint> prints;
    const auto& messages = source_.messages();
    for (std::size_t index = 0; index < messages.size(); ++index)
        if (messages[index].id()) {
            entries.push_back(index);
            prints.push_back(RowPrint::of(messages[index]));
        }
    const RowChange change = rowChange(prints_, prints);
    // The source already holds the new list, so at every step the rows read entries of the new list: the
    // removal first (leaving the head, the kept run and the tail), then the two insertions.
    const auto head = long(change.head);
    const auto keptFrom = head + long(change.leading);
    const auto keptEnd = keptFrom + long(change.kept);
    const auto tailFrom = keptEnd + long(change.inserted);
    const auto step = [&](long headEnd, long middleFrom, long middleEnd) {
        entries_.assign(entries.begin(), entries.begin() + headEnd);
        entries_.insert(entries_.end(), entries.begin() + middleFrom, entries.begin() + middleEnd);
        entries_.insert(entries_.end(), entries.begin() + tailFrom, entries.end());
        prints_.assign(prints.begin(), prints.begin() + headEnd);
        prints_.insert(prints_.end(), prints.begin() + middleFrom, prints.begin() + middleEnd);
        prints_.insert(prints_.end(), prints.begin() + tailFrom, prints.end());
    };
    if (change.removed > 0) {
        const auto from = head + long(change.kept);
        beginRemoveRows({}, int(from), int(from + long(change.removed)) - 1);
        step(head, keptFrom, keptEnd);
        endRemoveRows();
    }
    if (change.leading > 0) {
        beginInsertRows({}, int(head), int(keptFrom) - 1);
        // The leading rows and the kept run now both count as head, so the middle range is empty.
        step(keptEnd, keptEnd, keptEnd);
        endInsertRows();
    }
    if (change.inserted > 0)
        beginInsertRows({}, int(keptEnd), int(tailFrom) - 1);
    // Done even when no row was inserted: an entry without an id added at the front shifts the
    // source positions by one although the rows stay the same.
    entries_ = std::move(entries);
    prints_ = std::move(prints);
    if (change.inserted > 0)
        endInsertRows();
    // Sent last, when the row numbers are those of the new list and the rows read its entries.
    for (const std::size_t row : change.changed)
        emit dataChanged(index(int(row)), index(int(row)));
}

} // namespace tolmo
