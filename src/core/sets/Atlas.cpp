#include "core/sets/Atlas.h"

#include "core/cut/IndexedCut.h"
#include "core/palette/PaletteTable.h"
#include "core/palette/UsedColors.h"
#include "core/regions/RegionError.h"
#include "core/sprites/Background.h"
#include "core/sprites/Trim.h"
#include "image/Limits.h"
#include "image/PackedRow.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace palcut::core {

namespace {

// Where each set's palette starts in the atlas's palette, and how many
// entries they take together: one after the other, or K apart.
struct Banks {
    std::vector<int> start;
    int entries = 0;
};

Banks banksOf(const PalettePlan& plan, std::optional<int> k)
{
    Banks banks;
    for (const std::vector<int>& palette : plan.palettes) {
        banks.start.push_back(banks.entries);
        banks.entries += k ? *k : int(palette.size());
    }
    if (banks.entries > PaletteSize)
        throw AtlasError("the sets' " + std::to_string(plan.palettes.size()) + " palettes take " +
                         std::to_string(banks.entries) + " entries together, more than the " +
                         std::to_string(PaletteSize) + " of one picture's palette");
    return banks;
}

// The atlas's palette: each set's colours at their entries; entries a
// palette of K leaves over repeat its entry 0.
void setAtlasPalette(image::Bitmap& atlas, const image::Bitmap& picture, const PalettePlan& plan, const Banks& banks)
{
    const PaletteTable table = paletteTableOf(picture);
    std::vector<PaletteEntry> colours(std::size_t(banks.entries));
    std::vector<std::uint8_t> alpha(std::size_t(banks.entries), 0xFF);
    for (std::size_t p = 0; p < plan.palettes.size(); ++p) {
        const std::size_t start = std::size_t(banks.start[p]);
        const std::size_t end = p + 1 < banks.start.size() ? std::size_t(banks.start[p + 1]) : colours.size();
        const std::vector<int>& palette = plan.palettes[p];
        for (std::size_t e = start; e < end; ++e) {
            const auto index = std::size_t(e - start < palette.size() ? palette[e - start] : palette[0]);
            colours[e] = table[index];
            alpha[e] = opacityOf(picture.alpha(), index);
        }
    }
    atlas.setPalette(colours);
    atlas.setAlpha(std::move(alpha));
}

// A region's pixels as the atlas holds them: entries of the atlas's palette.
struct Piece {
    Rect content;  // in the sheet
    std::vector<std::uint8_t> pixels;  // rows of content.width
};

Piece pieceOf(const IndexedCut& cutter, Rect content, const PalettePlan& plan, std::size_t region, int start)
{
    OutputPlan output = plannedOutput(plan, region);
    output.bitsPerPixel = 8;
    const image::Bitmap cut = cutter.cut(content, output);
    Piece piece{content, std::vector<std::uint8_t>(std::size_t(content.width) * std::size_t(content.height))};
    for (int y = 0; y < content.height; ++y) {
        const std::uint8_t* row = cut.scanLine(y);
        std::uint8_t* out = piece.pixels.data() + std::size_t(y) * std::size_t(content.width);
        for (int x = 0; x < content.width; ++x)
            out[x] = std::uint8_t(row[x] + start);
    }
    return piece;
}

// The key under which alike pieces are stored once: their size and pixels.
std::string keyOf(const Piece& piece)
{
    std::string key(8 + piece.pixels.size(), '\0');
    std::memcpy(key.data(), &piece.content.width, 4);
    std::memcpy(key.data() + 4, &piece.content.height, 4);
    std::memcpy(key.data() + 8, piece.pixels.data(), piece.pixels.size());
    return key;
}

// The message for pieces that fit no atlas of maxSize: the size they need.
AtlasTooSmall tooSmall(std::span<const Size> sizes, int maxSize, int padding)
{
    const std::string most = std::to_string(maxSize) + " × " + std::to_string(maxSize);
    for (long long side = 2LL * maxSize; side <= (1LL << 16); side *= 2)
        if (const std::optional<AtlasLayout> layout = layOutAtlas(sizes, int(side), padding))
            return AtlasTooSmall("the regions need an atlas of " + std::to_string(layout->width) + " × " +
                              std::to_string(layout->height) + ", more than " + most);
    return AtlasTooSmall("the regions need an atlas of more than 65536 × 65536, more than " + most);
}

// The atlas at the depth its palette needs, as a cut is written.
image::Bitmap atlasAtDepth(const image::Bitmap& eightBit, int entries)
{
    const int bits = outputBitsPerPixel(bitDepthFor(entries));
    if (bits == 8)
        return eightBit;
    image::Bitmap packed = image::Bitmap::indexed(bits, eightBit.width(), eightBit.height());
    packed.setPalette(std::span(eightBit.palette()).first(std::min(packed.palette().size(), eightBit.palette().size())));
    packed.setAlpha(eightBit.alpha());
    for (int y = 0; y < eightBit.height(); ++y)
        image::packRow(eightBit.scanLine(y), eightBit.width(), bits, packed.scanLine(y));
    return packed;
}

}  // namespace

// The atlas as the batch asks for it: one file, then the data file.
class AtlasExport::Files : public OutputBatch::Files {
public:
    Files(const image::Bitmap& atlas, std::string name, std::string text)
        : atlas_(atlas), name_(std::move(name)), text_(std::move(text))
    {
    }
    long long count() const override { return 1; }
    std::string name(long long) const override { return name_; }
    std::vector<std::uint8_t> bytes(long long) const override { return encodePicture(atlas_, formatForName(name_)); }
    std::string dataText() const override { return text_; }

private:
    const image::Bitmap& atlas_;
    std::string name_;
    std::string text_;
};

