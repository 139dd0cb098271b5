/*
 * Measures and paints one task row and turns a click on its circle into a signal, reading the task
 * from the model's roles and writing nothing back. sizeHint() and paint() lay out the row with the
 * same paddings, fonts and line limits, so a change to one has to be made in the other or the text
 * no longer fits its row. controlRect() serves both painting and hit testing, which keeps the
 * clickable area on the drawn circle.
 */
#include "TolmoTasks/Views/TaskRowDelegate.h"

#include "TolmoCalendars/CalendarFormats.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/TextLines.h"
#include "TolmoCommon/Views/ViewIcons.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tolmo {
namespace {

using SystemStyle::TextStyle;

constexpr std::string_view untitled = "(No title)";
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int controlSize = 18;
constexpr int spacing = 8;
constexpr int textSpacing = 2;
constexpr int notesLines = 2;
constexpr int titleLines = 4; // a long title wraps; beyond this it is cut

// Heights are measured with `false` whatever the task's state, so completing a task does not
// change its row's height.
QFont titleFont(bool completed) {
    QFont font = SystemStyle::font(TextStyle::body);
    font.setStrikeOut(completed);
    return font;
}

QFont detailFont() {
    return SystemStyle::font(TextStyle::callout);
}

QString notesOf(const QModelIndex& index) {
    return index.data(TaskRowDelegate::notesRole).toString();
}

} // namespace

TaskRowDelegate::TaskRowDelegate(const CalendarFormats& formats, QObject* parent)
    : QStyledItemDelegate(parent), formats_(formats) {}

// Centres the control on the title's first line, not on the whole row. With a line height of 22 in
// a row whose top is 100, the top is 100 + 6 + (22 - 18) / 2 = 108.
QRect TaskRowDelegate::controlRect(const QRect& row) {
    const int top =
        row.top() + verticalPadding + (int(QFontMetricsF(titleFont(false)).height()) - controlSize) / 2;
    return {row.left() + horizontalPadding, top, controlSize, controlSize};
}

QString TaskRowDelegate::title(const QModelIndex& index) {
    const QString title = index.data(titleRole).toString();
    return title.isEmpty() ? PlainText::of(untitled) : title;
}

// Goes by whether the role is set, not by its value: 0 is a valid date in 1970, while an unset
// role gives an empty text.
QString TaskRowDelegate::dueText(const QModelIndex& index) const {
    const QVariant due = index.data(dueRole);
    return due.isValid() ? PlainText::of(formats_.dayAndMonthOfDate(due.toDouble())) : QString();
}

// Depends on the row's width, since title and notes wrap. At a width of 400 with a date 50 wide,
// the text gets 400 - 36 - 10 - 58 = 296. The floor of 40 keeps the width positive in a very
// narrow row.
QSize TaskRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int textLeft = horizontalPadding + controlSize + spacing;
    const QString due = dueText(index);
    const double dueWidth = due.isEmpty() ? 0 : QFontMetricsF(detailFont()).horizontalAdvance(due) + spacing;
    const double width = std::max(40.0, option.rect.width() - textLeft - horizontalPadding - dueWidth);
    double height = TextLines::height(title(index), titleFont(false), width, titleLines);
    if (const QString notes = notesOf(index); !notes.isEmpty())
        height += textSpacing + TextLines::height(notes, detailFont(), width, notesLines);
    // Rounded up so that the last line is not cut: a text height of 41.3 gives 42 + 12 = 54.
    return {option.rect.width(), int(std::ceil(height)) + 2 * verticalPadding};
}

// The date is drawn before the title because its width decides where title and notes must end. The
// colours come from option.widget, which must therefore be set.
void TaskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    const bool completed = index.data(completedRole).toBool();
    // The view paints its rows with one painter; without the matching restore, this row's pen,
    // font and render hint would carry over to the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor secondary = SystemStyle::secondary(*widget);
    const QIcon control = completed ? ViewIcons::symbol("checkmark.circle.fill", SystemStyle::accent(*widget))
                                    : ViewIcons::symbol("circle", secondary);
    control.paint(painter, controlRect(option.rect));

    const QString due = dueText(index);
    double right = option.rect.right() - horizontalPadding;
    if (!due.isEmpty()) {
        painter->setFont(detailFont());
        painter->setPen(secondary);
        const double dueWidth = QFontMetricsF(detailFont()).horizontalAdvance(due);
        // The box is one title line high, which puts the date level with the title's first line
        // however many lines follow.
        painter->drawText(QRectF(right - dueWidth, option.rect.top() + verticalPadding, dueWidth,
                                 QFontMetricsF(titleFont(false)).height()),
                          Qt::AlignRight | Qt::AlignVCenter, due);
        right -= dueWidth + spacing;
    }
    const double left = option.rect.left() + horizontalPadding + controlSize + spacing;
    double y = option.rect.top() + verticalPadding;
    painter->setPen(completed ? secondary : SystemStyle::primary(*widget));
    // The value returned moves y below the title as drawn, so the notes follow directly after one
    // line or four.
    y += TextLines::draw(*painter, title(index), titleFont(completed),
                         QRectF(left, y, right - left, option.rect.bottom() - y), titleLines);
    if (const QString notes = notesOf(index); !notes.isEmpty()) {
        painter->setPen(secondary);
        TextLines::draw(*painter, notes, detailFont(),
                        QRectF(left, y + textSpacing, right - left, option.rect.bottom() - y), notesLines);
    }
    painter->restore();
}

// Acts when the left button is released over the control and reports the event as handled; for
// anything else it returns false. The mouse position and option.rect are both in the viewport's
// coordinates, so they compare directly. The signal carries just the row, and the receiver finds
// the task.
bool TaskRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !controlRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    emit toggleRequested(index.row());
    return true;
}

} // namespace tolmo
