#pragma once

// The page tokens of one Google listing. The answers are outside input: a server that names a page it gave
// already, or never stops naming new ones, must hold a read neither for ever nor in unbounded memory. So a
// listing fails at a token it repeats, or past a page count and a byte count far above any real account's.

#include "TolmoGoogle/GoogleREST.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace tolmo {

class GooglePageTrail {
public:
    struct Limits {
        std::size_t pages = 1000;
        std::size_t bytes = std::size_t{512} * 1024 * 1024;
    };

    GooglePageTrail() = default;
    explicit GooglePageTrail(Limits limits) : limits_(limits) {}

    // Whether a page remains to be read.
    bool pending() const { return pending_; }
    // Adds the token that asks for that page (none for the first page).
    void ask(GoogleREST::Query& query) const;

    // Takes in a page of `pageBytes` that named `nextPageToken`. Throws `Failure::endlessListing()` when the
    // listing goes past what is read.
    template <class Failure>
    void follow(const std::optional<std::string>& nextPageToken, std::size_t pageBytes) {
        if (!admits(nextPageToken, pageBytes))
            throw Failure::endlessListing();
    }

private:
    bool admits(const std::optional<std::string>& nextPageToken, std::size_t pageBytes);

    Limits limits_;
    bool pending_ = true;
    std::optional<std::string> token_;
    std::set<std::string> seen_;
    std::size_t pages_ = 0;
    std::size_t bytes_ = 0;
};

} // namespace tolmo
