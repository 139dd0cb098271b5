#pragma once

namespace tolmo {

// One visitor of several lambdas, for std::visit over a variant: each alternative goes to the lambda that
// takes it.
template <class... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace tolmo
