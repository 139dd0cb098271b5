#pragma once

namespace tolmo {

// One visitor of a std::variant from one lambda per alternative.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace tolmo
