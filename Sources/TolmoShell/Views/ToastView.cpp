/*
 * Mirrors the current toast of the shared Toasts object. Each change there leads to refresh, which
 * hides the view or fills, places, shows and raises it. Clicks go the other way, as a press or a
 * dismissal with the toast's id; the view does not hide itself on a click but leaves that to
 * refresh.
 */
#include "TolmoShell/Views/ToastView.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"
#include "TolmoShell/Views/BusySpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace tolmo {

ToastView::ToastView(Toasts& toasts, QWidget* parent)
    : QWidget(parent), toasts_(toasts), spinner_(new BusySpinner), message_(PlainText::label({})),
      action_(new QPushButton), changes_(new ChangeBridge(toasts.changes(), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    row->addWidget(spinner_);
    row->addWidget(message_);
    row->addWidget(action_);
    message_->setFont(ViewTokens::font(DesignTokens::TypeRole::row));
    action_->setFlat(true);
    action_->setCursor(Qt::PointingHandCursor);
    QFont semibold = ViewTokens::font(DesignTokens::TypeRole::row);
    semibold.setWeight(QFont::DemiBold);
    action_->setFont(semibold);
    // Looks the toast up at the moment of the click, as the button is kept from one toast to the
    // next.
    connect(action_, &QPushButton::clicked, this, [this] {
        if (const auto& toast = toasts_.current())
            toasts_.press(toast->id);
    });
    connect(changes_, &ChangeBridge::changed, this, &ToastView::refresh);
    refresh();
}

// Reads the spinner's own hidden flag, so the answer holds even while the window is not on screen.
bool ToastView::showsSpinner() const {
    return !spinner_->isHidden();
}

void ToastView::refresh() {
    const auto& toast = toasts_.current();
    if (!toast) {
        hide();
        return;
    }
    message_->setText(PlainText::of(toast->message));
    spinner_->setVisible(toast->isRunning());
    const auto* result = std::get_if<Toast::Result>(&toast->kind);
    // The button shows only for a result that carries a label; other kinds of toast have none.
    const bool hasAction = result && result->actionLabel;
    action_->setVisible(hasAction);
    if (hasAction)
        action_->setText(PlainText::title(PlainText::of(*result->actionLabel)));
    // Comes after the texts and visibilities are set, because place works from the size hint they
    // determine.
    if (parentWidget())
        place(parentWidget()->rect());
    show();
    raise();
}

// QRect::bottom is the last row inside, hence the + 1. In bounds of 800 by 600 at the origin, a
// hint of 300 by 40 lands at x 399 - 150 = 249 and y 600 - 16 - 40 = 544.
void ToastView::place(const QRect& bounds) {
    const QSize size = sizeHint().boundedTo(bounds.size());
    setGeometry(bounds.center().x() - size.width() / 2, bounds.bottom() + 1 - bottomInset - size.height(),
                size.width(), size.height());
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = ViewTokens::appearance(*this);
    const double line = ViewTokens::hairline(*this);
    QColor ground = palette().color(QPalette::Window);
    // Slightly see-through, which relies on the translucent background set in the constructor.
    ground.setAlpha(240);
    painter.setPen(QPen(WindowPalette::colour(SystemColour::separator, appearance), line));
    painter.setBrush(ground);
    const double radius = DesignTokens::Metrics::radius;
    painter.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), radius,
                            radius);
}

void ToastView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const auto& toast = toasts_.current())
            toasts_.dismiss(toast->id);
    }
    // Accepted for every mouse button, so that a press on the toast does not pass on to the widget
    // beneath.
    event->accept();
}

} // namespace tolmo
