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

} // namespace detail

class QtMainExecutor {
public:
    QtMainExecutor(boost::asio::execution_context* context, QObject* receiver)
        : context_(context), receiver_(receiver) {}

    boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept {
        return *context_;
    }
    // Every handler is queued, even one posted from the main thread itself.
    static constexpr boost::asio::execution::blocking_t query(boost::asio::execution::blocking_t) noexcept {
        return boost::asio::execution::blocking.never;
    }
    QtMainExecutor require(boost::asio::execution::blocking_t::never_t) const { return *this; }

    template <class Function> void execute(Function&& function) const {
        detail::postToQt(receiver_, std::make_unique<detail::QueuedCallOf<std::decay_t<Function>>>(
                                        std::forward<Function>(function)));
    }

    friend bool operator==(const QtMainExecutor&, const QtMainExecutor&) noexcept = default;

private:
    boost::asio::execution_context* context_;
    QObject* receiver_;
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
