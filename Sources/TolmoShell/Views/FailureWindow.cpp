/*
 * Builds a fixed column of sign, heading, reason and Quit button, and reports its own closing. The
 * button calls close(), so it and the window frame's close control both arrive at closeEvent(),
 * which emits closed(). The reason's colour is set once at construction and again through
 * changeEvent() when the palette changes.
 */
#include "TolmoShell/Views/FailureWindow.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoShared/AppIdentity.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {

namespace {

QString displayName() {
    // The size is passed along, so the source text need not end in a null character.
    return QString::fromUtf8(AppIdentity::displayName.data(), qsizetype(AppIdentity::displayName.size()));
}

} // namespace

QString FailureWindow::heading() {
    return displayName() + QStringLiteral(" Cannot Open Its Data");
}

FailureWindow::FailureWindow(const QString& reason, QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(PlainText::title(displayName()));
    setMinimumSize(minimumContent);

    auto* sign = new QLabel(this);
    // The size is in logical pixels: at a device ratio of 2 the pixmap holds 96 by 96 real ones
    // and stays sharp.
    sign->setPixmap(ViewIcons::symbol("exclamationmark.triangle").pixmap(QSize(48, 48), devicePixelRatioF()));
    sign->setAlignment(Qt::AlignCenter);

    auto* title = PlainText::label(heading(), this);
    QFont font = title->font();
    font.setPixelSize(17);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);

    // The sentence may hold a path from the file system: plain text, wrapped, selectable to copy.
    reason_ = PlainText::label(reason, this);
    reason_->setWordWrap(true);
    reason_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    quit_ = new QPushButton(QStringLiteral("Quit"), this);
    quit_->setDefault(true);
    connect(quit_, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(quit_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 32, 40, 20);
    layout->setSpacing(10);
    layout->addStretch();
    layout->addWidget(sign);
    layout->addWidget(title);
    layout->addWidget(reason_);
    layout->addStretch();
    layout->addLayout(buttons);
    colourReason();
}

void FailureWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::Polish)
        colourReason();
}

void FailureWindow::colourReason() {
    QPalette palette = reason_->palette();
    palette.setColor(QPalette::WindowText, ViewTokens::colour(DesignTokens::Palette::textSecondary, *this));
    // This changes the label's palette and not the window's, so it does not bring changeEvent()
    // back here in a loop.
    reason_->setPalette(palette);
}

void FailureWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // An ignored close leaves the window open and must not be reported. The signal goes out while
    // close() is still running, before Qt hides the window.
    if (event->isAccepted())
        emit closed();
}

} // namespace tolmo
