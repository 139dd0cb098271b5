/*
 * Builds a binding from its parts. The short constructor passes default Options, whose closures
 * are all callable, so a binding built that way needs no null checks.
 */
#include "TolmoCommon/Commands/CommandBinding.h"

namespace tolmo {

CommandBinding::CommandBinding(AppCommand command, Run run)
    : CommandBinding(std::move(command), std::move(run), Options{}) {}

CommandBinding::CommandBinding(AppCommand command, Run run, Options options)
    : command(std::move(command)), reach(options.reach),
      unavailableReason(std::move(options.unavailableReason)), fits(std::move(options.fits)),
      values(std::move(options.values)), run(std::move(run)) {}

} // namespace tolmo
