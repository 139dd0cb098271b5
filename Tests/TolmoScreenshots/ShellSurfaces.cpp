// The whole main window over two accounts and a working morning's inbox, the reply at its top open in the
// reading pane, at each width the layout gives up room at: wide (the sidebar docked), narrower (the same
// columns: no surface has a side panel of its own to drop), and too narrow to dock (the sidebar floats
// over the list).

#include "Surfaces.h"
#include "TolmoMail/Views/MessageWebView.h"
#include "TolmoMailWebViewTests/EngineSetUp.h"
#include "TolmoShell/Views/MainWindow.h"
#include "TolmoShellViewsTests/MainWindowSample.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace tolmo::screenshots {
namespace {

class WindowHost : public QWidget {
public:
    explicit WindowHost(int width) : width_(width) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        window_ = sample_.window.release();
        window_->setParent(this);
        layout->addWidget(window_);
    }
    // The window and what it shows go before the models they show.
    ~WindowHost() override { delete window_; }
    QSize sizeHint() const override { return {width_, 820}; }

    // The page's first frame reaches the widget a little after the page has loaded.
    bool ready() const { return pageShown_.isValid() && pageShown_.elapsed() > frameDelay; }

protected:
    // The picture is taken as the window shows: its reading pane's page is waited for first.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        auto* page = window_->findChild<MessageWebView*>();
        if (!page) {
            pageShown_.start();
            return;
        }
        QEventLoop wait;
        QObject::connect(page, &MessageWebView::pageShown, &wait, &QEventLoop::quit);
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        wait.exec();
        pageShown_.start();
    }

private:
    testing::MainWindowSample sample_{false};
    static constexpr int frameDelay = 500; // milliseconds
    MainWindow* window_;
    int width_;
    QElapsedTimer pageShown_;
};

bool windowReady(const QWidget& made) {
    return static_cast<const WindowHost&>(made).ready();
}

const Surface full{"main-window-full", [] { return std::make_unique<WindowHost>(1400); }, windowReady};
const Surface asideDropped{"main-window-aside-dropped", [] { return std::make_unique<WindowHost>(1200); },
                           windowReady};
const Surface sidebarOverlaid{"main-window-sidebar-overlaid",
                              [] { return std::make_unique<WindowHost>(1000); }, windowReady};

} // namespace
} // namespace tolmo::screenshots
