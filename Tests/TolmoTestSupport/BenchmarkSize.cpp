/*
 * Scales a benchmark's fixture by the environment: in a smoke run 5000 becomes 50, and 30 becomes
 * 1, not 0.
 */
#include "TolmoTestSupport/BenchmarkSize.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tolmo::testing {

int benchmarkSize(int full) {
    const char* smoke = std::getenv("TOLMO_BENCH_SMOKE");
    if (smoke != nullptr && std::string_view(smoke) == "1")
        return std::max(1, full / 100);
    return full;
}

} // namespace tolmo::testing
