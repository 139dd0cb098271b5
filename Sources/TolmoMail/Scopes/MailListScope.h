#pragma once

// What a message list shows: one folder, or one role across every account. The sidebar uses it as the
// selection and the identity of its rows.

#include "TolmoShared/MailValues.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tolmo {

class MailListScope {
public:
    enum class Kind { folder, unified };

    static MailListScope folder(std::int64_t folderID) { return MailListScope(Kind::folder, folderID, {}); }
    static MailListScope unified(FolderRole role) { return MailListScope(Kind::unified, 0, role); }

    Kind kind() const { return kind_; }
    // Present for a folder scope only.
    std::optional<std::int64_t> folderID() const {
        return kind_ == Kind::folder ? std::optional(folderID_) : std::nullopt;
    }
    // Present for a unified scope only.
    std::optional<FolderRole> role() const {
        return kind_ == Kind::unified ? std::optional(role_) : std::nullopt;
    }

    friend bool operator==(const MailListScope&, const MailListScope&) = default;

private:
    MailListScope(Kind kind, std::int64_t folderID, FolderRole role)
        : kind_(kind), folderID_(folderID), role_(role) {}

    Kind kind_;
    std::int64_t folderID_; // 0 unless a folder scope
    FolderRole role_;       // inbox unless a unified scope
};

} // namespace tolmo

// The case's position, then the payload; a role by its stored name.
template <> struct std::hash<tolmo::MailListScope> {
    std::size_t operator()(const tolmo::MailListScope& scope) const noexcept {
        const std::size_t payload = scope.folderID()
                                        ? std::hash<std::int64_t>{}(*scope.folderID())
                                        : std::hash<std::string_view>{}(tolmo::rawValue(*scope.role()));
        return std::size_t(scope.kind()) * 0x9E3779B97F4A7C15ull ^ payload;
    }
};
