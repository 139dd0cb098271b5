#pragma once

#include <stdexcept>
#include <string>

namespace tolmo {

// Every error a module throws derives from this: the sentence a user reads, and the type name the log shows.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& userMessage) : std::runtime_error(userMessage) {}

    std::string userMessage() const { return what(); }
    virtual std::string typeName() const = 0;
};

// The type name of any exception, for failure lines in the log: ours name themselves, others are "Error".
std::string errorTypeName(const std::exception& error);

} // namespace tolmo
