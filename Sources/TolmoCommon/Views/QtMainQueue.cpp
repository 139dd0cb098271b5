#include "TolmoCommon/Views/QtMainQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace tolmo {
namespace {

const QEvent::Type callEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class CallEvent final : public QEvent {
public:
    explicit CallEvent(std::unique_ptr<detail::QueuedCall> call)
        : QEvent(callEventType), call(std::move(call)) {}
    std::unique_ptr<detail::QueuedCall> call;
};

// Runs the calls Qt delivers to it; calls still queued when it goes are destroyed unrun, as an io_context
// destroys the handlers it never ran.
class CallReceiver final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != callEventType)
            return QObject::event(event);
        auto call = std::move(static_cast<CallEvent*>(event)->call);
        call->run();
        return true;
    }
};

static_assert(boost::asio::execution::is_executor<QtMainExecutor>::value);

} // namespace

void detail::postToQt(QObject* receiver, std::unique_ptr<QueuedCall> call) {
    // postEvent is safe from any thread and keeps the order of events posted to one receiver.
    QCoreApplication::postEvent(receiver, new CallEvent(std::move(call)));
}

bool detail::isQtThread(const QObject* receiver) {
    return QThread::currentThread() == receiver->thread();
}

QtMainQueue::QtMainQueue() : receiver_(std::make_unique<CallReceiver>()) {}

QtMainQueue::~QtMainQueue() = default;

boost::asio::any_io_executor QtMainQueue::executor() const {
    return QtMainExecutor(const_cast<boost::asio::execution_context*>(&context_), receiver_.get());
}

bool QtMainQueue::isCurrent() const {
    return detail::isQtThread(receiver_.get());
}

} // namespace tolmo
