#include "SliceCommand.h"

#include "BatchRun.h"
#include "Failure.h"
#include "Picture.h"
#include "Printable.h"
#include "base/Counted.h"
#include "core/files/DataSheet.h"
#include "core/tiles/SliceJob.h"

#include <iostream>
#include <string>

namespace palcut::cli {

namespace {

using base::counted;

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

void printTiled(const core::TiledTileset& tiled, const std::string& prefix)
{
    std::cout << "tileset: " << counted(tiled.storedTiles(), "tile") << " in " << printable(prefix + ".png") << " ("
              << tiled.columns() << " x " << tiled.rows() << "), " << printable(prefix + ".tsj") << "\n"
              << "map: " << printable(prefix + ".tmj") << ", "
              << counted(static_cast<long long>(tiled.cells().size()), "cell") << ", " << tiled.flippedCells()
              << " of them flipped\n";
}

}  // namespace

int runSlice(const SliceArgs& args)
{
    const core::LoadedPicture loaded = loadEightBitPicture(args.input);
    const image::Bitmap& picture = loaded.picture;
    const core::TileGrid grid(picture.width(), picture.height(), args.tileWidth, args.tileHeight, args.offset,
                              args.spacing);
    if (grid.count() == 0)
        throw Failure("no whole " + sizeText(args.tileWidth, args.tileHeight) + " tile fits in the " +
                      sizeText(picture.width(), picture.height()) + " picture at offset " +
                      std::to_string(args.offset.x) + "," + std::to_string(args.offset.y));

    // Every tile is decided before any is written, so that a refusal leaves no files.
    const core::SliceJob job(picture,
                             {.grid = grid,
                              .area = {0, 0, picture.width(), picture.height()},
                              .unique = args.unique,
                              .choice = args.choice,
                              .folder = args.directory,
                              .name = core::sheetBaseName(args.input),
                              .maxTiles = args.maxTiles,
                              .format = args.format.value_or(loaded.format),
                              .dataFile = args.dataFile,
                              .sheet = core::dataSheetOf(args.input, picture.width(), picture.height()),
                              .tiled = args.tiled,
                              .writeTiles = !args.directory.empty(),
                              .whenBusy = waitForOtherRuns()});
    if (const int interrupted = runBatch(job.batch(), {"slice", "tile", args.force, {args.input}}))
        return interrupted;

    std::cout << "grid: " << counted(grid.rows(), "row") << " x " << counted(grid.columns(), "column") << " of "
              << sizeText(args.tileWidth, args.tileHeight) << " tiles\n";
    if (!args.directory.empty()) {
        std::cout << "written: " << counted(job.tilesToWrite(), "file") << " to " << printable(args.directory) << "\n";
        if (args.unique)
            std::cout << "skipped as repeats: " << job.repeatsLeftOut() << "\n";
    }
    if (!args.dataFile.empty())
        std::cout << "data file: " << printable(args.dataFile) << "\n";
    if (const core::TiledTileset* tiled = job.tiled())
        printTiled(*tiled, args.tiled);
    return 0;
}

}  // namespace palcut::cli
