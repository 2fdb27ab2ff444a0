#include "SpriteFinder.h"

#include "Background.h"
#include "BoxMerge.h"
#include "ReadingOrder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace palcut::core {

namespace {

// The part of the picture looked at.
Rect searchedArea(const image::Bitmap& picture, const SpriteSearch& search)
{
    const Rect whole{0, 0, picture.width(), picture.height()};
    if (!search.area)
        return whole;
    const Rect& a = *search.area;
    const int left = std::max(a.left, 0);
    const int top = std::max(a.top, 0);
    const long long right = std::min<long long>(static_cast<long long>(a.left) + a.width, whole.width);
    const long long bottom = std::min<long long>(static_cast<long long>(a.top) + a.height, whole.height);
    if (a.empty() || right <= left || bottom <= top)
        return {};
    return {left, top, int(right - left), int(bottom - top)};
}

// The boxes of the 8-connected components of non-background pixels, found
// row by row: each row is cut into runs of such pixels, a run joins the
// components of the runs above that it touches (joining them with each
// other), and a component that no run of a row continues is finished. Only
// the runs of two rows and the unfinished components are kept.
class Components {
public:
    Components(const image::Bitmap& picture, const Background& background, Rect area)
        : picture_(picture), background_(background), area_(area)
    {
    }

    std::vector<Rect> boxes()
    {
        for (int y = area_.top; y < area_.top + area_.height; ++y) {
            scanRow(y);
            finishRow(y);
            std::swap(above_, current_);
        }
        for (const Run& run : above_)
            finish(find(run.component));
        return std::move(finished_);
    }

private:
    struct Run {
        int begin;  // the first pixel
        int end;  // past the last
        int component;
        bool continued;  // a run of the next row touches it
    };

    // A component's box, edges inclusive, while it grows.
    struct Component {
        int left;
        int top;
        int right;
        int bottom;  // the last row that has a run of it
        int parent;  // itself for a component not joined to another
        bool live;
    };

    void scanRow(int y)
    {
        current_.clear();
        next_ = 0;
        joined_ = false;
        const std::uint8_t* pixels = picture_.scanLine(y);
        const int end = area_.left + area_.width;
        // Runs begin and end where a pixel differs from the one before it.
        std::uint64_t before = 0;
        int begin = 0;
        for (int x = area_.left; x < end; x += 64) {
            const int count = std::min(64, end - x);
            const std::uint64_t bits = background_.foregroundBits(pixels + x, count);
            for (std::uint64_t changes = bits ^ (bits << 1 | before); changes != 0; changes &= changes - 1) {
                const int at = x + std::countr_zero(changes);
                if ((bits >> (at - x) & 1) != 0)
                    begin = at;
                else
                    addRun(y, begin, at);
            }
            before = bits >> 63;
        }
        if (before != 0)
            addRun(y, begin, end);
    }

    void addRun(int y, int begin, int end)
    {
        // Runs of the row above that end before this one begins touch no later run either.
        while (next_ < above_.size() && above_[next_].end < begin)
            ++next_;
        int component = -1;
        for (std::size_t k = next_; k < above_.size() && above_[k].begin <= end; ++k) {
            above_[k].continued = true;
            const int other = find(above_[k].component);
            if (component < 0)
                component = other;
            else if (other != component)
                component = join(component, other);
        }
        if (component < 0) {
            component = newComponent({begin, y, end - 1, y, 0, true});
        } else {
            Component& c = components_[std::size_t(component)];
            c.left = std::min(c.left, begin);
            c.right = std::max(c.right, end - 1);
            c.bottom = y;
        }
        current_.push_back({begin, end, component, false});
    }

    // Components are finished once a row has no run of them; those joined
    // to another are freed, as no later run refers to them.
    void finishRow(int y)
    {
        if (joined_)
            for (Run& run : current_)
                run.component = find(run.component);
        for (const Run& run : above_) {
            if (run.continued)
                continue;
            const int root = find(run.component);
            if (components_[std::size_t(root)].bottom < y)
                finish(root);
        }
        for (const int child : joinedAway_)
            free_.push_back(child);
        joinedAway_.clear();
    }

    void finish(int root)
    {
        Component& c = components_[std::size_t(root)];
        if (!c.live)
            return;
        c.live = false;
        finished_.push_back({c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1});
        free_.push_back(root);
    }

    int newComponent(Component component)
    {
        int id;
        if (free_.empty()) {
            id = int(components_.size());
            components_.push_back(component);
        } else {
            id = free_.back();
            free_.pop_back();
            components_[std::size_t(id)] = component;
        }
        components_[std::size_t(id)].parent = id;
        return id;
    }

    int find(int id) const
    {
        while (components_[std::size_t(id)].parent != id)
            id = components_[std::size_t(id)].parent;
        return id;
    }

    // Joins two root components; returns the root of both.
    int join(int a, int b)
    {
        Component& root = components_[std::size_t(a)];
        Component& child = components_[std::size_t(b)];
        root.left = std::min(root.left, child.left);
        root.top = std::min(root.top, child.top);
        root.right = std::max(root.right, child.right);
        root.bottom = std::max(root.bottom, child.bottom);
        child.parent = a;
        child.live = false;
        joinedAway_.push_back(b);
        joined_ = true;
        return a;
    }

    const image::Bitmap& picture_;
    const Background& background_;
    Rect area_;
    std::vector<Run> above_;
    std::vector<Run> current_;
    std::size_t next_ = 0;  // the first run above that the next run of the row may touch
    std::vector<Component> components_;
    std::vector<int> free_;
    std::vector<int> joinedAway_;
    bool joined_ = false;
    std::vector<Rect> finished_;
};

void checkSearch(const SpriteSearch& search)
{
    if (search.minWidth < 0 || search.minHeight < 0)
        throw std::invalid_argument("the minimum size of a sprite must not be negative");
    if (search.mergeDistance < 0)
        throw std::invalid_argument("the merge distance must not be negative");
}

}  // namespace

std::vector<Rect> findSprites(const image::Bitmap& picture, const SpriteSearch& search)
{
    checkSearch(search);
    const Background background(picture, search.background);
    const Rect area = searchedArea(picture, search);
    if (area.empty())
        return {};
    std::vector<Rect> boxes = mergeOverlapping(Components(picture, background, area).boxes(), search.mergeDistance);
    std::erase_if(boxes, [&](const Rect& r) { return r.width < search.minWidth || r.height < search.minHeight; });
    sortInReadingOrder(boxes);
    return boxes;
}

std::optional<Rect> spriteAt(const image::Bitmap& picture, const SpriteSearch& search, Point point)
{
    checkSearch(search);
    const Background background(picture, search.background);
    if (!searchedArea(picture, search).contains(point) ||
        background.contains(picture.scanLine(point.y)[std::size_t(point.x)]))
        return std::nullopt;
    // Boxes the search gives never share a pixel, so the one holding the point is the pixel's.
    for (const Rect& box : findSprites(picture, search))
        if (box.contains(point))
            return box;
    return std::nullopt;
}

}  // namespace palcut::core
