/*
 * Builds a pane from three nested layers: the card holds the outer margins, the surface inside it
 * paints the ground and holds the content, and a border widget lies on top. One outline function
 * serves the ground, the mask and the border, so the three agree on which corners are square. The
 * surface keeps the border at its own size and above its siblings as it is resized or gains
 * children. Colours are looked up during painting.
 */
#include "TolmoCommon/Views/SlotCard.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

namespace tolmo {
namespace {

using namespace DesignTokens::Metrics;

// The border, drawn over the content so the content never hides it; it takes no mouse events.
class SlotBorder final : public QWidget {
public:
    SlotBorder(bool flatLeading, bool flatTrailing, QWidget* parent)
        : QWidget(parent), flatLeading_(flatLeading), flatTrailing_(flatTrailing) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double line = ViewTokens::hairline(*this);
        QPen pen(WindowPalette::colour(SystemColour::separator, ViewTokens::appearance(*this)), line);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the path is inset by half the line to keep the whole
        // stroke inside the widget. At a device pixel ratio of 2 the line is 0.5 and the inset
        // 0.25.
        QRectF inside = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.drawPath(SlotCard::shape(inside, flatLeading_, flatTrailing_));
    }

private:
    bool flatLeading_;
    bool flatTrailing_;
};

// The rounded ground, clipping its content to the card's shape.
class SlotSurface final : public QWidget {
public:
    SlotSurface(QWidget* content, bool flatLeading, bool flatTrailing)
        : flatLeading_(flatLeading), flatTrailing_(flatTrailing) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        // Created after the content and left out of the layout, so it can cover the content
        // instead of being placed below it.
        border_ = new SlotBorder(flatLeading, flatTrailing, this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(
            SlotCard::shape(QRectF(rect()), flatLeading_, flatTrailing_),
            WindowPalette::colour(SystemColour::controlBackground, ViewTokens::appearance(*this)));
    }
    void resizeEvent(QResizeEvent*) override {
        // The mask cuts off child widgets too, which painting a rounded ground alone would not do.
        // It has whole-pixel edges; the smooth edge comes from the antialiased painting.
        setMask(QRegion(
            SlotCard::shape(QRectF(rect()), flatLeading_, flatTrailing_).toFillPolygon().toPolygon()));
        // No layout manages the border, so its size has to be set here.
        border_->setGeometry(rect());
        border_->raise();
    }
    void childEvent(QChildEvent* event) override {
        QWidget::childEvent(event);
        // Child events also arrive while the constructor is still running, for the content and for
        // the border itself, when border_ is still null.
        if (event->type() == QEvent::ChildAdded && border_)
            border_->raise();
    }

private:
    bool flatLeading_;
    bool flatTrailing_;
    SlotBorder* border_ = nullptr;
};

} // namespace

SlotCard::SlotCard(QWidget* content, bool flatLeading, bool flatTrailing, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(flatLeading ? 0 : int(cardGap), 0, 0, int(bodyMarginBottom));
    surface_ = new SlotSurface(content, flatLeading, flatTrailing);
    layout->addWidget(surface_);
}

double SlotCard::gap() {
    return cardGap;
}

// Runs clockwise from the end of the top left corner. Qt counts arc angles counterclockwise from
// three o'clock, so each corner sweeps -90: the top right one goes from 90 to 0. A flat side has
// radius 0, which makes the arc's box null; arcTo then adds nothing and the two straight edges
// meet in a square corner.
QPainterPath SlotCard::shape(const QRectF& rect, bool flatLeading, bool flatTrailing) {
    double left = flatLeading ? 0 : radius;
    double right = flatTrailing ? 0 : radius;
    QPainterPath path;
    path.moveTo(rect.left() + left, rect.top());
    path.lineTo(rect.right() - right, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * right, rect.top(), 2 * right, 2 * right), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - right);
    path.arcTo(QRectF(rect.right() - 2 * right, rect.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
    path.lineTo(rect.left() + left, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
    path.lineTo(rect.left(), rect.top() + left);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * left, 2 * left), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace tolmo
