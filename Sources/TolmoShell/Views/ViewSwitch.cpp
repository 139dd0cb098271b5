/*
 * Draws the row of view buttons and keeps it in step with the window's commands. A click only
 * calls WindowCommands::show(); the change it causes comes back through ChangeBridge to refresh(),
 * which marks the chosen segment and rewrites the tooltips. A segment therefore does not mark
 * itself when clicked.
 */
#include "TolmoShell/Views/ViewSwitch.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"
#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoShell/TitleBarLayout.h"
#include "TolmoShell/Views/ToolbarGround.h"
#include "TolmoShell/WindowCommands.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolmo {

using DesignTokens::Palette;

namespace {

constexpr int segmentHeight = 26;
constexpr int padding = 10;
constexpr int iconGap = 6;

QFont segmentFont() {
    QFont font = ViewTokens::font(DesignTokens::TypeRole::row);
    font.setPixelSize(12);
    return font;
}

} // namespace

ViewSwitchSegment::ViewSwitchSegment(ViewKind view, QWidget* parent) : QAbstractButton(parent), view_(view) {
    setText(QString::fromUtf8(ViewKinds::title(view).data(), qsizetype(ViewKinds::title(view).size())));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Hover tracking repaints the segment as the pointer enters and leaves, which paintEvent()
    // needs because it reads underMouse().
    setAttribute(Qt::WA_Hover);
    // This must follow setText(), since sizeHint() measures the text.
    setFixedSize(sizeHint());
}

void ViewSwitchSegment::setChosen(bool chosen) {
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    update();
}

QSize ViewSwitchSegment::sizeHint() const {
    const int icon = ViewIcons::size(IconSize::viewSwitch()).width();
    // With an icon 16 wide and a text 30 wide this is 10 + 16 + 6 + 30 + 10 = 72.
    return {padding + icon + iconGap + QFontMetrics(segmentFont()).horizontalAdvance(text()) + padding,
            segmentHeight};
}

void ViewSwitchSegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = DesignTokens::Metrics::radius;
    if (chosen_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewTokens::colour(Palette::selection, *this));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewTokens::colour(Palette::hover, *this));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    // In an inactive window the chosen segment loses its accent ink too, but keeps its selection
    // ground.
    const bool active = window()->isActiveWindow();
    const QColor ink = !active
                           ? ViewTokens::colour(Palette::textTertiary, *this)
                           : ViewTokens::colour(chosen_ ? Palette::accent : Palette::textSecondary, *this);
    const QSize iconSize = ViewIcons::size(IconSize::viewSwitch());
    const QRect iconFrame(padding, (height() - iconSize.height()) / 2, iconSize.width(), iconSize.height());
    ViewIcons::icon(ViewKinds::icon(view_), ink).paint(&painter, iconFrame);
    painter.setPen(ink);
    painter.setFont(segmentFont());
    // QRect::right() is the last column inside the rectangle, hence the 1: an icon 16 wide at x 10
    // ends at 25, and the text starts at 32.
    painter.drawText(rect().adjusted(iconFrame.right() + 1 + iconGap, 0, 0, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

ViewSwitch::ViewSwitch(WindowCommands& commands, const ShortcutHints& hints, QWidget* parent)
    : QWidget(parent), commands_(commands), hints_(hints),
      changes_(new ChangeBridge(commands.changes(), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // segments_ has three slots, so the list of views must not grow without it.
    for (std::size_t at = 0; at < ViewKinds::allCases.size(); ++at) {
        const ViewKind view = ViewKinds::allCases[at];
        segments_[at] = new ViewSwitchSegment(view);
        // The segment was made without a parent; adding it to this widget's layout gives it one,
        // and with it an owner.
        row->addWidget(segments_[at]);
        // A click on the segment already chosen still goes through, which is how it leaves
        // settings for the view beneath them.
        connect(segments_[at], &QAbstractButton::clicked, this, [this, view] { commands_.show(view); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(changes_, &ChangeBridge::changed, this, &ViewSwitch::refresh);
    // No change has been signalled yet, so the first marks and tooltips are set by hand.
    refresh();
}

ViewSwitchSegment& ViewSwitch::segment(ViewKind view) const {
    for (auto* segment : segments_)
        if (segment->view() == view)
            return *segment;
    // A view without a segment falls back to the first one, so the reference stays valid.
    return *segments_[0];
}

void ViewSwitch::refresh() {
    for (const auto& choice : ViewSwitchChoice::choices(commands_.view())) {
        auto& shown = segment(choice.view);
        shown.setChosen(choice.isChosen);
        const auto described = hints_.describe(ViewKinds::commandID(choice.view));
        // Without a description from the hints the tooltip is built from the title, such as "Show
        // Mail" for the title "Mail".
        const std::string tip = described ? *described : "Show " + std::string(ViewKinds::title(choice.view));
        PlainText::setToolTip(shown, QString::fromStdString(tip));
    }
}

void ViewSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintToolbarGround(painter, *this);
}

} // namespace tolmo
