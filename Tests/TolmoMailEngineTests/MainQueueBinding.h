#pragma once

#include "TolmoPlatform/MainQueue.h"

#include <boost/asio/io_context.hpp>
#include <memory>

namespace tolmo::testing {

// The loop as the main queue for the life of the value: declared before the library that needs it is made,
// so it is unbound only after the library is gone.
struct MainQueueBinding {
    explicit MainQueueBinding(boost::asio::io_context& loop) {
        MainQueue::bind(std::make_shared<LoopMainQueue>(loop));
    }
    ~MainQueueBinding() { MainQueue::bind(nullptr); }
    MainQueueBinding(const MainQueueBinding&) = delete;
    MainQueueBinding& operator=(const MainQueueBinding&) = delete;
};

} // namespace tolmo::testing
