#include "BoxMerge.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace palcut::core {

namespace {

// A grown box, edges inclusive: two of them overlap when they share a pixel.
struct Box {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;

    bool meetsInX(const Box& other) const { return left <= other.right && other.left <= right; }
    void include(const Box& other)
    {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

// One sweep down the boxes in the order of their tops, each merged at once
// with every box it overlaps among those met before that reach down to its
// top. So the boxes such a sweep keeps never overlap in x, and columns of
// the sweep's width hold a few each. A merged box that grows up or sideways
// may come to overlap one the sweep has passed; another sweep finds it.
// Returns whether anything was merged; the merged boxes are taken out.
class Sweep {
public:
    explicit Sweep(std::vector<Box>& boxes) : boxes_(boxes)
    {
        std::int64_t left = boxes_.front().left;
        std::int64_t right = boxes_.front().right;
        for (const Box& box : boxes_) {
            left = std::min(left, box.left);
            right = std::max(right, box.right);
        }
        origin_ = left;
        // Columns about as wide as a sprite, yet no more of them than boxes.
        const std::int64_t span = right - left + 1;
        const std::int64_t most = std::max<std::int64_t>(64, std::int64_t(boxes_.size()));
        columnWidth_ = std::max<std::int64_t>(64, (span + most - 1) / most);
        columns_.resize(std::size_t((span + columnWidth_ - 1) / columnWidth_));
    }

    bool run()
    {
        std::sort(boxes_.begin(), boxes_.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
        merged_.assign(boxes_.size(), false);
        bool mergedAny = false;
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            Box& box = boxes_[i];
            const std::int64_t row = box.top;
            // Boxes grow, so look again until a look finds nothing.
            for (bool found = true; found;) {
                found = false;
                for (std::size_t c = column(box.left); c <= column(box.right); ++c)
                    found |= absorbInto(box, row, columns_[c]);
                mergedAny |= found;
            }
            for (std::size_t c = column(box.left); c <= column(box.right); ++c)
                columns_[c].push_back(i);
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            if (!merged_[i])
                boxes_[kept++] = boxes_[i];
        boxes_.resize(kept);
        return mergedAny;
    }

private:
    std::size_t column(std::int64_t x) const { return std::size_t((x - origin_) / columnWidth_); }

    // Merges into `box` every live box of the column that overlaps it; drops
    // from the column the boxes merged away and those ending above `row`.
    bool absorbInto(Box& box, std::int64_t row, std::vector<std::size_t>& column)
    {
        bool found = false;
        for (std::size_t k = 0; k < column.size();) {
            const std::size_t other = column[k];
            if (merged_[other] || boxes_[other].bottom < row) {
                column[k] = column.back();
                column.pop_back();
                continue;
            }
            // Every box left in the column reaches from row or above to row or below, as `box` does.
            if (box.meetsInX(boxes_[other])) {
                box.include(boxes_[other]);
                merged_[other] = true;
                found = true;
            }
            ++k;
        }
        return found;
    }

    std::vector<Box>& boxes_;
    std::vector<bool> merged_;
    std::vector<std::vector<std::size_t>> columns_;
    std::int64_t origin_ = 0;
    std::int64_t columnWidth_ = 64;
};

}  // namespace

std::vector<Rect> mergeOverlapping(std::vector<Rect> boxes, int distance)
{
    if (distance < 0)
        throw std::invalid_argument("the merge distance must not be negative");
    if (boxes.empty())
        return boxes;
    std::vector<Box> grown;
    grown.reserve(boxes.size());
    for (const Rect& r : boxes)
        grown.push_back({std::int64_t(r.left) - distance, std::int64_t(r.top) - distance,
                         std::int64_t(r.left) + r.width - 1 + distance, std::int64_t(r.top) + r.height - 1 + distance});
    bool merged = true;
    while (merged)
        merged = Sweep(grown).run();
    boxes.clear();
    for (const Box& b : grown)
        boxes.push_back({int(b.left + distance), int(b.top + distance), int(b.right - b.left + 1 - 2 * distance),
                         int(b.bottom - b.top + 1 - 2 * distance)});
    return boxes;
}

}  // namespace palcut::core
