#include "SpritesCommand.h"

#include "Failure.h"
#include "Picture.h"
#include "RegionsExport.h"
#include "SpriteSets.h"
#include "SpritesUpdate.h"
#include "base/Counted.h"
#include "core/files/DataSheet.h"
#include "core/sprites/Background.h"
#include "core/sprites/ReadingOrder.h"
#include "core/sprites/SpriteFinder.h"
#include "core/sprites/Trim.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <string>
#include <string_view>

namespace palcut::cli {

namespace {

// An area as --in takes it: "X,Y,W,H".
std::string areaText(const core::Rect& area)
{
    return std::to_string(area.left) + "," + std::to_string(area.top) + "," + std::to_string(area.width) + "," +
        std::to_string(area.height);
}

}  // namespace

int runSprites(const SpritesArgs& args)
{
    const core::LoadedPicture loaded = loadEightBitPicture(args.input);
    const image::Bitmap& picture = loaded.picture;
    core::SpriteSearch search;
    // Past int, an index is as much out of range as 256 is.
    search.background = int(std::clamp<long long>(
        args.background.value_or(core::defaultBackgroundEntry(picture, args.exportArgs.choice.first)), INT_MIN,
        INT_MAX));
    search.minWidth = args.minWidth;
    search.minHeight = args.minHeight;
    search.mergeDistance = args.merge;
    search.area = args.area;
    search.maxSprites = args.exportArgs.maxTiles;
    if (args.area && core::searchedArea(picture, search).empty())
        throw Failure("--in " + areaText(*args.area) + " lies wholly outside the picture (" +
                      std::to_string(picture.width()) + " × " + std::to_string(picture.height()) + ")");
    std::vector<core::Rect> boxes = core::findSprites(picture, search);
    if (args.trim) {
        const core::Background background(picture, search.background);
        for (core::Rect& box : boxes)
            box = core::trim(picture, background, box);
    }
    const std::string base = core::sheetBaseName(args.input);
    if (!args.update.empty())
        return updateRegionsFile(loaded, args, search.background, boxes);
    // Written as a sprite set, as cut --regions writes the same regions again.
    core::SetOptions options;
    options.allowEmpty = true;
    options.background = search.background;
    options.ownBase = base;
    const core::SpriteSet set =
        spriteSetOf(picture, args.input, {core::numberedRegions(boxes, base), {}}, options);
    core::RegionExport planned = planRegionsExport(loaded, args.input, {}, args.exportArgs, &set);
    if (args.exportArgs.directory.empty()) {
        // In parts as it is made: a sheet's data file may run to megabytes.
        set.writeDataText(planned.frames(), planned.sheet(),
                          [](std::string_view part) { std::cout.write(part.data(), std::streamsize(part.size())); });
        return 0;
    }
    return writeRegionsExport(planned, args.exportArgs, args.input,
                              "found: " + base::counted(static_cast<long long>(boxes.size()), "sprite") + "\n");
}

}  // namespace palcut::cli
