#include "core/plan/PieceColors.h"

#include "core/plan/InParts.h"
#include "core/plan/TileForms.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <unordered_map>

namespace palcut::core {

namespace {

// Below this many pieces one thread does them all.
constexpr std::size_t PiecesPerThread = 4096;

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

// The largest pieces looked up by their bytes (TileForms) before their
// colours are gathered.
constexpr std::size_t MaxFormBytes = 256;

// A piece's pixels row after row, `bytes` holding width x height of them.
void gather(const Rows& rows, Rect piece, std::uint8_t* bytes)
{
    const auto width = std::size_t(piece.width);
    for (int y = piece.top; y < piece.top + piece.height; ++y, bytes += width) {
        const std::uint8_t* row = rows.row(y) + piece.left;
        if (width == 8)
            std::memcpy(bytes, row, 8);
        else
            std::memcpy(bytes, row, width);
    }
}

// The distinct sets of pieces [begin, end) into `sets`, numbered from 0 in
// their order, each piece's number into setOf. Pieces of the first one's
// size, when small, are looked up by their pixels first: one of a form seen
// before has its set.
void distinctIndices(const Rows& rows, std::span<const Rect> pieces, std::size_t begin, std::size_t end,
                     std::vector<ColorSet>& sets, std::vector<int>& setOf)
{
    if (begin == end)
        return;
    Seen seen;
    std::unordered_map<ColorSet, int, ColorSetHash> known;
    const std::size_t formBytes = std::size_t(pieces[begin].width) * std::size_t(pieces[begin].height);
    TileForms forms(formBytes);
    std::vector<int> setOfForm;
    std::array<std::uint8_t, MaxFormBytes> pixels;
    for (std::size_t i = begin; i < end; ++i) {
        const Rect& piece = pieces[i];
        const bool byForm =
            formBytes <= MaxFormBytes && std::size_t(piece.width) * std::size_t(piece.height) == formBytes;
        if (byForm) {
            gather(rows, piece, pixels.data());
            const TileForms::Found found = forms.find(pixels.data());
            if (!found.added) {
                setOf[i] = setOfForm[found.form];
                continue;
            }
        }
        const auto [at, added] = known.try_emplace(seen.indicesOf(rows, piece), int(sets.size()));
        if (added)
            sets.push_back(at->first);
        setOf[i] = at->second;
        if (byForm)
            setOfForm.push_back(at->second);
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
    // Each part numbers the sets of its share of the pieces; the numbers
    // are then made one, in the order of the shares.
    const std::size_t parts = partsFor(pieces.size(), PiecesPerThread);
    const auto begin = [&](std::size_t part) { return pieces.size() * part / parts; };
    std::vector<std::vector<ColorSet>> sets(parts);
    std::vector<std::exception_ptr> failures(parts);
    inParts(pieces.size(), parts, [&](std::size_t part, std::size_t first, std::size_t end) {
        try {
            distinctIndices(rows, pieces, first, end, sets[part], all.setOf);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    std::unordered_map<ColorSet, int, ColorSetHash> known;
    for (std::size_t t = 0; t < parts; ++t) {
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
