#pragma once

// The application as one call: the composition root built from its outside seams, the main loop run until
// a quit is requested, then everything taken down in order. `tolmo` passes the production seams; a test
// harness passes loopback ones, so the same composition runs against local peers.

#include "ApplicationSeams.h"

namespace tolmo {

// The process's exit status.
int runApplication(const ApplicationSeams& seams);

} // namespace tolmo
