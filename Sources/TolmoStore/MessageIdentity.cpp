/*
 * Derives identity strings for message copies and settles which copy in a folder may keep the
 * plain one. The work in resolve takes two passes: the first sets aside copies already stored as
 * second copies and groups the rest by identity, the second asks keeper for one position per group
 * and renames the others. What is stored or listed comes in through the arguments, and results
 * stay in batch order.
 */
#include "TolmoStore/MessageIdentity.h"

#include <algorithm>

namespace tolmo::MessageIdentity {
namespace {

std::string_view trimmedOfSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The batch positions of one identity's copies, in batch order.
using Group = std::vector<std::size_t>;

std::size_t lowestUID(const std::vector<Copy>& batch, const Group& group) {
    return *std::min_element(group.begin(), group.end(),
                             [&](std::size_t a, std::size_t b) { return batch[a].uid < batch[b].uid; });
}

// The batch position that keeps the plain identity, or none when the copy already stored keeps it.
std::optional<std::size_t> keeper(const std::vector<Copy>& batch, const Group& group, bool isKnown,
                                  const std::set<std::int64_t>& placed,
                                  const std::set<std::int64_t>* listed) {
    // A message known only from other folders has no copy here, so the batch's lowest UID takes
    // the plain identity.
    if (!isKnown || placed.empty())
        return lowestUID(batch, group);
    for (std::size_t position : group)
        if (placed.contains(batch[position].uid))
            return position; // the arriving copy is the stored one
    const bool hasLowestListed = listed && !listed->empty();
    // Without a listing, or with an empty one, nothing shows that the stored copy is gone, so it
    // keeps the identity.
    if (!hasLowestListed)
        return std::nullopt;
    const std::int64_t lowestListed = *listed->begin();
    // A UID below the lowest listed one proves nothing, as the listing may not reach that far
    // down. With 7 and 9 listed, a stored 5 still keeps the identity, while a stored 8 counts as
    // gone.
    for (std::int64_t uid : placed)
        if (listed->contains(uid) || uid < lowestListed)
            return std::nullopt;    // stored copy is (maybe) still there
    return lowestUID(batch, group); // the stored copy has left the server
}

} // namespace

std::string location(std::string_view folderPath, std::int64_t uidValidity, std::int64_t uid) {
    return "uid:" + std::string(folderPath) + ":" + std::to_string(uidValidity) + ":" + std::to_string(uid);
}

std::string secondCopy(std::string_view identity, std::int64_t uid) {
    return std::string(identity) + "#" + std::to_string(uid);
}

std::string of(std::optional<std::uint64_t> gmailMessageID, const std::optional<std::string>& messageIDHeader,
               std::string_view folderPath, std::int64_t uidValidity, std::int64_t uid) {
    if (gmailMessageID)
        return "gm:" + std::to_string(*gmailMessageID);
    if (messageIDHeader) {
        // A blank Message-ID falls through to the location, so such messages don't all share the
        // identity "mid:".
        if (std::string_view trimmed = trimmedOfSpacesAndTabs(*messageIDHeader); !trimmed.empty())
            return "mid:" + std::string(trimmed);
    }
    return location(folderPath, uidValidity, uid);
}

std::vector<std::string> resolve(const std::vector<Copy>& batch, const std::set<std::string>& known,
                                 const std::map<std::string, std::set<std::int64_t>>& placedAt,
                                 const std::set<std::int64_t>* listed) {
    std::vector<std::string> result;
    result.reserve(batch.size());
    std::map<std::string, Group> groups;
    for (std::size_t position = 0; position < batch.size(); ++position) {
        const Copy& copy = batch[position];
        std::string second = secondCopy(copy.identity, copy.uid);
        // Left out of the groups, so a copy stored under its second name can't be chosen as keeper
        // and change identity when it arrives again.
        if (!known.empty() && known.contains(second)) {
            result.push_back(std::move(second)); // already stored as that second copy
        } else {
            result.push_back(copy.identity);
            groups[copy.identity].push_back(position);
        }
    }

    static const std::set<std::int64_t> nothingPlaced;
    for (const auto& [identity, group] : groups) {
        const auto placed = placedAt.find(identity);
        const auto kept = keeper(batch, group, known.contains(identity),
                                 placed == placedAt.end() ? nothingPlaced : placed->second, listed);
        // When kept is none it differs from every position, so the whole group is renamed. For
        // UIDs 4 and 6 of a new "mid:x", 4 keeps "mid:x" and 6 becomes "mid:x#6".
        for (std::size_t position : group)
            if (position != kept)
                result[position] = secondCopy(identity, batch[position].uid);
    }
    return result;
}

} // namespace tolmo::MessageIdentity
