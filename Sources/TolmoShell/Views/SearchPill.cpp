/*
 * Draws the search button by hand and keeps it centred on the window inside a host widget that the
 * toolbar can stretch. A click clears the command bar and then opens it. refresh() caches the
 * shortcut text that paintEvent() draws, so it must run again after the shortcuts change. The host
 * recomputes the pill's place whenever its field width, size or position changes, and leaves the
 * sum itself to TitleBarLayout.
 */
#include "TolmoShell/Views/SearchPill.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"
#include "TolmoShell/ShellToolbar.h"
#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoShell/TitleBarLayout.h"
#include "TolmoShell/Views/ToolbarGround.h"
#include "TolmoShell/WindowCommands.h"

#include <QPainter>
#include <QPainterPath>

namespace tolmo {

using DesignTokens::Palette;

SearchPill::SearchPill(WindowCommands& commands, const ShortcutHints& hints, QWidget* parent)
    : QAbstractButton(parent), commands_(commands), hints_(hints) {
    setText(QString::fromUtf8(label));
    setAccessibleName(QStringLiteral("Open the command bar"));
    // Without focus of its own, a click on the pill leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        commands_.bar().reset();
        commands_.setBarOpen(true);
    });
    refresh();
}

void SearchPill::refresh() {
    const auto chord = hints_.chord(WindowCommands::openBarID);
    chord_ = chord ? QString::fromStdString(*chord) : QString();
    PlainText::setToolTip(*this, QString::fromStdString(ShellToolbar::tooltip(ShellToolbarItem::Kind::search,
                                                                              commands_, hints_)));
    update();
}

void SearchPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintToolbarGround(painter, *this);
    if (underMouse())
        paintToolbarHover(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = ViewTokens::appearance(*this);

    const bool active = window()->isActiveWindow();
    const QColor ink = ViewTokens::colour(active ? Palette::textSecondary : Palette::textTertiary, *this);
    const QSize iconSize = ViewIcons::size(IconSize::toolbar());
    QRect room = rect().adjusted(10, 0, -10, 0);
    const QRect iconFrame(room.left(), (pillHeight - iconSize.height()) / 2, iconSize.width(),
                          iconSize.height());
    ViewIcons::icon(Icon::search, ink).paint(&painter, iconFrame);
    // QRect::right() is the last pixel inside, hence the 1; the 6 is the gap between icon and
    // words.
    room.setLeft(iconFrame.right() + 1 + 6);

    QFont font = ViewTokens::font(DesignTokens::TypeRole::row);
    const int labelWidth = QFontMetrics(font).horizontalAdvance(QString::fromUtf8(label));
    if (!chord_.isEmpty()) {
        // The keys go first when the room is short: the words say what the pill does.
        QFont capFont = ViewTokens::font(DesignTokens::TypeRole::caption);
        // The extra 10 leaves 5 pixels on either side of the centred keys.
        const int capWidth = QFontMetrics(capFont).horizontalAdvance(chord_) + 10;
        const QRectF cap(room.right() + 1 - capWidth, (pillHeight - 18) / 2.0, capWidth, 18);
        // The cap is drawn only if the full label fits with a 4-pixel gap: with the room starting
        // at 30 and a label 160 wide, the cap must start at 194 or later.
        if (cap.left() - 4 >= room.left() + labelWidth) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(WindowPalette::colour(SystemColour::quaternaryFill, appearance));
            painter.drawRoundedRect(cap, DesignTokens::Metrics::keyCapRadius,
                                    DesignTokens::Metrics::keyCapRadius);
            painter.setPen(ink);
            painter.setFont(capFont);
            painter.drawText(cap, Qt::AlignCenter, chord_);
            // Keeps the label's room clear of the cap just drawn; without a cap the label has the
            // whole width.
            room.setRight(int(cap.left()) - 4);
        }
    }
    painter.setPen(ink);
    painter.setFont(font);
    const QString shown =
        QFontMetrics(font).elidedText(QString::fromUtf8(label), Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

SearchPillHost::SearchPillHost(SearchPill* pill, QWidget* parent) : QWidget(parent), pill_(pill) {
    // The host becomes the pill's parent and deletes it with itself.
    pill_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SearchPillHost::sizeHint() const {
    // The 16 is 8 pixels on each side, so the default field of 460 asks for 476.
    return {int(fieldWidth_) + 16, SearchPill::pillHeight};
}
QSize SearchPillHost::minimumSizeHint() const {
    return {int(TitleBarLayout::pillNarrow) + 16, SearchPill::pillHeight};
}

void SearchPillHost::setFieldWidth(double width) {
    if (width == fieldWidth_)
        return;
    fieldWidth_ = width;
    // The layout answers the new size hint later, so the pill is also placed at once within the
    // present width.
    updateGeometry();
    placePill();
}

void SearchPillHost::placePill() {
    if (!window() || window() == this)
        return; // outside a window the pill stays where it is
    // The window's middle in the host's own coordinates: in a window 1400 wide with the host at x
    // = 300, it is 700 - 300 = 400. It need not be the host's middle.
    const double centre = mapFrom(window(), QPoint(window()->width() / 2, 0)).x();
    const auto span = TitleBarLayout::pill(0, width(), centre, fieldWidth_);
    pill_->setGeometry(int(std::lround(span.x)), (height() - SearchPill::pillHeight) / 2,
                       int(std::lround(span.width)), SearchPill::pillHeight);
}

void SearchPillHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePill();
}

void SearchPillHost::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A move alone shifts the window's middle relative to the host, even when the width stays the
    // same.
    placePill();
}

} // namespace tolmo
