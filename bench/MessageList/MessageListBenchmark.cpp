// The message list as the viewer fills it (its newest 2,000), drawn offscreen: the first frame of a new
// list, and scrolling it a page at a time, each frame painted in full.

#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMailWidgetTests/SampleMail.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace tolmo;
using namespace tolmo::testing;

constexpr double now = 1773826200;

// Made once and never destroyed: the program's exit runs after Qt's own statics are gone.
QApplication& application() {
    static int argc = 1;
    static char name[] = "MessageList";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

void paint(QWidget& widget, QImage& frame) {
    QPainter painter(&frame);
    widget.render(&painter);
}

void BM_FirstPaintedRows(benchmark::State& state) {
    application();
    FixedListSource source;
    source.setMessages(longInbox(now, 2000));
    QImage frame(380, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        MessageListView view(source, [] { return now; });
        view.resize(frame.size());
        paint(view, frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_FirstPaintedRows)->Unit(benchmark::kMillisecond);

void BM_ScrollAPage(benchmark::State& state) {
    application();
    FixedListSource source;
    source.setMessages(longInbox(now, 2000));
    MessageListView view(source, [] { return now; });
    QImage frame(380, 800, QImage::Format_ARGB32_Premultiplied);
    view.resize(frame.size());
    paint(view, frame);
    auto& bar = *view.list().verticalScrollBar();
    for (auto _ : state) {
        bar.setValue(bar.value() + bar.pageStep() > bar.maximum() ? 0 : bar.value() + bar.pageStep());
        paint(*view.list().viewport(), frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_ScrollAPage)->Unit(benchmark::kMicrosecond);

} // namespace
