#pragma once

#include "core/Geometry.h"
#include "core/tiles/TileGrid.h"

#include <string>

namespace palcut::core {

// A tile grid as the user sets it, in the terms of palcut-cli slice: tiles of
// width × height, the first one's top-left at `offset`, `spacing` pixels
// between neighbours.
struct TileLayout {
    int width = 16;
    int height = 16;
    Point offset;
    Point spacing;

    // Tile sizes from 1, offsets and spacings from 0.
    bool valid() const;
    // From one tile's left (top) to the next one's.
    long long stepX() const { return static_cast<long long>(width) + spacing.x; }
    long long stepY() const { return static_cast<long long>(height) + spacing.y; }
    // The whole tiles of the layout over a picture.
    TileGrid over(int pictureWidth, int pictureHeight) const;

    friend bool operator==(const TileLayout&, const TileLayout&) = default;
};

// The window's tile grid: its layout, whether it is shown (and snaps the
// frame), whether "Save Tiles" leaves out repeated tiles, and the console
// target its tiles are checked and saved for (a name of the target table;
// empty: none).
struct TileSettings {
    TileLayout layout;
    bool shown = false;
    bool skipRepeats = false;
    std::string target{};

    friend bool operator==(const TileSettings&, const TileSettings&) = default;
};

}  // namespace palcut::core