AtlasExport::AtlasExport(const image::Bitmap& picture, const SpriteSet& set, const AtlasRequest& request)
    : batch_(planned(picture, set, request))
{
}

namespace {

// The regions' pixels as the atlas stores them, alike ones once.
struct Pieces {
    std::vector<Rect> written;  // of each region, the part stored
    std::vector<Piece> stored;
    std::vector<std::size_t> storeOf;  // of each region, the piece stored that holds it
    std::vector<std::size_t> firstOf;  // of each piece stored, the first region it holds
};

Pieces piecesOf(const image::Bitmap& picture, const SpriteSet& set, const Banks& banks)
{
    const std::vector<NamedRegion>& regions = set.regions();
    const PalettePlan& plan = *set.palettes();
    const Background background(picture, set.options().background);
    const IndexedCut cutter(picture);
    Pieces pieces;
    std::unordered_map<std::string, std::size_t> storedUnder;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        Rect content = trim(picture, background, regions[i].rect);
        if (content.empty())
            content = {regions[i].rect.left, regions[i].rect.top, 1, 1};
        pieces.written.push_back(content);
        Piece piece = pieceOf(cutter, content, plan, i, banks.start[std::size_t(plan.paletteOf[i])]);
        const auto [at, added] = storedUnder.try_emplace(keyOf(piece), pieces.stored.size());
        if (added) {
            pieces.stored.push_back(std::move(piece));
            pieces.firstOf.push_back(i);
        }
        pieces.storeOf.push_back(at->second);
    }
    return pieces;
}

AtlasLayout layoutOf(const Pieces& pieces, const AtlasRequest& request)
{
    std::vector<Size> sizes;
    for (const Piece& piece : pieces.stored)
        sizes.push_back({piece.content.width, piece.content.height});
    std::optional<AtlasLayout> layout = layOutAtlas(sizes, request.maxSize, request.padding);
    if (!layout)
        throw tooSmall(sizes, request.maxSize, request.padding);
    if (const std::string reason = image::tooLargeReason(layout->width, layout->height, 8); !reason.empty())
        throw AtlasError("the atlas of " + std::to_string(layout->width) + " × " + std::to_string(layout->height) +
                         " is " + reason);
    return std::move(*layout);
}

image::Bitmap atlasOf(const image::Bitmap& picture, const Pieces& pieces, const AtlasLayout& layout,
                      const PalettePlan& plan, const Banks& banks)
{
    image::Bitmap eightBit = image::Bitmap::indexed(8, layout.width, layout.height);
    setAtlasPalette(eightBit, picture, plan, banks);
    for (std::size_t s = 0; s < pieces.stored.size(); ++s) {
        const Piece& piece = pieces.stored[s];
        for (int y = 0; y < piece.content.height; ++y)
            std::memcpy(eightBit.scanLine(layout.places[s].y + y) + layout.places[s].x,
                        piece.pixels.data() + std::size_t(y) * std::size_t(piece.content.width),
                        std::size_t(piece.content.width));
    }
    return atlasAtDepth(eightBit, banks.entries);
}

// The frames in the atlas, before the set gives them their places.
std::vector<DataFrame> atlasFrames(const SpriteSet& set, const Pieces& pieces, const AtlasLayout& layout,
                                   const Banks& banks)
{
    const std::vector<NamedRegion>& regions = set.regions();
    const PalettePlan& plan = *set.palettes();
    std::vector<DataFrame> frames;
    frames.reserve(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::size_t s = pieces.storeOf[i];
        const auto palette = std::size_t(plan.paletteOf[i]);
        DataFrame frame{.fileName = regions[i].name,
                        .rect = {layout.places[s].x, layout.places[s].y, pieces.written[i].width,
                                 pieces.written[i].height},
                        .palette = plan.palettes[palette]};
        if (plan.palettes.size() > 1)
            frame.paletteStart = banks.start[palette];
        if (pieces.firstOf[s] != i)
            frame.sameAs = regions[pieces.firstOf[s]].name;
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace

std::string defaultAtlasDataFile(const std::string& atlasFile)
{
    return std::filesystem::path(atlasFile).replace_extension(".json").string();
}

OutputBatch AtlasExport::planned(const image::Bitmap& picture, const SpriteSet& set, const AtlasRequest& request)
{
    if (set.regions().empty())
        throw RegionError("there are no regions to pack");
    const PalettePlan& plan = *set.palettes();
    const Banks banks = banksOf(plan, set.options().palette.colors);
    const Pieces pieces = piecesOf(picture, set, banks);
    const AtlasLayout layout = layoutOf(pieces, request);
    stored_ = (long long)pieces.stored.size();
    atlas_ = atlasOf(picture, pieces, layout, plan, banks);
    frames_ = set.setFrames(atlasFrames(set, pieces, layout, banks), set.places(pieces.written));
    const std::string name = std::filesystem::path(request.atlasFile).filename().string();
    const DataSheet sheet{.image = request.dataFile.empty() ? name : imageNameFor(request.dataFile, request.atlasFile),
                          .width = atlas_.width(),
                          .height = atlas_.height(),
                          .version = request.version};
    const std::string folder = std::filesystem::path(request.atlasFile).parent_path().string();
    return OutputBatch(std::make_unique<const Files>(atlas_, name, set.placedDataText(frames_, sheet)),
                       folder.empty() ? "." : folder, request.dataFile, request.whenBusy);
}

}  // namespace palcut::core
