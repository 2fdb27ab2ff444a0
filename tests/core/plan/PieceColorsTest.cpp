// The colour sets of a sheet's pieces: tiles that repeat, tiles one pixel
// away from a repeat, and pieces of other sizes over the same pixels, each
// checked against the indices read pixel by pixel.
#include "../PixelArt.h"

#include "core/plan/PieceColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace palcut::core {
namespace {

// 40 patterns of 2-5 indices; a tile's pattern by its place. One tile in 7
// has a pixel of an index no pattern uses, one in 5 its pixels shifted
// along (the same colours, other pixels).
int indexAt(int x, int y)
{
    const int tx = x / 8;
    const int ty = y / 8;
    const int pattern = (tx * 7 + ty * 13) % 40;
    const int place = tx + ty * 1000;
    if (place % 7 == 0 && x % 8 == 3 && y % 8 == 5)
        return 200 + place % 50;
    const int shift = place % 5 == 0 ? tx % 3 + 1 : 0;
    const int colours = 2 + pattern % 4;
    return 1 + pattern * 4 + ((x + shift) * 3 + y) % colours;
}

ColorSet readPixelByPixel(Rect piece)
{
    ColorSet set;
    for (int y = piece.top; y < piece.top + piece.height; ++y)
        for (int x = piece.left; x < piece.left + piece.width; ++x)
            set.add(indexAt(x, y));
    return set;
}

TEST(PieceIndices, EveryPieceGetsTheSetOfItsOwnPixels)
{
    // Enough tiles for several threads.
    const int width = 1024;
    const int height = 512;
    const image::Bitmap picture = support::eightBit(width, height, distinctColours(), indexAt);
    std::vector<Rect> pieces;
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            pieces.push_back({x, y, 8, 8});
    for (int k = 0; k < 300; ++k) {
        pieces.push_back({(k * 37) % (width - 16), (k * 11) % (height - 8), 16, 8});
        pieces.push_back({(k * 41) % (width - 8), (k * 13) % (height - 4), 8, 4});
    }
    const PieceIndices indices = pieceIndices(picture, pieces);
    ASSERT_EQ(indices.setOf.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        ASSERT_EQ(indices.sets[std::size_t(indices.setOf[i])], readPixelByPixel(pieces[i])) << "piece " << i;
    // Each set once, numbered in the order of its first piece.
    std::vector<ColorSet> firsts;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (std::find(firsts.begin(), firsts.end(), indices.sets[std::size_t(indices.setOf[i])]) == firsts.end())
            firsts.push_back(indices.sets[std::size_t(indices.setOf[i])]);
    EXPECT_EQ(firsts, indices.sets);
}

}  // namespace
}  // namespace palcut::core
