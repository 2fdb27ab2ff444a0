#include "TargetOverlay.h"

#include <algorithm>

namespace palcut::view {

namespace {

// The sides of a ring `width` wide along the inside of `block`.
void addRing(std::vector<DeviceRect>& out, DeviceRect block, long long width)
{
    width = std::min({width, (block.width + 1) / 2, (block.height + 1) / 2});
    out.push_back({block.left, block.top, block.width, width});
    out.push_back({block.left, block.bottom() - width, block.width, width});
    out.push_back({block.left, block.top + width, width, block.height - 2 * width});
    out.push_back({block.right() - width, block.top + width, width, block.height - 2 * width});
}

DeviceRect blockOfTile(const TargetMarks& marks, const DeviceScale& scale, int column, int row)
{
    return scale.blockOf({marks.origin.x + column * marks.tileWidth, marks.origin.y + row * marks.tileHeight,
                          marks.tileWidth, marks.tileHeight});
}

// The label's box in the block's top-left corner, where it fits.
std::optional<DeviceRect> labelIn(DeviceRect block, int number, const LabelFont& font)
{
    const long long width = digitCount(std::size_t(number)) * font.digitWidth + 2 * font.padding;
    const long long height = font.digitHeight + 2 * font.padding;
    if (width > block.width || height > block.height)
        return std::nullopt;
    return DeviceRect{block.left, block.top, width, height};
}

}  // namespace

TargetMarks targetMarks(const core::Target& target, Point origin, const core::TileConversion* conversion,
                        std::optional<Point> broken)
{
    TargetMarks marks{
        .origin = origin, .tileWidth = target.tileWidth, .tileHeight = target.tileHeight, .broken = broken};
    if (conversion == nullptr)
        return marks;
    const core::ArrangedTiles& arranged = conversion->arranged;
    marks.columns = arranged.columns;
    marks.rows = arranged.rows;
    marks.palettes.reserve(arranged.map.size());
    marks.marks.reserve(arranged.map.size());
    for (std::size_t i = 0; i < arranged.map.size(); ++i) {
        marks.palettes.push_back(arranged.map[i].palette);
        marks.marks.push_back(core::tileMark(arranged, int(i)));
    }
    return marks;
}

TargetOverlay targetOverlay(const TargetMarks& marks, const DeviceScale& scale, DeviceRect visible,
                            const LabelFont& font, long long ring)
{
    TargetOverlay overlay;
    if (marks.broken) {
        const DeviceRect block = blockOfTile(marks, scale, marks.broken->x, marks.broken->y);
        if (!block.intersected(visible).empty())
            addRing(overlay.broken, block, ring);
    }
    if (marks.columns <= 0 || marks.rows <= 0 || visible.empty())
        return overlay;
    // Only the tiles that meet what is painted.
    const auto tileOf = [](long long pixel, int origin, int side) { return (pixel - origin) / side; };
    const long long firstColumn =
        std::max(0LL, tileOf(scale.x().pixelAt(visible.left), marks.origin.x, marks.tileWidth));
    const long long lastColumn = std::min<long long>(
        marks.columns - 1, tileOf(scale.x().pixelAt(visible.right() - 1), marks.origin.x, marks.tileWidth));
    const long long firstRow = std::max(0LL, tileOf(scale.y().pixelAt(visible.top), marks.origin.y, marks.tileHeight));
    const long long lastRow = std::min<long long>(
        marks.rows - 1, tileOf(scale.y().pixelAt(visible.bottom() - 1), marks.origin.y, marks.tileHeight));
    for (long long row = firstRow; row <= lastRow; ++row)
        for (long long column = firstColumn; column <= lastColumn; ++column) {
            const auto index = std::size_t(row * marks.columns + column);
            const DeviceRect block = blockOfTile(marks, scale, int(column), int(row));
            if (block.intersected(visible).empty())
                continue;
            if (index < marks.palettes.size())
                if (const std::optional<DeviceRect> box = labelIn(block, marks.palettes[index], font))
                    overlay.labels.push_back({*box, std::size_t(marks.palettes[index])});
            if (index >= marks.marks.size() || marks.marks[index] == core::TileMark::First)
                continue;
            const long long side = std::max(2LL, std::min(block.width, block.height) / 4);
            const DeviceRect square{block.right() - side, block.bottom() - side, side, side};
            (marks.marks[index] == core::TileMark::Repeat ? overlay.repeats : overlay.flippedRepeats).push_back(square);
        }
    return overlay;
}

}  // namespace palcut::view
