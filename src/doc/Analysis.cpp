#include "doc/Analysis.h"

#include "core/CompactPalette.h"

#include <utility>

namespace palcut::doc {

Analysis analyse(const image::Bitmap& picture, const core::PaletteTable& table, core::Rect frame,
                 std::optional<int> keptFirst)
{
    core::Analysis found = core::analyseRegion(picture.empty() ? nullptr : &picture, table, frame);
    Analysis analysis{true, std::move(found.region), found.used, found.colorCount, found.bitDepth, {}};
    analysis.written = writtenPalette(analysis, picture, table, keptFirst);
    return analysis;
}

core::WrittenPalette writtenPalette(const Analysis& analysis, const image::Bitmap& picture,
                                    const core::PaletteTable& table, std::optional<int> keptFirst)
{
    return core::writtenPalette(analysis.used, analysis.bitDepth, table, picture.alpha(), keptFirst);
}

image::Bitmap writtenImage(const Analysis& analysis, const image::Bitmap& picture, const core::PaletteTable& table,
                           std::optional<int> keptFirst)
{
    return core::outputBitmap(analysis.region, analysis.used, analysis.bitDepth, table, keptFirst, picture.alpha());
}

}  // namespace palcut::doc
