#pragma once

#include <cstdint>
#include <functional>

namespace tolmo {

// A set of flags over the bits of one integer, for `Derived : OptionSet<Derived>` whose members are
// static constants of one bit each.
template <typename Derived> struct OptionSet {
    constexpr OptionSet() = default;
    constexpr explicit OptionSet(std::int64_t rawValue) : rawValue(rawValue) {}

    std::int64_t rawValue = 0;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(Derived members) const {
        return (rawValue & members.rawValue) == members.rawValue;
    }
    constexpr bool intersects(Derived other) const { return (rawValue & other.rawValue) != 0; }
    constexpr bool isSubset(Derived of) const { return (rawValue & ~of.rawValue) == 0; }

    friend constexpr Derived operator|(Derived a, Derived b) { return Derived(a.rawValue | b.rawValue); }
    friend constexpr Derived operator&(Derived a, Derived b) { return Derived(a.rawValue & b.rawValue); }
    // The members of `a` that are not in `b`.
    friend constexpr Derived operator-(Derived a, Derived b) { return Derived(a.rawValue & ~b.rawValue); }
    friend constexpr bool operator==(Derived a, Derived b) { return a.rawValue == b.rawValue; }
};

} // namespace tolmo
