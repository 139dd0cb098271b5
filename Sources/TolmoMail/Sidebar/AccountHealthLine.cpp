/*
 * Picks at most one sentence for an account, looking at the watch only once the server was
 * reached, so a failure to reach it hides any trouble with the watch.
 */
#include "TolmoMail/Sidebar/AccountHealthLine.h"

namespace tolmo {

std::optional<std::string> AccountHealthLine::text(const AccountHealthStatus& status) {
    switch (status.reach.kind()) {
    case AccountReach::Kind::failed:
        return status.reach.reason();
    case AccountReach::Kind::notTried:
        return std::nullopt;
    case AccountReach::Kind::reached:
        if (status.watch.kind() == AccountWatch::Kind::unavailable)
            return "New mail arrives late: " + status.watch.reason();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tolmo
