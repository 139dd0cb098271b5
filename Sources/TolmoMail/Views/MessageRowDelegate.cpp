/*
 * Paints one message row by hand and reports the fixed height that the painting relies on. The
 * painting reads the entry from the list model, then works inwards: highlight, unread dot, and a
 * first line filled from its right end so that the sender gets whatever width is left. Subject and
 * preview follow, each placed from the baseline above it. The height and the baselines use the
 * same fonts and spacing constants, so a change to one has to be made in the other.
 */
#include "TolmoMail/Views/MessageRowDelegate.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoMail/MessageList/MessageRowText.h"
#include "TolmoMail/Views/MessageListModel.h"

#include <QPainter>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace tolmo {
namespace {

constexpr int inset = 8;   // between the row's highlight and the list's edge
constexpr int padding = 9; // inside the highlight, left and right
constexpr int verticalPadding = 6;
constexpr int dotSize = 8;
constexpr int dotTop = 5;
constexpr int columnSpacing = 6;
constexpr int lineSpacing = 2;
constexpr int senderSpacer = 8;
constexpr int iconSize = 12;
constexpr int iconSpacing = 4;
constexpr double radius = 6;
const QColor flagOrange(0xFF, 0x95, 0x00);

// The system's calendar and time zone, in the user's locale.
ListDate systemListDate() {
    // ICU calls return at once when the status they are given already holds a failure, so it has
    // to start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status))
        throw std::runtime_error("The calendar of this system could not be read.");
    return ListDate(*calendar, icu::Locale::getDefault());
}

QFont senderFont(bool unread) {
    QFont font = ViewTokens::font(DesignTokens::TypeRole::row);
    font.setWeight(unread ? QFont::DemiBold : QFont::Normal);
    return font;
}

QFont calloutFont() {
    return ViewTokens::font(DesignTokens::TypeRole::detail);
}

} // namespace

// The calendar is read once, here; if that fails the exception leaves the constructor and no
// delegate is made.
MessageRowDelegate::MessageRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), dates_(systemListDate()) {}

QString MessageRowDelegate::dateText(const MessageEntry& entry) const {
    return PlainText::of(dates_.text(entry.message.sentAt, now_));
}

QSize MessageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The unread weight is measured for read rows too, so a row keeps its height when its message
    // becomes seen.
    const QFontMetrics sender(senderFont(true));
    const QFontMetrics callout(calloutFont());
    return {option.rect.width(),
            2 * verticalPadding + sender.height() + 2 * (lineSpacing + callout.height())};
}

void MessageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    // Rows are drawn only straight from a MessageListModel. With a proxy model in between, the
    // cast gives null and the row stays blank.
    if (!model || !option.widget)
        return;
    const MessageEntry& entry = model->entry(index.row());
    const QWidget& widget = *option.widget;
    const bool unread = !entry.placement.isSeen;
    const QColor primary = ViewTokens::colour(DesignTokens::Palette::textPrimary, widget);
    const QColor secondary = ViewTokens::colour(DesignTokens::Palette::textSecondary, widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect highlight = option.rect.adjusted(inset, 1, -inset, -1);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ViewTokens::colour(DesignTokens::Palette::selection, widget));
        painter->drawRoundedRect(QRectF(highlight), radius, radius);
    }
    // The highlight already took one pixel at top and bottom, so taking one less here puts the
    // text exactly verticalPadding from the row's edge, as the size hint assumes: 1 + 5 = 6.
    const QRect content = highlight.adjusted(padding, verticalPadding - 1, -padding, -(verticalPadding - 1));

    if (unread) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ViewTokens::colour(DesignTokens::Palette::accent, widget));
        painter->drawEllipse(QRectF(content.left(), content.top() + dotTop, dotSize, dotSize));
    }

    // The dot's column is kept for read messages too, so senders line up. In a row starting at 0
    // the content starts at 8 + 9 = 17 and the text at 17 + 8 + 6 = 31.
    const int left = content.left() + dotSize + columnSpacing;
    int right = content.right();
    const QFont sender = senderFont(unread);
    const QFontMetrics senderMetrics(sender);
    const QFont callout = calloutFont();
    const QFontMetrics calloutMetrics(callout);
    const int firstBaseline = content.top() + senderMetrics.ascent();

    // The top line's right end, from the right: the date, the flag, the paperclip.
    const QString date = dateText(entry);
    painter->setFont(callout);
    painter->setPen(secondary);
    right -= calloutMetrics.horizontalAdvance(date);
    painter->drawText(QPoint(right, firstBaseline), date);
    const int iconTop = firstBaseline - senderMetrics.ascent() / 2 - iconSize / 2 - 1;
    // Each icon moves the right end 16 pixels left before it is painted, so the calls' order sets
    // the places. With the date starting at 242, the flag goes to 226 and the paperclip to 210;
    // without a flag the paperclip takes 226.
    const auto drawIcon = [&](const QIcon& icon) {
        right -= iconSpacing + iconSize;
        icon.paint(painter, QRect(right, iconTop, iconSize, iconSize));
    };
    if (entry.placement.isFlagged)
        drawIcon(ViewIcons::symbol("flag.fill", flagOrange));
    // When it is not known whether the message has attachments, no paperclip is drawn.
    if (entry.message.hasAttachments.value_or(false))
        drawIcon(ViewIcons::symbol("paperclip", secondary));

    // Comes after the date and icons because they have moved the right end. With that at 210 and
    // the text starting at 31, the sender gets 210 - 8 - 31 = 171 pixels; a very narrow column
    // gives 0, not a negative width.
    const int senderWidth = std::max(0, right - senderSpacer - left);
    painter->setFont(sender);
    painter->setPen(primary);
    painter->drawText(
        QPoint(left, firstBaseline),
        senderMetrics.elidedText(PlainText::of(MessageRowText::sender(entry)), Qt::ElideRight, senderWidth));

    const int width = std::max(0, content.right() - left);
    // Descent, gap and the next ascent add up to the line heights and spacing counted in the size
    // hint.
    const int subjectBaseline =
        firstBaseline + senderMetrics.descent() + lineSpacing + calloutMetrics.ascent();
    painter->setFont(callout);
    // The pen is still the primary colour set for the sender. Line breaks and runs of spaces
    // become single spaces before the text is cut to one line.
    painter->drawText(QPoint(left, subjectBaseline),
                      calloutMetrics.elidedText(PlainText::of(MessageRowText::subject(entry)).simplified(),
                                                Qt::ElideRight, width));
    const int previewBaseline =
        subjectBaseline + calloutMetrics.descent() + lineSpacing + calloutMetrics.ascent();
    painter->setPen(secondary);
    painter->drawText(QPoint(left, previewBaseline),
                      calloutMetrics.elidedText(PlainText::of(MessageRowText::preview(entry)).simplified(),
                                                Qt::ElideRight, width));
    painter->restore();
}

} // namespace tolmo
