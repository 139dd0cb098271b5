#pragma once

namespace tolmo::testing {

// The size of a benchmark's fixture: `full`, or a hundredth of it (at least 1) when TOLMO_BENCH_SMOKE=1.
// The test run sets it to prove that every benchmark still builds and runs, in seconds rather than the
// quarter of an hour the full fixtures take.
int benchmarkSize(int full);

} // namespace tolmo::testing
