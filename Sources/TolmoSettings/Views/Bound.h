#pragma once

#include "TolmoCommon/ChangeSignal.h"

#include <functional>

namespace tolmo {

// A value a page shows and edits but does not own (the theme, the sidebar overlay): how to read it, how to
// write it, and the owner's signal that tells when it changed. The owner stores and applies what is
// written; the page shows only what `read` answers.
template <class T> struct Bound {
    std::function<T()> read;
    std::function<void(T)> write;
    ChangeSignal* changes = nullptr; // may be null: the value changes only through `write`
};

} // namespace tolmo
