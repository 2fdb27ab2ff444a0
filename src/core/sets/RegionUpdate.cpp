#include "core/sets/RegionUpdate.h"

#include "core/cut/IndexedCut.h"
#include "core/plan/ColorSet.h"
#include "core/sets/Animations.h"
#include "core/sprites/Trim.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace palcut::core {

namespace {

// The sprites lying over each square of a grid on the picture, to find
// those a rectangle overlaps without looking at all of them.
class SpriteGrid {
public:
    SpriteGrid(std::span<const Rect> sprites, int width, int height)
        : columns_(width / Cell + 1), rows_(height / Cell + 1), cells_(std::size_t(columns_) * std::size_t(rows_)),
          sprites_(sprites), seen_(sprites.size(), 0)
    {
        for (std::size_t s = 0; s < sprites.size(); ++s)
            forCells(sprites[s], [&](std::vector<std::uint32_t>& cell) { cell.push_back(std::uint32_t(s)); });
    }

    // visit(sprite) once for each sprite that shares a pixel with `rect`.
    template <typename Visit>
    void overlapping(Rect rect, Visit&& visit)
    {
        ++stamp_;
        forCells(rect, [&](const std::vector<std::uint32_t>& cell) {
            for (const std::uint32_t s : cell)
                if (seen_[s] != stamp_) {
                    seen_[s] = stamp_;
                    if (!sprites_[s].intersected(rect).empty())
                        visit(std::size_t(s));
                }
        });
    }

private:
    static constexpr int Cell = 64;

    template <typename Visit>
    void forCells(Rect rect, Visit&& visit)
    {
        const int x0 = std::clamp(rect.left / Cell, 0, columns_ - 1);
        const int y0 = std::clamp(rect.top / Cell, 0, rows_ - 1);
        const int x1 = std::clamp((rect.left + rect.width - 1) / Cell, 0, columns_ - 1);
        const int y1 = std::clamp((rect.top + rect.height - 1) / Cell, 0, rows_ - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                visit(cells_[std::size_t(y) * std::size_t(columns_) + std::size_t(x)]);
    }

    int columns_;
    int rows_;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::span<const Rect> sprites_;
    std::vector<std::uint32_t> seen_;
    std::uint32_t stamp_ = 0;
};

// What a sprite looks like, as far as a region's data file remembers it:
// its size and its colours other than the background's.
struct Signature {
    int width = 0;
    int height = 0;
    ColorSet colours;
    friend bool operator==(const Signature&, const Signature&) = default;
};

struct SignatureHash {
    std::size_t operator()(const Signature& s) const
    {
        return ColorSetHash()(s.colours) ^ (std::size_t(s.width) * 0x9E3779B1u + std::size_t(s.height));
    }
};

double overlapOf(Rect a, Rect b)
{
    const Rect both = a.intersected(b);
    const double shared = double(both.width) * both.height;
    return shared / (double(a.width) * a.height + double(b.width) * b.height - shared);
}

double distanceOf(Rect a, Rect b)
{
    const double dx = (a.left + a.width / 2.0) - (b.left + b.width / 2.0);
    const double dy = (a.top + a.height / 2.0) - (b.top + b.height / 2.0);
    return dx * dx + dy * dy;
}

class Matcher {
public:
    Matcher(const image::Bitmap& picture, const Background& background, std::span<const NamedRegion> regions,
            std::span<const std::vector<int>> palettes, std::span<const Rect> sprites);

    void keepFraming();
    void matchOverlapping();
    void matchMovedAway();
    RegionUpdate result(std::vector<NamedRegion> regions, std::string_view base) const;

private:
    // Worked out once, when first asked for: most sprites never are.
    const Signature& spriteSignature(std::size_t sprite);
    std::optional<Signature> regionSignature(std::size_t region) const;

