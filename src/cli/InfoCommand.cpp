#include "InfoCommand.h"

#include "Picture.h"
#include "bmp/BmpFile.h"
#include "core/ColorAnalysis.h"

#include <algorithm>
#include <iostream>

namespace palcut::cli {

namespace {

// Pixels analysed at a time: bounds the region bitmap the analysis builds.
constexpr int BandPixels = 1 << 20;

// The whole picture's used entries, analysed in bands of rows. No band reaches
// outside the picture, so each pixel flags what it would flag in one analysis
// of the whole picture.
core::ColorFlags usedEntries(const bmp::Bitmap& picture, const core::PaletteTable& table)
{
    core::ColorFlags used{};
    const int bandRows = std::max(1, BandPixels / picture.width());
    for (int top = 0; top < picture.height(); top += bandRows) {
        const core::Rect band{0, top, picture.width(), std::min(bandRows, picture.height() - top)};
        const core::Analysis analysis = core::analyseRegion(&picture, table, band);
        for (int i = 0; i < core::PaletteSize; ++i)
            used[i] |= analysis.used[i];
    }
    return used;
}

}  // namespace

int runInfo(const InfoArgs& args)
{
    const bmp::Bitmap picture = bmp::loadFromFile(args.input);
    std::cout << "size: " << picture.width() << " x " << picture.height() << "\n"
              << "pixel format: " << describeFormat(picture.pixelFormat()) << "\n"
              << std::flush;
    requireEightBit(picture, args.input);

    const core::ColorFlags used = usedEntries(picture, core::paletteTableOf(picture));
    const int count = int(std::count_if(used.begin(), used.end(), [](std::uint8_t f) { return f != 0; }));
    std::cout << "palette entries used: " << count << "\n"
              << "bit depth: " << core::bitDepthFor(count) << "\n";
    return 0;
}

}  // namespace palcut::cli
