#include "core/plan/PieceColors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <unordered_map>

namespace palcut::core {

namespace {

// Below this many pieces one thread does them all.
constexpr std::size_t PiecesPerThread = 4096;
constexpr unsigned MaxThreads = 8;

// The picture's rows, found once rather than by a call for each row of each piece.
struct Rows {
    explicit Rows(const image::Bitmap& picture)
        : top(picture.scanLine(0)), step(picture.height() > 1 ? picture.scanLine(1) - top : 0)
    {
    }
    const std::uint8_t* row(int y) const { return top + step * y; }

    const std::uint8_t* top;
    std::ptrdiff_t step;
};

// A byte a sheet index, set for each pixel: stores that need no branch and
// wait for no earlier pixel, where setting bits in four words would do one or
// the other. The groups of 8 indices touched are noted in a register, and
// only they are gathered into bits and cleared after each piece.
class Seen {
public:
    ColorSet indicesOf(const Rows& rows, Rect piece)
    {
        std::uint32_t touched = 0;
        for (int y = piece.top; y < piece.top + piece.height; ++y) {
            const std::uint8_t* row = rows.row(y) + piece.left;
            for (int x = 0; x < piece.width; ++x) {
                seen_[row[x]] = 1;
                touched |= std::uint32_t(1) << (row[x] >> 3);
            }
        }
        std::array<std::uint64_t, 4> words{};
        for (; touched != 0; touched &= touched - 1) {
            const auto group = std::size_t(std::countr_zero(touched));
            std::uint64_t bits = 0;
            for (std::size_t k = 0; k < 8; ++k)
                bits |= std::uint64_t(seen_[group * 8 + k]) << k;
            words[group / 8] |= bits << (8 * (group % 8));
            std::memset(seen_.data() + group * 8, 0, 8);
        }
        return ColorSet::fromWords(words);
    }

private:
    std::array<std::uint8_t, 256> seen_{};
};

// The set numbers of 8 x 8 tiles seen lately, by their pixels: a tile map
// repeats a few hundred tiles thousands of times, and comparing a tile's 64
// bytes with those of one seen costs a tenth of going through its pixels.
// One place for each hash, a later tile taking it over.
class RecentTiles {
public:
    static constexpr int Side = 8;
    using Pixels = std::array<std::uint64_t, Side>;

    RecentTiles() : entries_(Entries) {}

    static Pixels pixelsOf(const Rows& rows, Rect tile)
    {
        Pixels pixels;
        for (int y = 0; y < Side; ++y)
            std::memcpy(&pixels[std::size_t(y)], rows.row(tile.top + y) + tile.left, Side);
        return pixels;
    }
    // The number of the set of a tile of these pixels, -1 when not known.
    int numberOf(const Pixels& pixels) const
    {
        const Entry& entry = entries_[placeOf(pixels)];
        return entry.number >= 0 && entry.pixels == pixels ? entry.number : -1;
    }
    void keep(const Pixels& pixels, int number) { entries_[placeOf(pixels)] = {pixels, number}; }

private:
    static constexpr std::size_t Entries = 1024;
    struct Entry {
        Pixels pixels{};
        int number = -1;
    };
    static std::size_t placeOf(const Pixels& pixels)
    {
        std::uint64_t h = 0;
        for (const std::uint64_t row : pixels)
            h = (h ^ row) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h >> 54);
    }

    std::vector<Entry> entries_;
};

// The distinct sets of pieces [begin, end) into `sets`, numbered from 0 in
// their order, each piece's number into setOf.
void distinctIndices(const Rows& rows, std::span<const Rect> pieces, std::size_t begin, std::size_t end,
                     std::vector<ColorSet>& sets, std::vector<int>& setOf)
{
    Seen seen;
    std::unordered_map<ColorSet, int, ColorSetHash> known;
    const auto numberOf = [&](Rect piece) {
        const auto [at, added] = known.try_emplace(seen.indicesOf(rows, piece), int(sets.size()));
        if (added)
            sets.push_back(at->first);
        return at->second;
    };
    RecentTiles recent;
    for (std::size_t i = begin; i < end; ++i) {
        const Rect piece = pieces[i];
        if (piece.width != RecentTiles::Side || piece.height != RecentTiles::Side) {
            setOf[i] = numberOf(piece);
            continue;
        }
        const RecentTiles::Pixels pixels = RecentTiles::pixelsOf(rows, piece);
        int number = recent.numberOf(pixels);
        if (number < 0) {
            number = numberOf(piece);
            recent.keep(pixels, number);
        }
        setOf[i] = number;
    }
}

}  // namespace

PieceIndices pieceIndices(const image::Bitmap& picture, std::span<const Rect> pieces)
{
    PieceIndices all;
    all.setOf.resize(pieces.size());
    if (pieces.empty())
        return all;
    const Rows rows(picture);
    const unsigned threads = unsigned(std::clamp<std::size_t>(
        pieces.size() / PiecesPerThread, 1, std::min(MaxThreads, std::max(1u, std::thread::hardware_concurrency()))));
    // Each thread numbers the sets of its share of the pieces; the numbers
    // are then made one, in the order of the shares.
    const std::size_t share = (pieces.size() + threads - 1) / threads;
    const auto begin = [&](unsigned t) { return std::min(pieces.size(), t * share); };
    std::vector<std::vector<ColorSet>> sets(threads);
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back([&, t] { distinctIndices(rows, pieces, begin(t), begin(t + 1), sets[t], all.setOf); });
    distinctIndices(rows, pieces, 0, begin(1), sets[0], all.setOf);
    for (std::thread& helper : helpers)
        helper.join();

    std::unordered_map<ColorSet, int, ColorSetHash> known;
    for (unsigned t = 0; t < threads; ++t) {
        std::vector<int> number;
        for (const ColorSet& set : sets[t]) {
            const auto [at, added] = known.try_emplace(set, int(all.sets.size()));
            if (added)
                all.sets.push_back(set);
            number.push_back(at->second);
        }
        for (std::size_t i = begin(t); i < begin(t + 1); ++i)
            all.setOf[i] = number[std::size_t(all.setOf[i])];
    }
    return all;
}

ColorSet colorsOf(const ColorSet& indices, const FirstEntryMap& firstEntries)
{
    ColorSet colours;
    indices.forEach([&](int i) { colours.add(firstEntries[std::size_t(i)]); });
    return colours;
}

}  // namespace palcut::core
