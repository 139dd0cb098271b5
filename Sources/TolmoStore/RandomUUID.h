#pragma once

#include <string>

namespace tolmo {

// A fresh random (version 4) UUID in upper-case text form, as staged files are named.
std::string randomUUID();

} // namespace tolmo
