#pragma once

#include <exception>
#include <string>

namespace tolmo::GestureFailure {

// The toast of a gesture that did not go through. `action` is the gesture's name (GestureNames.h); an
// ActionError that carries a name of its own speaks with that one.
std::string sentence(const std::exception& error, const std::string& action);

} // namespace tolmo::GestureFailure
