/*
 * Hosts the sidebar's list in a rounded panel laid over its parent and ties the outside-click
 * watch to its own visibility. Showing reports the frame and starts the dismissal; hiding or
 * destruction stops it. Each move or resize reports the frame again, so clicks are tested against
 * where the panel now lies. place() reads the parent's size only when called, so it must be called
 * again after the parent is resized.
 */
#include "TolmoShell/Views/FloatingSidebarPanel.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"
#include "TolmoShell/TitleBarLayout.h"
#include "TolmoShell/Views/FloatingDismissal.h"
#include "TolmoShell/Views/ShellSidebarList.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace tolmo {

namespace {

// The window's content meets its frame square, so every corner takes the common radius.
QPainterPath outline(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, DesignTokens::Metrics::radius, DesignTokens::Metrics::radius);
    return path;
}

} // namespace

FloatingSidebarPanel::FloatingSidebarPanel(ShellSidebarContent content, ShellState& state,
                                           const ShellColumnFactory& factory, FloatingDismissal& dismissal,
                                           double toolbarBand, QWidget* parent)
    : QWidget(parent), dismissal_(dismissal),
      list_(new ShellSidebarList({content, ShellSidebarPlace::Placement::floating}, state, factory)),
      topInset_(int(std::lround(floatingSidebarTopInset(toolbarBand)))) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topInset_, 0, 0);
    // Adding the list to the layout makes this panel its parent, and so its owner.
    layout->addWidget(list_);
    list_->setAutoFillBackground(false);
    place();
}

FloatingSidebarPanel::~FloatingSidebarPanel() {
    // The dismissal outlives the panel, and hideEvent() above cannot be relied on once this
    // destructor has run.
    dismissal_.stop();
}

void FloatingSidebarPanel::place() {
    if (!parentWidget())
        return;
    // A parent 600 high gives 600 - 16 = 584; one lower than 16 gives 0 instead of a negative
    // height.
    const int height = std::max(0, parentWidget()->height() - 2 * margin);
    setGeometry(margin, margin, panelWidth, height);
    // The mask is built from rect(), so it must follow setGeometry(). It also cuts the corners out
    // of the mouse area, leaving clicks there to what lies beneath.
    setMask(QRegion(outline(QRectF(rect())).toFillPolygon().toPolygon()));
    raise();
}

void FloatingSidebarPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = ViewTokens::appearance(*this);
    const double line = ViewTokens::hairline(*this);
    // Without a blur behind it, any see-through ground would lay the list's text under the sidebar's.
    const QColor ground = WindowPalette::colour(SystemColour::controlBackground, appearance);
    painter.setPen(QPen(WindowPalette::colour(SystemColour::separator, appearance), line));
    painter.setBrush(ground);
    painter.drawPath(outline(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2)));
}

void FloatingSidebarPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    reportFrame();
}

void FloatingSidebarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reportFrame();
}

void FloatingSidebarPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reportFrame();
    dismissal_.start();
}

void FloatingSidebarPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    dismissal_.stop();
}

void FloatingSidebarPanel::reportFrame() {
    // geometry() is in the parent's coordinates, which match the dismissal's because the parent is
    // its content view.
    dismissal_.setPanelFrame(geometry());
}

} // namespace tolmo
