#pragma once

#include "ColorAnalysis.h"
#include "PaletteTable.h"

#include <span>
#include <vector>

namespace palcut::core {

// The used entries, all four bytes, in ascending index.
std::vector<PaletteEntry> compactPalette(const PaletteTable& table, const ColorFlags& used);

// Output bits per pixel from the analysis's bit depth: 1 → 1; 2..4 → 4; else 8.
int outputBitsPerPixel(int bitDepth);

// A palettised bitmap of the region at `bitsPerPixel` whose colour table is the
// default table of that depth with entries 0..N-1 replaced by `palette`. A pixel
// of a palette colour gets that colour's first index among 0..N-1; any other
// pixel the index of the nearest colour of the whole table (squared RGB
// distance, ties to the lowest index).
image::Bitmap convertRegion(const Region& region, int bitsPerPixel,
                          std::span<const PaletteEntry> palette);

// What "Save Image" writes: the region at the depth chosen from `bitDepth`,
// with the compact palette of the used entries.
image::Bitmap outputBitmap(const Region& region, const ColorFlags& used, int bitDepth,
                         const PaletteTable& table);

}  // namespace palcut::core
