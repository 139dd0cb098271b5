// The reading pane moving to the next message, offscreen: from the selection (its header over the progress
// indicator, then its content) until the page has loaded and the page's widget has painted a frame since
// the selection. Two messages take turns, so every step loads a page of its own.

#include "TolmoMail/Views/MessageReaderView.h"
#include "TolmoMailWebViewTests/EngineSetUp.h"
#include "TolmoMailWidgetTests/SampleReading.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

using namespace tolmo;
using namespace tolmo::testing;

constexpr double morning = 1773826200;
constexpr int timeout = 20000; // milliseconds

// Made once and never destroyed: the program's exit runs after Qt's own statics are gone.
QApplication& application() {
    static int argc = 1;
    static char name[] = "MessageReader";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Counts the frames the page's widget paints.
class Frames final : public QObject {
public:
    int painted = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++painted;
        return false;
    }
};

void waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeout)
            throw std::runtime_error("the page did not paint");
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

void BM_NextMessageToPaintedBody(benchmark::State& state) {
    application();
    FixedReaderSource source;
    MessageReaderView view(source);
    view.resize(720, 620);
    view.show();
    bool shown = false;
    QObject::connect(&view.webView(), &MessageWebView::pageShown, [&] { shown = true; });
    const SampleReading messages[] = {replyThread(morning),
                                      newsletter(morning, "https://atlas-weekly.example")};
    // The engine's first start is the application's, not the selection's.
    source.setReading(messages[1].showing());
    waitFor([&] { return shown; });
    Frames frames;
    QWidget* page = view.webView().focusProxy();
    if (!page)
        throw std::runtime_error("the web view has no page widget");
    page->installEventFilter(&frames);

    std::size_t next = 0;
    for (auto _ : state) {
        const SampleReading& message = messages[next++ % 2];
        shown = false;
        const int before = frames.painted;
        source.setReading(ReadingState::loading(message.entry));
        source.setReading(message.showing());
        // The engine may paint the new page's frame before it reports the load, or just after.
        waitFor([&] { return shown && frames.painted > before; });
    }
}
BENCHMARK(BM_NextMessageToPaintedBody)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace
