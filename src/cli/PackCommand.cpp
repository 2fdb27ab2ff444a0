#include "PackCommand.h"

#include "BatchRun.h"
#include "Failure.h"
#include "Picture.h"
#include "Printable.h"
#include "SpriteSets.h"
#include "base/Counted.h"
#include "base/Version.h"
#include "core/cut/OutputPlan.h"
#include "core/sets/Atlas.h"

#include <iostream>

namespace palcut::cli {

int runPack(const PackArgs& args)
{
    const core::LoadedPicture loaded = loadEightBitPicture(args.input);
    const image::Bitmap& picture = loaded.picture;
    // Names as cut --regions gives its files, so that both data files name the frames alike.
    SetRegions read = readSetRegions(args.regions, {.width = picture.width(),
                                                    .height = picture.height(),
                                                    .extension = core::extensionOf(loaded.format),
                                                    .folder = "",
                                                    .maxRegions = args.maxTiles});
    core::SetOptions options = setOptionsOf(args.set, args.choice, picture, args.input, core::SetPalette::All);
    // Entry 0 fills the atlas between the sprites: the background's colour unless another is chosen.
    options.palette.first = args.choice.first.value_or(options.background);
    const core::SpriteSet set = spriteSetOf(picture, args.regions, std::move(read), options);
    const std::string dataFile = args.dataFile.empty() ? core::defaultAtlasDataFile(args.output) : args.dataFile;
    std::optional<core::AtlasExport> atlas;
    try {
        atlas.emplace(picture, set,
                      core::AtlasRequest{.atlasFile = args.output,
                                         .dataFile = dataFile,
                                         .maxSize = args.maxSize,
                                         .padding = args.padding,
                                         .version = base::Version,
                                         .whenBusy = waitForOtherRuns()});
    } catch (const core::AtlasTooSmall& failure) {
        throw Failure(std::string(failure.what()) + " (--max-size " + std::to_string(args.maxSize) + ")");
    } catch (const core::AtlasError& failure) {
        throw Failure(failure.what());
    }
    if (const int interrupted = runBatch(atlas->batch(), {"pack", "atlas", args.force, {args.input, args.regions}}))
        return interrupted;
    const long long regions = static_cast<long long>(set.regions().size());
    std::cout << "packed: " << base::counted(regions, "region") << ", "
              << base::counted(atlas->stored(), "sprite") << " stored (" << regions - atlas->stored()
              << " alike), " << atlas->width() << " x " << atlas->height() << ", "
              << core::bitsPerPixelText(atlas->atlas().bitsPerPixel()) << "\nwritten: " << printable(args.output)
              << " and the data file " << printable(dataFile) << "\n";
    return 0;
}

}  // namespace palcut::cli
