#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolmo {

// A list of row ids as one bound parameter: "[1,2,3]", for "... IN (SELECT value FROM json_each(?))". The
// statement's text stays the same whatever the number of ids, so it is prepared once.
inline std::string idListParameter(const std::vector<std::int64_t>& ids) {
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

} // namespace tolmo
