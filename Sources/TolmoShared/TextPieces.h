#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The pieces of `text` between separators, empty ones left out.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator);

// Every `from` replaced by `to`, from the left; what a replacement writes is not searched again. An empty
// `from` changes nothing.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

} // namespace tolmo
