// Renders every surface into PNG files: tolmo-screenshots OUTPUT_FOLDER SCALE [NAME_PART...]. Each
// surface is drawn in both appearances at the one scale a run takes (Qt fixes the scale before the
// application starts); NAME_PART picks the surfaces whose names contain one of them.

#include "Surfaces.h"
#include "TolmoCommon/Views/WindowAppearance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tolmo::Appearance;
using tolmo::screenshots::Surface;

constexpr int frameMargin = 16;
constexpr int readyTimeout = 20000; // milliseconds

// The surface on the window's ground with a margin, as it sits in a window.
QPixmap picture(const Surface& surface) {
    QWidget frame;
    frame.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(frameMargin, frameMargin, frameMargin, frameMargin);
    QWidget* made = surface.make().release();
    layout->addWidget(made);
    // The size the surface asks for: adjustSize would hold it to two thirds of the (virtual) screen.
    QSize size = frame.sizeHint();
    if (frame.hasHeightForWidth())
        size.setHeight(frame.heightForWidth(size.width()));
    frame.resize(size);
    // Shown without a window on the (small, virtual) screen, which would hold the size to its own.
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.show();
    QApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while (!surface.ready(*made) && waited.elapsed() < readyTimeout)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!surface.ready(*made))
        std::fprintf(stderr, "screenshots: %s was not ready in time\n", surface.name().c_str());
    return frame.grab();
}

bool wanted(const std::string& name, const std::vector<std::string>& parts) {
    return parts.empty() || std::any_of(parts.begin(), parts.end(), [&](const std::string& part) {
               return name.find(part) != std::string::npos;
           });
}

} // namespace

QtMessageHandler standardMessages = nullptr;

// The offscreen platform warns of each window manager request it cannot pass on (size hints, raising a
// popup, grabbing the keyboard); none of them changes a picture.
void quietOffscreenHints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        standardMessages(type, context, message);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER SCALE [NAME_PART...]\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const std::string scale = argv[2];
    const std::vector<std::string> parts(argv + 3, argv + argc);
    qputenv("QT_SCALE_FACTOR", QByteArray::fromStdString(scale));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    standardMessages = qInstallMessageHandler(quietOffscreenHints);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", qPrintable(output));
        return 1;
    }

    int written = 0;
    bool failed = false;
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        tolmo::WindowAppearance::apply(appearance);
        for (const Surface* surface : Surface::all()) {
            if (!wanted(surface->name(), parts))
                continue;
            QString file =
                QStringLiteral("%1/%2-%3@%4x.png")
                    .arg(output, QString::fromStdString(surface->name()),
                         appearance == Appearance::dark ? "dark" : "light", QString::fromStdString(scale));
            QPixmap image = picture(*surface);
            if (image.isNull() || !image.save(file)) {
                std::fprintf(stderr, "screenshots: %s could not be drawn\n", qPrintable(file));
                failed = true;
                continue;
            }
            ++written;
        }
    }
    std::printf("screenshots: %d pictures at %sx in %s\n", written, scale.c_str(), qPrintable(output));
    return failed || written == 0 ? 1 : 0;
}
