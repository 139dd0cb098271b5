#pragma once

// Where a sidebar's rows are, so the window can bring a sidebar back to the row it was scrolled to. A row
// is marked with the identity its list already gives it (a folder id, an account id, a unified row), kept
// type-erased: two identities are equal only when they are of one type and equal, so the integer 7 and the
// text "7" are different rows.

#include "TolmoCommon/Kit/Rect.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <unordered_map>

namespace tolmo {

class SidebarRowID;

// Where a scrolled-to row comes to rest in the visible area.
enum class RowAnchor { top, center, bottom };

// A sidebar's list, able to scroll one of its rows into view.
class SidebarScroller {
public:
    virtual ~SidebarScroller() = default;
    virtual void scrollTo(const SidebarRowID& row, RowAnchor anchor) = 0;
};

class SidebarRowID {
public:
    template <class Identity>
    requires std::equality_comparable<Identity> && requires(const Identity& identity) {
        { std::hash<Identity>{}(identity) } -> std::convertible_to<std::size_t>;
    }
    explicit SidebarRowID(Identity identity)
        : identity_(std::make_shared<Holder<Identity>>(std::move(identity))) {}

    // Asks the list to scroll to this row.
    void scroll(SidebarScroller& list, RowAnchor anchor) const { list.scrollTo(*this, anchor); }

    // The identity, when it is of that type.
    template <class Identity> const Identity* as() const {
        auto* holder = dynamic_cast<const Holder<Identity>*>(identity_.get());
        return holder ? &holder->identity : nullptr;
    }

    std::size_t hash() const { return identity_->hash(); }
    friend bool operator==(const SidebarRowID& a, const SidebarRowID& b) {
        return a.identity_->equals(*b.identity_);
    }

private:
    struct Erased {
        virtual ~Erased() = default;
        virtual bool equals(const Erased& other) const = 0;
        virtual std::size_t hash() const = 0;
    };
    template <class Identity> struct Holder final : Erased {
        explicit Holder(Identity identity) : identity(std::move(identity)) {}
        bool equals(const Erased& other) const override {
            auto* same = dynamic_cast<const Holder*>(&other);
            return same && same->identity == identity;
        }
        std::size_t hash() const override {
            return std::hash<Identity>{}(identity) ^ typeid(Identity).hash_code();
        }
        Identity identity;
    };

    std::shared_ptr<const Erased> identity_;
};

} // namespace tolmo

template <> struct std::hash<tolmo::SidebarRowID> {
    std::size_t operator()(const tolmo::SidebarRowID& row) const noexcept { return row.hash(); }
};

namespace tolmo {

// Each marked row's frame in its list's visible area (the top of what is shown is 0).
class SidebarRowFrames {
public:
    // A row reported again (two rows with one identity) takes the later frame.
    void report(const SidebarRowID& row, const Rect& frame) { frames_.insert_or_assign(row, frame); }
    // The rows of `next`, reported after these.
    void merge(const SidebarRowFrames& next);

    std::optional<Rect> frame(const SidebarRowID& row) const;
    std::size_t size() const { return frames_.size(); }

    // The row the list is scrolled to: while it is scrolled down from its very top by more than half a
    // pixel, the row whose top edge is the first at or below the top of the visible area (half a pixel of
    // tolerance). Nothing at the top, or with no row there.
    std::optional<SidebarRowID> topRow(double scrolledBy) const;

private:
    std::unordered_map<SidebarRowID, Rect> frames_;
};

} // namespace tolmo
