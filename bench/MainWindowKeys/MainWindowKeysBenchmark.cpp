// A key press in the main window to the list on screen showing what it did: the press goes down the
// application's one key road (the key event filter, the key monitor, the shipped shortcuts, the window's
// commands), the command changes the list's source as the viewer would, and the list's viewport is painted
// again. j steps to the next message; Delete takes the chosen one out of the list at once. The window is the
// sample one (two accounts, a morning's inbox of 2,000 messages) at 1400 by 900, offscreen.

#include "TolmoCommon/Views/KeyEventFilter.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMailWebViewTests/EngineSetUp.h"
#include "TolmoShell/KeyMonitor.h"
#include "TolmoShell/Views/MainWindow.h"
#include "TolmoShell/Views/ShellRootView.h"
#include "TolmoShell/Views/ShellSplitView.h"
#include "TolmoShellViewsTests/MainWindowSample.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace tolmo;
using namespace tolmo::testing;

// Made once and never destroyed: the program's exit runs after Qt's own statics are gone.
QApplication& application() {
    static int argc = 1;
    static char name[] = "MainWindowKeys";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The sample window with the key road installed and the list's commands acting on its source.
struct KeyedWindow : MainWindowSample {
    KeyedWindow() {
        mail.list.setMessages(longInbox(sampleMorning, 2000));
        mail.list.select(1);
        effects["message.next"] = [this] { step(1); };
        effects["message.delete"] = [this] { removeChosen(); };
        window->resize(1400, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        list().setFocus();
        QApplication::processEvents();
    }

    void step(int by) {
        const auto& messages = mail.list.messages();
        for (std::size_t at = 0; at < messages.size(); ++at)
            if (messages[at].placement.id == mail.list.selectedMessageID()) {
                mail.list.select(messages[(at + std::size_t(by)) % messages.size()].placement.id);
                return;
            }
    }
    // As the viewer moves a message: out of the list at once, the next one chosen.
    void removeChosen() {
        auto messages = mail.list.messages();
        for (std::size_t at = 0; at < messages.size(); ++at)
            if (messages[at].placement.id == mail.list.selectedMessageID()) {
                removed = messages[at];
                messages.erase(messages.begin() + std::ptrdiff_t(at));
                const auto next = messages[std::min(at, messages.size() - 1)].placement.id;
                mail.list.setMessages(std::move(messages));
                mail.list.select(next);
                return;
            }
    }
    void putBack() {
        auto messages = mail.list.messages();
        messages.insert(messages.begin(), removed);
        mail.list.setMessages(std::move(messages));
        mail.list.select(removed.placement.id);
    }

    QListView& list() const {
        return window->root()
            .split()
            .column(ShellContent::messageList)
            ->findChild<MessageListView*>()
            ->list();
    }
    // Down and up, as the window system delivers them to the focused widget, then the list painted.
    void press(int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
        QPainter painter(&frame);
        list().viewport()->render(&painter);
    }

    ShortcutCapture capture;
    KeyMonitor monitor{registry, capture, commands};
    KeyEventFilter road{[this](const KeyEventFilter::Delivery& delivery) {
        if (delivery.phase == KeyEventFilter::Phase::judge)
            return false;
        return monitor.handle(delivery.press, {delivery.target.get(), delivery.textFocused, false})
            .swallowed();
    }};
    MessageEntry removed;
    QImage frame{500, 900, QImage::Format_ARGB32_Premultiplied};
};

void BM_KeyToNextRow(benchmark::State& state) {
    application();
    KeyedWindow window;
    for (auto _ : state) {
        window.press(Qt::Key_J, QStringLiteral("j"));
        benchmark::DoNotOptimize(window.frame.bits());
    }
    state.counters["steps"] = double(window.runs("message.next"));
}
BENCHMARK(BM_KeyToNextRow)->Unit(benchmark::kMillisecond);

void BM_KeyToDeletedRow(benchmark::State& state) {
    application();
    KeyedWindow window;
    for (auto _ : state) {
        window.press(Qt::Key_Delete, QString());
        benchmark::DoNotOptimize(window.frame.bits());
        state.PauseTiming();
        window.putBack();
        state.ResumeTiming();
    }
    state.counters["deletes"] = double(window.runs("message.delete"));
}
BENCHMARK(BM_KeyToDeletedRow)->Unit(benchmark::kMillisecond);

} // namespace
