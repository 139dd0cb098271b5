#pragma once

#include "TolmoMIME/Bytes.h"
#include "TolmoTestSupport/FileContents.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tolmo::testing {

inline std::string fixture(const std::string& name) {
    return contents(std::filesystem::path(TOLMO_TEST_DATA_DIR) / name);
}

inline std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The same message with its LF line ends made CR LF.
inline std::string withCRLF(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

} // namespace tolmo::testing
