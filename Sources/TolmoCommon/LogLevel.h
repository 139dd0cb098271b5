#pragma once

namespace tolmo {

// Least severe first. Debug goes to the system log only, never to a log file.
enum class LogLevel { debug, info, notice, warning, error, fault };

} // namespace tolmo
