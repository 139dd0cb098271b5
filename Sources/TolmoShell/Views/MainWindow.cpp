/*
 * Assembles the toolbar and root view, and passes the window's events on to the shell state and
 * commands. The frame is restored at construction and saved at each close and at destruction, if
 * the parts ask for it. A close is turned into a hide, so the same window can be shown again.
 */
#include "TolmoShell/Views/MainWindow.h"

#include "TolmoCommon/Setting.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/ShellRootView.h"
#include "TolmoShell/Views/ShellToolbarView.h"
#include "TolmoShell/WindowCommands.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace tolmo {

namespace {

// The window's frame as Qt saves it, in base 64.
const Setting<std::optional<std::string>> savedFrame{"tolmo main window", std::nullopt};

} // namespace

// The commands and toasts are dereferenced here, so neither may be null. Members are initialised
// in declaration order: the root view needs the parts, placements and factory before it.
MainWindow::MainWindow(Parts parts)
    : parts_(std::move(parts)), factory_(parts_.mail, parts_.others, *parts_.commands),
      root_(new ShellRootView(
          {parts_.commands, factory_, placements_, *parts_.toasts, parts_.confirmations, parts_.shown})),
      toolbar_(new ShellToolbarView(*parts_.commands, parts_.shortcuts, parts_.syncChanges)) {
    setWindowTitle(QStringLiteral("tolmo"));
    setContextMenuPolicy(Qt::NoContextMenu); // no menu to hide the fixed toolbar
    addToolBar(Qt::TopToolBarArea, toolbar_);
    setCentralWidget(root_);
    setMinimumSize(minimumWidth, minimumHeight);
    restoreFrame();
}

MainWindow::~MainWindow() {
    saveFrame();
}

void MainWindow::restoreFrame() {
    if (parts_.remembersFrame) {
        if (const auto stored = parts_.settings.value(savedFrame)) {
            const auto bytes = QByteArray::fromBase64(QByteArray::fromStdString(*stored));
            // Bytes that Qt does not accept as a saved geometry make this false, and the first-run
            // size and position below apply.
            if (restoreGeometry(bytes))
                return;
        }
    }
    resize(firstWidth, firstHeight);
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        // On an available area of 1920 by 1080 from the origin, a 1400 by 900 frame starts at
        // (260, 90).
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::saveFrame() const {
    if (parts_.remembersFrame)
        parts_.settings.set(saveGeometry().toBase64().toStdString(), savedFrame);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveFrame();
    // Ignoring the event stops Qt from treating this as a real close; the window is hidden by hand
    // instead.
    event->ignore();
    hide();
    if (parts_.closed)
        parts_.closed();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    reportWidth();
}

void MainWindow::reportWidth() {
    // The content's width: the toolbar lies above it, so it is the window's own.
    const double width = root_->width() > 0 ? root_->width() : this->width();
    // Before the root view has a width, the window's own stands in, so the shell state is not
    // given 0.
    parts_.commands->shell().setWindowWidth(width);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        parts_.commands->setWindowIsKey(isActiveWindow());
}

} // namespace tolmo
