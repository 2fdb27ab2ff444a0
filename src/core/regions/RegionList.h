#pragma once

#include "core/Geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace palcut::core {

// The point a sprite is placed by (its pivot), as fractions of its region's
// width and height from the top-left corner: 0.5, 1 is its bottom centre.
// Single precision: a million regions are held at once.
struct Pivot {
    float x = 0;
    float y = 0;
    friend bool operator==(const Pivot&, const Pivot&) = default;
};

// A rectangle of the picture kept under a name, such as one sprite of a sheet,
// and, as a frame of a sprite set, its pivot and how long it shows; none of
// them when not given.
struct NamedRegion {
    std::string name;
    Rect rect;
    std::optional<Pivot> pivot{};
    std::optional<float> duration{};  // milliseconds, above 0
    friend bool operator==(const NamedRegion&, const NamedRegion&) = default;
};

// The regions of one picture in the order they were made, no two of the same
// name, and which of them, if any, is the current one: the frame.
class RegionList {
public:
    std::size_t size() const { return regions_.size(); }
    bool empty() const { return regions_.empty(); }
    const NamedRegion& operator[](std::size_t index) const { return regions_[index]; }
    const std::vector<NamedRegion>& regions() const { return regions_; }

    // Appends the region; false, and nothing changes, when its name is taken.
    bool add(NamedRegion region);
    // Takes a region out; the ones after it move up by one. When it was the
    // current one, none is current; otherwise the current one stays current.
    void remove(std::size_t index);
    // False, and nothing changes, when another region has the name.
    bool rename(std::size_t index, std::string name);
    void setRect(std::size_t index, Rect rect);
    void setPivot(std::size_t index, std::optional<Pivot> pivot);

    std::optional<std::size_t> current() const { return current_; }
    // Makes the region current; none with std::nullopt.
    void select(std::optional<std::size_t> index);

    std::optional<std::size_t> find(std::string_view name) const;
    // The region that holds the point; of several, the last made, which is
    // drawn over the others.
    std::optional<std::size_t> regionAt(Point point) const;

    // About how many bytes the list holds: its regions, their names and its
    // name index, the index counted in full also while copies share it.
    std::size_t heldBytes() const;

private:
    using NameIndex = std::unordered_map<std::string, std::size_t>;
    // The index to change, copied first when another list shares it.
    NameIndex& ownIndex();

    std::vector<NamedRegion> regions_;
    // Shared by copies until one of them changes its names: a copy made to
    // move or resize a region, as each step of a drag does, copies no index.
    std::shared_ptr<NameIndex> indexOf_;
    std::optional<std::size_t> current_;
};

}  // namespace palcut::core
