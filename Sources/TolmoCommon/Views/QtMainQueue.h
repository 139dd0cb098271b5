#pragma once

// The main queue inside a running QApplication: handlers posted to its executor run on the thread that
// made it (the GUI thread), in the order posted, from Qt's event loop. The application binds one for the
// life of its event loop (MainQueue::bind); like an io_context's, its executors must not outlive it.
// Timers and sockets made with its executor wait in Asio's own thread for its context; what they complete
// hops to the GUI thread like any other handler.

#include "TolmoPlatform/MainQueue.h"

#include <boost/asio/execution.hpp>
#include <boost/asio/execution_context.hpp>
#include <memory>
#include <utility>

class QObject;

namespace tolmo {

namespace detail {

// One handler waiting in Qt's event queue.
struct QueuedCall {
    virtual ~QueuedCall() = default;
    virtual void run() = 0;
};

template <class Function> struct QueuedCallOf final : QueuedCall {
    explicit QueuedCallOf(Function function) : function(std::move(function)) {}
    void run() override { std::move(function)(); }
    Function function;
};

void postToQt(QObject* receiver, std::unique_ptr<QueuedCall> call);
// Whether the calling thread is the receiver's.
bool isQtThread(const QObject* receiver);

} // namespace detail

// Like an io_context's executor: dispatching from the GUI thread runs inline, posting always queues.
// Asio relies on that: a coroutine's cancellation on a strand of it is dispatched, and queued it would run
// after the coroutine and its cancellation slot were gone.
class QtMainExecutor {
public:
    QtMainExecutor(boost::asio::execution_context* context, QObject* receiver)
        : context_(context), receiver_(receiver) {}

    boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept {
        return *context_;
    }
    boost::asio::execution::blocking_t query(boost::asio::execution::blocking_t) const noexcept {
        return never_ ? boost::asio::execution::blocking_t(boost::asio::execution::blocking.never)
                      : boost::asio::execution::blocking_t(boost::asio::execution::blocking.possibly);
    }
    QtMainExecutor require(boost::asio::execution::blocking_t::never_t) const { return with(true); }
    QtMainExecutor require(boost::asio::execution::blocking_t::possibly_t) const { return with(false); }

    template <class Function> void execute(Function&& function) const {
        if (!never_ && detail::isQtThread(receiver_)) {
            std::decay_t<Function> call(std::forward<Function>(function));
            std::move(call)();
            return;
        }
        detail::postToQt(receiver_, std::make_unique<detail::QueuedCallOf<std::decay_t<Function>>>(
                                        std::forward<Function>(function)));
    }

    friend bool operator==(const QtMainExecutor&, const QtMainExecutor&) noexcept = default;

private:
    QtMainExecutor with(bool never) const {
        QtMainExecutor executor = *this;
        executor.never_ = never;
        return executor;
    }

    boost::asio::execution_context* context_;
    QObject* receiver_;
    bool never_ = false;
};

class QtMainQueue final : public MainQueue {
public:
    // Made on the GUI thread while the QApplication exists.
    QtMainQueue();
    ~QtMainQueue() override;

    boost::asio::any_io_executor executor() const override;
    bool isCurrent() const override;

private:
    boost::asio::execution_context context_;
    std::unique_ptr<QObject> receiver_;
};

} // namespace tolmo
