/*
 * Adds stored counts to a running sum that stops at the largest int.
 */
#include "TolmoMail/Sidebar/SidebarCount.h"

#include <limits>

namespace tolmo {

int SidebarCount::added(int sum, int count) {
    const int addend = shown(count);
    // Compared by subtraction, because sum + addend could itself overflow.
    if (sum > std::numeric_limits<int>::max() - addend)
        return std::numeric_limits<int>::max();
    return sum + addend;
}

} // namespace tolmo
