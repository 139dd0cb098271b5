#pragma once

#include <exception>
#include <string>

namespace tolmo::SyncFailure {

// What the account's health line says after a failed sync: a sentence standing on its own.
std::string message(const std::exception_ptr& error);

// Why the inbox watch ended: a lower-case reason ending in a full stop, shown after a lead-in.
std::string watchReason(const std::exception_ptr& error);

} // namespace tolmo::SyncFailure
