#pragma once

// The sentence a user reads for an error met during a task action ("Could not read the tasks").

#include <exception>
#include <string>

namespace tolmo::TaskFailure {

std::string message(const std::exception& error, const std::string& action);

} // namespace tolmo::TaskFailure
