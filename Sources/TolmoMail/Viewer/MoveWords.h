#pragma once

#include <string>

namespace tolmo::MoveWords {

// Which gesture a finished move was, for its toast (`delete` is spelled `deletion`: the word is C++'s).
enum class Kind { deletion, archive, move };

inline std::string toast(Kind kind) {
    switch (kind) {
    case Kind::deletion:
        return "Moved to Trash.";
    case Kind::archive:
        return "Message archived.";
    case Kind::move:
        return "Message moved.";
    }
    return {};
}

} // namespace tolmo::MoveWords
