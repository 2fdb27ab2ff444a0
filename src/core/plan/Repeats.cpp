#include "core/plan/PlanInputs.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace palcut::core {

namespace {

// A piece's pixels as bytes, after its size: through `entries` (a
// sub-palette's) when given, as they are in the sheet otherwise.
std::string pixelsOf(const image::Bitmap& picture, Rect rect, const std::array<int, 256>* entries)
{
    std::string bytes(8 + std::size_t(rect.width) * std::size_t(rect.height), '\0');
    const auto put = [&](std::size_t at, int value) {
        for (int k = 0; k < 4; ++k)
            bytes[at + std::size_t(k)] = char((value >> (8 * k)) & 0xFF);
    };
    put(0, rect.width);
    put(4, rect.height);
    std::size_t at = 8;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* row = picture.scanLine(y) + rect.left;
        for (int x = 0; x < rect.width; ++x)
            bytes[at++] = char(entries ? (*entries)[row[x]] : row[x]);
    }
    return bytes;
}

// The entries a set of colours is written as with a sub-palette.
ColorSet entriesFor(const ColorSet& colours, const std::array<int, 256>& entryOf)
{
    ColorSet entries;
    colours.forEach([&](int c) { entries.add(entryOf[std::size_t(c)]); });
    return entries;
}

// Each distinct set's sub-palettes, ascending.
std::vector<std::vector<int>> palettesOf(const PlanInputs& inputs, const std::vector<ColorSet>& paletteColours)
{
    std::vector<std::vector<int>> palettes(inputs.colours.size());
    for (std::size_t s = 0; s < inputs.colours.size(); ++s)
        for (std::size_t p = 0; p < paletteColours.size(); ++p)
            if (inputs.colours[s].subsetOf(paletteColours[p]))
                palettes[s].push_back(int(p));
    return palettes;
}

using PiecesByPixels = std::unordered_map<std::string, std::vector<std::size_t>>;

// The pieces that matter, by their pixels (pieces of equal pixels choose
// alike): those with a choice, and those written with the entries that a
// piece with a choice could be written with, since only they can be equal.
PiecesByPixels piecesThatMatter(const PlanInputs& inputs, const std::vector<std::vector<int>>& choices,
                                const std::vector<std::array<int, 256>>& entryOf, const std::vector<int>& planned)
{
    std::unordered_set<ColorSet, ColorSetHash> wanted;
    for (std::size_t s = 0; s < choices.size(); ++s)
        if (choices[s].size() > 1)
            for (const int p : choices[s])
                wanted.insert(entriesFor(inputs.colours[s], entryOf[std::size_t(p)]));
    PiecesByPixels pieces;
    if (wanted.empty())
        return pieces;
    std::vector<int> matters(inputs.colours.size(), -1);
    for (std::size_t piece = 0; piece < inputs.pieces.size(); ++piece) {
        const std::size_t s = std::size_t(inputs.setOf[piece]);
        if (matters[s] < 0)
            matters[s] = choices[s].size() > 1 ||
                wanted.count(entriesFor(inputs.colours[s], entryOf[std::size_t(planned[piece])])) > 0;
        if (matters[s] > 0)
            pieces[pixelsOf(inputs.picture, inputs.pieces.rects[piece], nullptr)].push_back(piece);
    }
    return pieces;
}

}  // namespace

std::vector<int> preferRepeats(const PlanInputs& inputs, const std::vector<ColorSet>& paletteColours,
                               const std::vector<std::array<int, 256>>& entryOf, std::vector<int> planned)
{
    const std::vector<std::vector<int>> choices = palettesOf(inputs, paletteColours);
    const PiecesByPixels piecesOf = piecesThatMatter(inputs, choices, entryOf, planned);
    // Those with the fewest sub-palettes to choose from first, so that choices
    // follow the pieces that had none; then by their pixels, never by the
    // order the pieces came in.
    std::vector<std::pair<std::size_t, const std::string*>> order;
    for (const auto& [pixels, pieces] : piecesOf)
        order.emplace_back(choices[std::size_t(inputs.setOf[pieces.front()])].size(), &pixels);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : *a.second < *b.second;
    });

    // Chosen in place: each piece is in one group of equal pixels, whose
    // planned sub-palette is read before the group's choice is written.
    std::vector<int>& chosen = planned;
    std::unordered_set<std::string> stored;  // the pieces chosen so far, as written
    for (const auto& [count, pixels] : order) {
        const std::vector<std::size_t>& pieces = piecesOf.at(*pixels);
        const std::size_t piece = pieces.front();
        const auto written = [&](int palette) {
            return pixelsOf(inputs.picture, inputs.pieces.rects[piece], &entryOf[std::size_t(palette)]);
        };
        int choice = planned[piece];
        if (stored.count(written(choice)) == 0)
            for (const int p : choices[std::size_t(inputs.setOf[piece])])
                if (p != planned[piece] && stored.count(written(p)) > 0) {
                    choice = p;
                    break;
                }
        stored.insert(written(choice));
        for (const std::size_t same : pieces)
            chosen[same] = choice;
    }
    return std::move(chosen);
}

}  // namespace palcut::core
