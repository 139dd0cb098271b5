/*
 * Fits a column arithmetic into Qt's layout protocol. Qt asks for a height through heightForWidth
 * and later hands over a rectangle through setGeometry; both go through arrangement, which first
 * measures the cards at the column width, so the height asked for and the placement follow the
 * same calculation. No result is kept between calls, so a card whose height changed is measured
 * afresh.
 */
#include "TolmoCommon/Views/CardFlowLayout.h"

#include "TolmoCommon/Kit/DesignTokens.h"

#include <QWidget>
#include <cmath>

namespace tolmo {
namespace {

using namespace DesignTokens::Metrics;

int pixels(double value) {
    return int(std::lround(value));
}

} // namespace

CardFlowLayout::CardFlowLayout(SettingsCardFlow flow, QWidget* parent) : QLayout(parent), flow_(flow) {
    // Neither heightForWidth nor setGeometry allows for margins, so there are none.
    setContentsMargins(0, 0, 0, 0);
}

CardFlowLayout::CardFlowLayout(QWidget* parent)
    : CardFlowLayout(
          SettingsCardFlow{settingsFlowMinColumnWidth, settingsFlowMaxColumnWidth, settingsFlowSpacing},
          parent) {}

CardFlowLayout::~CardFlowLayout() {
    // A Qt layout owns its items; deleting a widget's item leaves the widget itself to its parent.
    for (QLayoutItem* item : items_)
        delete item;
}

std::vector<double> CardFlowLayout::heights(double width) const {
    int columnWidth = pixels(flow_.columnWidth(width, int(items_.size())));
    std::vector<double> heights;
    heights.reserve(items_.size());
    for (QLayoutItem* item : items_)
        heights.push_back(item->hasHeightForWidth() ? item->heightForWidth(columnWidth)
                                                    : item->sizeHint().height());
    return heights;
}

SettingsCardFlow::Arrangement CardFlowLayout::arrangement(double width) const {
    return flow_.arrangement(width, heights(width));
}

void CardFlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    invalidate();
}

int CardFlowLayout::count() const {
    return int(items_.size());
}

QLayoutItem* CardFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* CardFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    invalidate();
    // The caller owns the item from here on, and the destructor no longer sees it.
    return item;
}

Qt::Orientations CardFlowLayout::expandingDirections() const {
    return Qt::Horizontal;
}

int CardFlowLayout::heightForWidth(int width) const {
    // Rounded up so the lowest card isn't cut off: 240.2 is reported as 241.
    return int(std::ceil(arrangement(width).height));
}

// Without a width to go by, the cards stack in one column of the least width.
QSize CardFlowLayout::sizeHint() const {
    return {pixels(flow_.minColumnWidth), heightForWidth(pixels(flow_.minColumnWidth))};
}

QSize CardFlowLayout::minimumSize() const {
    return {0, 0};
}

void CardFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    auto placed = arrangement(rect.width());
    for (std::size_t i = 0; i < items_.size() && i < placed.frames.size(); ++i) {
        const Rect& frame = placed.frames[i];
        // Frames count from the flow's own corner, so they are shifted by the rectangle's: x 10.4
        // in a rectangle that starts at 20 lands on 30.
        items_[i]->setGeometry(QRect(rect.x() + pixels(frame.x), rect.y() + pixels(frame.y),
                                     pixels(frame.width), pixels(frame.height)));
    }
}

} // namespace tolmo
