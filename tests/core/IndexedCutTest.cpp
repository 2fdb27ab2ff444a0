#include "core/IndexedCut.h"

#include "bmp/BmpFile.h"
#include "core/ColorAnalysis.h"
#include "core/CompactPalette.h"
#include "core/OutputPlan.h"
#include "png/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace palcut::core {
namespace {

using image::Bitmap;

constexpr PaletteEntry WhiteEntry{255, 255, 255, 0};

// A picture whose palette repeats a few colours, with pure white at `whiteAt`
// (when not negative), and pixels drawn from `indexCount` of its indices: few
// indices give the frames few colours, so every output depth turns up. Every
// other picture has transparency too, some of its repeated colours at other
// opacities, white among them.
Bitmap randomPicture(std::mt19937& rng, int width, int height, int whiteAt, int indexCount)
{
    std::vector<PaletteEntry> pool(1 + rng() % 6);
    for (PaletteEntry& colour : pool)
        colour = {std::uint8_t(rng() % 255), std::uint8_t(rng()), std::uint8_t(rng()), 0};
    std::vector<PaletteEntry> palette(PaletteSize);
    for (PaletteEntry& entry : palette) {
        entry = pool[rng() % pool.size()];
        entry.peFlags = std::uint8_t(rng() % 2 * 4);  // flags take no part in matching
    }
    if (whiteAt >= 0) {
        palette[std::size_t(whiteAt)] = WhiteEntry;
        palette[rng() % PaletteSize] = {255, 255, 255, 1};  // perhaps a second, later or earlier
    }
    std::vector<std::uint8_t> alpha;
    if (rng() % 2 == 0) {
        alpha.resize(rng() % PaletteSize);
        for (std::uint8_t& opacity : alpha)
            opacity = std::array<std::uint8_t, 4>{0, 128, 255, 255}[rng() % 4];
    }
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(indexCount));
    for (std::uint8_t& index : indices)
        index = std::uint8_t(rng());
    Bitmap picture = Bitmap::indexed(8, width, height);
    picture.setPalette(palette);
    picture.setAlpha(alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = indices[rng() % indices.size()];
    return picture;
}

std::string describe(const Bitmap& picture, Rect frame)
{
    return "picture " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + ", frame " +
        std::to_string(frame.left) + "," + std::to_string(frame.top) + " " + std::to_string(frame.width) + "x" +
        std::to_string(frame.height);
}

// The cut from indices against the window's path: the region's analysis, then
// the compact palette at the chosen depth with the kept-first colour, compared
// as written BMP and PNG files.
void expectSameAsRegionPath(const Bitmap& picture, Rect frame, std::optional<int> kept = std::nullopt)
{
    SCOPED_TRACE(describe(picture, frame) + (kept ? ", kept " + std::to_string(*kept) : ""));
    const PaletteTable table = paletteTableOf(picture);
    const Analysis analysis = analyseRegion(&picture, table, frame);
    const IndexedCut cut(picture);

    const UsedColors colours = cut.analyse(frame);
    ASSERT_EQ(colours.used, analysis.used);
    ASSERT_EQ(colours.colorCount, analysis.colorCount);
    ASSERT_EQ(colours.bitDepth, analysis.bitDepth);

    const OutputPlan plan = planOutput(colours, cut.firstEntries(), {kept, std::nullopt, false});
    const Bitmap rendered = render(cut, frame, plan);
    const Bitmap saved = outputBitmap(analysis.region, analysis.used, analysis.bitDepth, table, kept, picture.alpha());
    ASSERT_EQ(bmp::encode(rendered), bmp::encode(saved));
    ASSERT_EQ(rendered.alpha(), saved.alpha());
    ASSERT_EQ(png::encode(rendered), png::encode(saved));
}

struct Case {
    const char* name;
    int width, height;
    int whiteAt;
    int indexCount;
    Rect frame;
};

TEST(IndexedCut, FixedFramesMatchTheRegionPath)
{
    const Case cases[] = {
        {"whole picture", 20, 15, -1, 256, {0, 0, 20, 15}},
        {"inside", 20, 15, 30, 256, {3, 4, 10, 8}},
        {"crosses left", 20, 15, 30, 5, {-4, 2, 10, 8}},
        {"crosses top", 20, 15, -1, 5, {2, -6, 10, 8}},
        {"crosses right", 20, 15, 0, 3, {15, 2, 10, 8}},
        {"crosses bottom", 20, 15, 255, 3, {2, 10, 10, 8}},
        {"covers the picture and more", 20, 15, 200, 2, {-3, -3, 26, 21}},
        {"wholly outside, with white", 20, 15, 100, 256, {40, 40, 5, 5}},
        {"wholly outside, no white", 20, 15, -1, 256, {-10, 0, 5, 5}},
        {"far outside", 20, 15, 7, 256, {2147483600, -2147483600, 30, 30}},
        {"1x1 inside", 20, 15, -1, 256, {19, 14, 1, 1}},
        {"1x1 outside", 20, 15, 9, 256, {20, 14, 1, 1}},
        {"zero width", 20, 15, 9, 256, {3, 3, 0, 5}},
        {"zero height", 20, 15, -1, 256, {3, 3, 5, 0}},
        {"one index, odd width", 33, 3, -1, 1, {0, 0, 33, 3}},
        {"two indices, white outside", 9, 9, 50, 2, {-1, -1, 11, 3}},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap picture = randomPicture(rng, c.width, c.height, c.whiteAt, c.indexCount);
        expectSameAsRegionPath(picture, c.frame);
        for (const int kept : {0, 9, 255})
            expectSameAsRegionPath(picture, c.frame, kept);
    }
}

TEST(IndexedCut, RandomFramesMatchTheRegionPath)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        const int width = 1 + int(rng() % 40);
        const int height = 1 + int(rng() % 40);
        const int whiteAt = rng() % 2 == 0 ? -1 : int(rng() % PaletteSize);
        const int indexCount = rng() % 3 == 0 ? 256 : 1 + int(rng() % 20);
        const Bitmap picture = randomPicture(rng, width, height, whiteAt, indexCount);
        for (int f = 0; f < 5; ++f) {
            const Rect frame{int(rng() % 100) - 50, int(rng() % 100) - 50, int(rng() % 60), int(rng() % 60)};
            expectSameAsRegionPath(picture, frame);
            expectSameAsRegionPath(picture, frame, int(rng() % PaletteSize));
            if (HasFatalFailure())
                return;
        }
    }
}

