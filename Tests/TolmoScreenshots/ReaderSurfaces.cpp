// The reading pane: a newsletter whose pictures are blocked, under the remote-content banner; a plain reply
// in a thread with To and Cc; an invitation with its bar, answered, and its agenda attached.

#include "Surfaces.h"
#include "TolmoMail/Views/MessageReaderView.h"
#include "TolmoMail/Views/MessageWebView.h"
#include "TolmoMailWebViewTests/EngineSetUp.h"
#include "TolmoMailWidgetTests/SampleReading.h"

#include <QElapsedTimer>
#include <QVBoxLayout>
#include <memory>

namespace tolmo::screenshots {
namespace {

constexpr double morning = 1773826200;       // 2026-03-18 09:30 UTC
constexpr double thursdayAtTen = 1773914400; // 2026-03-19 10:00 UTC
// The page's first frame reaches the widget a little after the page has loaded.
constexpr int frameDelay = 500; // milliseconds

class ReaderHost : public QWidget {
public:
    explicit ReaderHost(testing::SampleReading sample, std::optional<std::string> response = std::nullopt) {
        source_.setResponse(std::move(response));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new MessageReaderView(source_);
        connect(&view->webView(), &MessageWebView::pageShown, this, [this] { shown_.start(); });
        layout->addWidget(view);
        source_.setReading(sample.showing());
    }
    QSize sizeHint() const override { return {720, 620}; }
    // The pane fills its column whatever its header's wrapped lines ask.
    bool hasHeightForWidth() const override { return false; }
    bool ready() const { return shown_.isValid() && shown_.elapsed() > frameDelay; }

private:
    testing::FixedReaderSource source_;
    QElapsedTimer shown_;
};

bool hostReady(const QWidget& made) {
    return static_cast<const ReaderHost&>(made).ready();
}

const Surface newsletter{"mail-reader-newsletter",
                         [] {
                             return std::make_unique<ReaderHost>(
                                 testing::newsletter(morning - 3120, "https://atlas-weekly.example"));
                         },
                         hostReady};
const Surface reply{"mail-reader-reply",
                    [] { return std::make_unique<ReaderHost>(testing::replyThread(morning - 240)); },
                    hostReady};
const Surface invitation{"mail-reader-invitation",
                         [] {
                             return std::make_unique<ReaderHost>(
                                 testing::invitation(morning - 10800, thursdayAtTen), "ACCEPTED");
                         },
                         hostReady};

} // namespace
} // namespace tolmo::screenshots
