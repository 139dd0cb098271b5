#pragma once

// The process's own log file, in a temporary folder: installed the first time a test asks for it, so that a
// test reads back what any type wrote through its default logger, as the user's log file would show it.
// Lines logged before the install are written first, as the process slot holds them.

#include <string>
#include <vector>

namespace tolmo::testing {

namespace ProcessLogFile {

// Installs the file unless it is already there.
void install();

// Every line of the category written so far, level and text ("[WRN] unreadable ..."), in order.
std::vector<std::string> lines(const std::string& category);

} // namespace ProcessLogFile

} // namespace tolmo::testing