// Large frames take other roads: two pixels at once through a table of pairs
// at 4 bits, and two halves of rows at once past a million pixels. Frames over
// the whole picture, inside it and reaching past each edge, at every depth.
TEST(IndexedCut, LargeFramesMatchTheRegionPath)
{
    std::mt19937 rng(77);
    std::set<int> depths;
    for (const int indexCount : {2, 12, 40}) {
        SCOPED_TRACE(std::to_string(indexCount) + " indices");
        // Distinct colours, white among them: the frame's indices are its colours.
        std::vector<PaletteEntry> palette(PaletteSize);
        for (int i = 0; i < PaletteSize; ++i)
            palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(rng()), 7, 0};
        palette[200] = WhiteEntry;
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(indexCount));
        for (std::uint8_t& index : indices)
            index = std::uint8_t(rng());
        Bitmap picture = Bitmap::indexed(8, 1201, 1000);
        picture.setPalette(palette);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.scanLine(y)[x] = indices[rng() % indices.size()];
        for (const Rect frame : {Rect{0, 0, 1201, 1000}, Rect{3, 2, 1101, 997}, Rect{-5, 100, 1210, 300},
                                 Rect{1, -7, 301, 300}, Rect{0, 500, 1201, 600}}) {
            expectSameAsRegionPath(picture, frame);
            if (HasFatalFailure())
                return;
            depths.insert(outputBitsPerPixel(IndexedCut(picture).analyse(frame).bitDepth));
        }
    }
    EXPECT_EQ(depths, (std::set<int>{1, 4, 8}));
}

// A written palette other than the compact one (reordered, with an unused
// colour, at a larger depth) is converted as convertRegion converts the region.
TEST(IndexedCut, ChosenPaletteAndDepthMatchConvertRegion)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        const Bitmap picture = randomPicture(rng, 1 + int(rng() % 30), 1 + int(rng() % 30),
                                             rng() % 2 == 0 ? -1 : int(rng() % PaletteSize), 1 + int(rng() % 6));
        const Rect frame{int(rng() % 40) - 10, int(rng() % 40) - 10, 1 + int(rng() % 30), 1 + int(rng() % 30)};
        SCOPED_TRACE(describe(picture, frame));
        const IndexedCut cut(picture);
        const UsedColors colours = cut.analyse(frame);
        std::vector<int> entries;
        for (int i = 0; i < PaletteSize; ++i)
            if (colours.used[std::size_t(i)] != 0)
                entries.push_back(i);
        std::shuffle(entries.begin(), entries.end(), rng);
        // An entry whose colour the frame does not use goes first, when there is one.
        for (int i = 0; i < PaletteSize; ++i)
            if (colours.used[std::size_t(cut.firstEntries()[std::size_t(i)])] == 0) {
                entries.insert(entries.begin(), i);
                break;
            }
        const int bitsPerPixel = entries.size() <= 2 && rng() % 2 == 0 ? 1
            : entries.size() <= 16 && rng() % 2 == 0                   ? 4
                                                                       : 8;
        std::vector<PaletteEntry> palette;
        for (const int entry : entries)
            palette.push_back(cut.table()[std::size_t(entry)]);
        std::vector<std::uint8_t> alpha;
        for (const int entry : entries)
            alpha.push_back(opacityOf(picture.alpha(), std::size_t(entry)));
        const Analysis analysis = analyseRegion(&picture, cut.table(), frame);
        const Bitmap rendered = cut.render(frame, bitsPerPixel, entries);
        const Bitmap converted = convertRegion(analysis.region, bitsPerPixel, palette, alpha);
        ASSERT_EQ(bmp::encode(rendered), bmp::encode(converted));
        ASSERT_EQ(rendered.alpha(), converted.alpha());
    }
}

TEST(IndexedCut, KeepingIndicesKeepsRepeatedColoursApartAndFillsWithTheNearestToWhite)
{
    std::mt19937 rng(3);
    const Bitmap picture = randomPicture(rng, 7, 5, -1, 256);
    const IndexedCut cut(picture);
    const Rect frame{-2, 1, 10, 6};
    const Bitmap kept = cut.renderKeepingIndices(frame);
    ASSERT_EQ(kept.bitsPerPixel(), 8);
    ASSERT_EQ(kept.palette(), std::vector<PaletteEntry>(cut.table().begin(), cut.table().end()));
    ASSERT_EQ(kept.alpha(), picture.alpha());
    const int white = nearestEntry(WhiteEntry, kept.palette(), kept.alpha());
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int px = frame.left + x, py = frame.top + y;
            const bool inside = px >= 0 && py >= 0 && px < picture.width() && py < picture.height();
            ASSERT_EQ(kept.scanLine(y)[x], inside ? picture.scanLine(py)[px] : white) << "at " << x << "," << y;
        }
}

}  // namespace
}  // namespace palcut::core
