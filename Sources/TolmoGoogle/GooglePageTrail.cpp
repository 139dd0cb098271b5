/*
 * Walks one listing: ask puts the current token into a query, and admits counts the answer and
 * decides whether its next token may be followed.
 */
#include "TolmoGoogle/GooglePageTrail.h"

namespace tolmo {

void GooglePageTrail::ask(GoogleREST::Query& query) const {
    if (token_)
        query.emplace_back("pageToken", *token_);
}

bool GooglePageTrail::admits(const std::optional<std::string>& nextPageToken, std::size_t pageBytes) {
    ++pages_;
    bytes_ += pageBytes;
    if (bytes_ > limits_.bytes)
        return false;
    pending_ = nextPageToken.has_value();
    if (!pending_)
        return true;
    // Reaching the page limit fails only if another page is named.
    if (pages_ >= limits_.pages || !seen_.insert(*nextPageToken).second)
        return false;
    token_ = nextPageToken;
    return true;
}

} // namespace tolmo
