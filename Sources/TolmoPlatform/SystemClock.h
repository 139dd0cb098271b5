#pragma once

// The clock of the running application: monotonic, unaffected by changes of the wall-clock time.

#include "TolmoPlatform/Clock.h"

namespace tolmo {

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    boost::asio::awaitable<void> sleep(Duration duration) override;
};

} // namespace tolmo
