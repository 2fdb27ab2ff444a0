#include "core/plan/PieceColors.h"

#include "core/plan/HugePages.h"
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

// A share of the pieces gone through on a thread of its own: its distinct
// sets, numbered from 0 in their order, and its forms (TileForms), each
// piece's numbers of both written into the grid's vectors.
struct PartSets {
    std::vector<ColorSet> sets;
    std::vector<std::uint8_t> forms;  // the forms' pixels, form after form
    std::exception_ptr failed;
};

// Pieces of `formBytes` pixels (0: none) are looked up by their pixels
// first: one of a form seen before has its set.
void distinctIndices(const Rows& rows, std::span<const Rect> pieces, std::size_t begin, std::size_t end,
                     std::size_t formBytes, PartSets& part, PieceIndices& all)
{
    Seen seen;
    std::unordered_map<ColorSet, int, ColorSetHash> known;
    TileForms forms(formBytes);
    std::vector<int> setOfForm;
    std::array<std::uint8_t, MaxFormBytes> pixels;
    const bool formsKept = !all.forms.formOf.empty();
    for (std::size_t i = begin; i < end; ++i) {
        const Rect& piece = pieces[i];
        const bool byForm = formBytes > 0 && std::size_t(piece.width) * std::size_t(piece.height) == formBytes;
        if (byForm) {
            gather(rows, piece, pixels.data());
            const TileForms::Found found = forms.find(pixels.data());
            if (formsKept)
                all.forms.formOf[i] = found.form;
            if (!found.added) {
                all.setOf[i] = setOfForm[found.form];
                continue;
            }
        }
        const auto [at, added] = known.try_emplace(seen.indicesOf(rows, piece), int(part.sets.size()));
        if (added)
            part.sets.push_back(at->first);
        all.setOf[i] = at->second;
        if (byForm)
            setOfForm.push_back(at->second);
    }
    if (formsKept)
        part.forms = forms.takeBytes();
}

// The size of pieces looked up by their pixels: the first piece's, when
// small; where forms are to be kept, only when every piece has it.
std::size_t formBytesOf(std::span<const Rect> pieces, bool keepForms)
{
    const std::size_t bytes = std::size_t(pieces[0].width) * std::size_t(pieces[0].height);
    if (bytes > MaxFormBytes)
        return 0;
    if (keepForms)
        for (const Rect& piece : pieces)
            if (std::size_t(piece.width) * std::size_t(piece.height) != bytes)
                return 0;
    return bytes;
}

}  // namespace

PieceIndices pieceIndices(const image::Bitmap& picture, std::span<const Rect> pieces, bool keepForms)
{
    PieceIndices all;
    if (pieces.empty())
        return all;
    // A number a piece, hundreds of thousands for a large grid: the pages
    // taken on several threads before they are cleared.
    all.setOf.reserve(pieces.size());
    takePagesNow(all.setOf.data(), pieces.size() * sizeof(int));
    all.setOf.resize(pieces.size());
    const Rows rows(picture);
    const std::size_t formBytes = formBytesOf(pieces, keepForms);
    if (keepForms && formBytes > 0) {
        all.forms.formOf.reserve(pieces.size());
        takePagesNow(all.forms.formOf.data(), pieces.size() * sizeof(std::uint32_t));
        all.forms.formOf.resize(pieces.size());
    }
    // Each part numbers the sets and forms of its share of the pieces; the
    // numbers are then made one, in the order of the shares.
    const std::size_t parts = partsFor(pieces.size(), PiecesPerThread);
    std::vector<PartSets> shares(parts);
    inParts(pieces.size(), parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        try {
            distinctIndices(rows, pieces, begin, end, formBytes, shares[part], all);
        } catch (...) {
            shares[part].failed = std::current_exception();
        }
    });
    // The shares' sets, and forms, made one, as the same turn up in each share.
    std::unordered_map<ColorSet, int, ColorSetHash> known;
    TileForms forms(formBytes);
    std::vector<std::vector<int>> numbers(parts);
    std::vector<std::vector<std::uint32_t>> formNumbers(parts);
    for (std::size_t t = 0; t < parts; ++t) {
        if (shares[t].failed)
            std::rethrow_exception(shares[t].failed);
        for (const ColorSet& set : shares[t].sets) {
            const auto [at, added] = known.try_emplace(set, int(all.sets.size()));
            if (added)
                all.sets.push_back(set);
            numbers[t].push_back(at->second);
        }
        for (std::size_t at = 0; at < shares[t].forms.size(); at += formBytes)
            formNumbers[t].push_back(forms.find(shares[t].forms.data() + at).form);
    }
    all.forms.pixels = forms.takeBytes();
    inParts(pieces.size(), parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            all.setOf[i] = numbers[part][std::size_t(all.setOf[i])];
        if (!all.forms.formOf.empty())
            for (std::size_t i = begin; i < end; ++i)
                all.forms.formOf[i] = formNumbers[part][all.forms.formOf[i]];
    });
    return all;
}

ColorSet colorsOf(const ColorSet& indices, const FirstEntryMap& firstEntries)
{
    ColorSet colours;
    indices.forEach([&](int i) { colours.add(firstEntries[std::size_t(i)]); });
    return colours;
}

}  // namespace palcut::core