    const Background& background_;
    std::span<const NamedRegion> regions_;
    std::span<const std::vector<int>> palettes_;
    std::span<const Rect> sprites_;
    IndexedCut cutter_;
    SpriteGrid grid_;
    std::vector<bool> holds_;  // of each region: a pixel that is not background
    std::vector<bool> kept_;  // of each region: it stays as it is
    std::vector<long long> spriteOf_;  // of each region: the sprite it follows, -1 for none
    std::vector<bool> taken_;  // of each sprite: a region's
    std::vector<std::optional<Signature>> signatures_;  // of each sprite
};

Matcher::Matcher(const image::Bitmap& picture, const Background& background, std::span<const NamedRegion> regions,
                 std::span<const std::vector<int>> palettes, std::span<const Rect> sprites)
    : background_(background), regions_(regions), palettes_(palettes), sprites_(sprites),
      cutter_(picture), grid_(sprites, picture.width(), picture.height()), holds_(regions.size()),
      kept_(regions.size(), false), spriteOf_(regions.size(), -1), taken_(sprites.size(), false),
      signatures_(sprites.size())
{
    for (std::size_t r = 0; r < regions.size(); ++r)
        holds_[r] = holdsSprite(picture, background, regions[r].rect);
}

const Signature& Matcher::spriteSignature(std::size_t sprite)
{
    std::optional<Signature>& known = signatures_[sprite];
    if (!known) {
        const UsedColors used = cutter_.analyse(sprites_[sprite]);
        known = Signature{sprites_[sprite].width, sprites_[sprite].height, {}};
        for (int i = 0; i < PaletteSize; ++i)
            if (used.used[std::size_t(i)] != 0 && !background_.contains(std::uint8_t(i)))
                known->colours.add(i);
    }
    return *known;
}

std::optional<Signature> Matcher::regionSignature(std::size_t region) const
{
    if (region >= palettes_.size() || palettes_[region].empty())
        return std::nullopt;
    Signature signature{regions_[region].rect.width, regions_[region].rect.height, {}};
    for (const int index : palettes_[region]) {
        const int entry = cutter_.firstEntries()[std::size_t(index)];
        if (!background_.contains(std::uint8_t(entry)))
            signature.colours.add(entry);
    }
    return signature;
}

void Matcher::keepFraming()
{
    for (std::size_t r = 0; r < regions_.size(); ++r) {
        if (!holds_[r])
            continue;
        const Rect& rect = regions_[r].rect;
        bool crossed = false;
        std::vector<std::size_t> inside;
        grid_.overlapping(rect, [&](std::size_t s) {
            crossed = crossed || sprites_[s].intersected(rect) != sprites_[s];
            inside.push_back(s);
        });
        if (crossed)
            continue;
        kept_[r] = true;
        for (const std::size_t s : inside)
            taken_[s] = true;
    }
}

void Matcher::matchOverlapping()
{
    struct Pair {
        double overlap;
        bool alike;
        std::size_t region;
        std::size_t sprite;
    };
    std::vector<Pair> pairs;
    for (std::size_t r = 0; r < regions_.size(); ++r) {
        if (kept_[r])
            continue;
        const std::optional<Signature> remembered = regionSignature(r);
        grid_.overlapping(regions_[r].rect, [&](std::size_t s) {
            if (!taken_[s])
                pairs.push_back({overlapOf(regions_[r].rect, sprites_[s]),
                                 remembered && *remembered == spriteSignature(s), r, s});
        });
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return std::tie(b.overlap, b.alike, a.region, a.sprite) < std::tie(a.overlap, a.alike, b.region, b.sprite);
    });
    for (const Pair& pair : pairs)
        if (spriteOf_[pair.region] < 0 && !taken_[pair.sprite]) {
            spriteOf_[pair.region] = (long long)pair.sprite;
            taken_[pair.sprite] = true;
        }
}

void Matcher::matchMovedAway()
{
    std::unordered_map<Signature, std::vector<std::size_t>, SignatureHash> free;
    bool looked = false;
    for (std::size_t r = 0; r < regions_.size(); ++r) {
        const std::optional<Signature> remembered = regionSignature(r);
        if (kept_[r] || holds_[r] || spriteOf_[r] >= 0 || !remembered)
            continue;
        // The sprites left over, by their looks, once a region is left to look for its own.
        if (!looked)
            for (std::size_t s = 0; s < sprites_.size(); ++s)
                if (!taken_[s])
                    free[spriteSignature(s)].push_back(s);
        looked = true;
        const auto alike = free.find(*remembered);
        if (alike == free.end())
            continue;
        std::optional<std::size_t> nearest;
        for (const std::size_t s : alike->second)
            if (!taken_[s] && (!nearest || distanceOf(sprites_[s], regions_[r].rect) <
                                               distanceOf(sprites_[*nearest], regions_[r].rect)))
                nearest = s;
        if (nearest) {
            spriteOf_[r] = (long long)*nearest;
            taken_[*nearest] = true;
        }
    }
}

// The highest number of a region named "<base>_<n>" and the widest n, to go on from.
std::pair<long long, std::size_t> numberedSoFar(std::span<const NamedRegion> regions, std::string_view base)
{
    long long highest = -1;
    std::size_t width = 1;
    for (const NamedRegion& region : regions) {
        const std::optional<FrameNumber> number = frameNumberOf(region.name);
        if (!number || number->animation != base)
            continue;
        std::string_view name = region.name;
        if (name.size() > 4 && name[name.size() - 4] == '.')
            name.remove_suffix(4);
        highest = std::max(highest, number->number);
        width = std::max(width, name.size() - name.find_last_of("/_") - 1);
    }
    return {highest, width};
}

RegionUpdate Matcher::result(std::vector<NamedRegion> regions, std::string_view base) const
{
    RegionUpdate update;
    for (std::size_t r = 0; r < regions.size(); ++r) {
        if (spriteOf_[r] >= 0 && regions[r].rect != sprites_[std::size_t(spriteOf_[r])]) {
            regions[r].rect = sprites_[std::size_t(spriteOf_[r])];
            update.moved.push_back(r);
        } else if (spriteOf_[r] < 0 && !holds_[r]) {
            update.leftOnBackground.push_back(r);
        }
    }
    auto [number, width] = numberedSoFar(regions, base);
    for (std::size_t s = 0; s < sprites_.size(); ++s) {
        if (taken_[s])
            continue;
        std::string digits = std::to_string(++number);
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        update.added.push_back(regions.size());
        regions.push_back({std::string(base) + "_" + digits, sprites_[s]});
    }
    update.regions = std::move(regions);
    return update;
}

}  // namespace

RegionUpdate updateRegions(const image::Bitmap& picture, const Background& background,
                           std::vector<NamedRegion> regions, std::span<const std::vector<int>> palettes,
                           std::span<const Rect> sprites, std::string_view base)
{
    Matcher matcher(picture, background, regions, palettes, sprites);
    matcher.keepFraming();
    matcher.matchOverlapping();
    matcher.matchMovedAway();
    return matcher.result(std::move(regions), base);
}

}  // namespace palcut::core
