#include "TileGrid.h"

#include <algorithm>

namespace palcut::core {

namespace {

// Whole tiles along one axis; 64-bit so that large offsets and spacings cannot overflow.
int tilesAlong(int pictureSize, int tileSize, int offset, int spacing)
{
    const long long room = static_cast<long long>(pictureSize) - offset - tileSize;
    if (room < 0)
        return 0;
    return int(room / (static_cast<long long>(tileSize) + spacing) + 1);
}

int digitsOf(int n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

std::string padded(int n, int digits)
{
    std::string text = std::to_string(n);
    if (text.size() < std::size_t(digits))
        text.insert(0, std::size_t(digits) - text.size(), '0');
    return text;
}

}  // namespace

TileGrid::TileGrid(int pictureWidth, int pictureHeight, int tileWidth, int tileHeight, Point offset, Point spacing)
    : tileWidth_(tileWidth),
      tileHeight_(tileHeight),
      offset_(offset),
      spacing_(spacing),
      rows_(tilesAlong(pictureHeight, tileHeight, offset.y, spacing.y)),
      columns_(tilesAlong(pictureWidth, tileWidth, offset.x, spacing.x)),
      digits_(digitsOf(std::max(rows_, columns_) - 1))
{
}

Rect TileGrid::tile(int row, int column) const
{
    return {offset_.x + column * (tileWidth_ + spacing_.x), offset_.y + row * (tileHeight_ + spacing_.y), tileWidth_,
            tileHeight_};
}

std::string TileGrid::fileName(const std::string& name, int row, int column, std::string_view extension) const
{
    return name + "_" + padded(row, digits_) + "_" + padded(column, digits_) + std::string(extension);
}

}  // namespace palcut::core
