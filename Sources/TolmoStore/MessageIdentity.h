#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo::MessageIdentity {

// The name two copies of one message share across the folders of an account: "gm:<Gmail id>" when the
// server reports one, else "mid:<Message-ID without surrounding blanks>", else the copy's location.
std::string of(std::optional<std::uint64_t> gmailMessageID, const std::optional<std::string>& messageIDHeader,
               std::string_view folderPath, std::int64_t uidValidity, std::int64_t uid);

// "uid:<path>:<uidValidity>:<uid>".
std::string location(std::string_view folderPath, std::int64_t uidValidity, std::int64_t uid);

// "<identity>#<uid>": a further copy of a message within one folder, stored as a message of its own.
std::string secondCopy(std::string_view identity, std::int64_t uid);

struct Copy {
    std::string identity;
    std::int64_t uid = 0;
};

// One identity per copy of `batch` (copies arriving in one folder), in batch order: within one folder a
// message keeps its plain identity at one UID only, every other copy gets its second-copy identity.
// `known`: identities already naming messages of the account; `placedAt`: per identity, the UIDs in this
// folder where that message already has a copy; `listed`: the UIDs the server lists for the folder, if known
// (null when not).
std::vector<std::string> resolve(const std::vector<Copy>& batch, const std::set<std::string>& known,
                                 const std::map<std::string, std::set<std::int64_t>>& placedAt,
                                 const std::set<std::int64_t>* listed);

} // namespace tolmo::MessageIdentity
