#include "SliceCommand.h"

#include "Failure.h"
#include "FirstEntries.h"
#include "FrameCutter.h"
#include "OutputChoice.h"
#include "OutputFiles.h"
#include "Picture.h"
#include "Progress.h"
#include "TileDeduplicator.h"
#include "TileGrid.h"
#include "bmp/BmpFile.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace palcut::cli {

namespace {

namespace fs = std::filesystem;

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string counted(long long n, const std::string& noun)
{
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Creates the folder when missing; true when this run created it.
bool prepareDirectory(const std::string& directory)
{
    std::error_code error;
    if (fs::is_directory(directory, error))
        return false;
    if (fs::exists(directory, error))
        throw Failure(directory + " exists and is not a folder");
    if (!fs::create_directories(directory, error) && error)
        throw Failure("cannot create folder " + directory + ": " + error.message());
    return true;
}

// Undoes a failed run as far as it can: files that it created go, files it
// replaced under --force stay in their new, complete form.
void removeCreated(const std::vector<std::string>& paths, const std::vector<bool>& replaced,
                   std::size_t written, const std::string& directory, bool createdDirectory)
{
    std::error_code error;
    for (std::size_t i = 0; i < written; ++i)
        if (!replaced[i])
            fs::remove(paths[i], error);
    if (createdDirectory && fs::is_empty(directory, error))
        fs::remove(directory, error);
}

}  // namespace

int runSlice(const SliceArgs& args)
{
    const bmp::Bitmap picture = loadEightBitPicture(args.input);
    const core::PaletteTable table = core::paletteTableOf(picture);
    const TileGrid grid(picture.width(), picture.height(), args.tileWidth, args.tileHeight,
                        args.offset, args.spacing);
    if (grid.count() == 0)
        throw Failure("no whole " + sizeText(args.tileWidth, args.tileHeight) + " tile fits in the " +
                      sizeText(picture.width(), picture.height()) + " picture at offset " +
                      std::to_string(args.offset.x) + "," + std::to_string(args.offset.y));

    // Decide every tile before writing any, so that a refusal leaves no files.
    const std::string name = fs::path(args.input).stem().string();
    std::vector<core::Rect> tiles;
    std::vector<std::string> paths;
    const FirstEntries firsts(table);
    const FrameCutter cutter(picture, firsts);
    TileDeduplicator repeats(picture, firsts);
    long long skipped = 0;
    for (int row = 0; row < grid.rows(); ++row) {
        for (int column = 0; column < grid.columns(); ++column) {
            const core::Rect rect = grid.tile(row, column);
            if (args.unique && repeats.isRepeat(rect)) {
                ++skipped;
                continue;
            }
            const std::string fileName = grid.fileName(name, row, column);
            // Only a chosen depth can be too small for a tile.
            if (args.choice.depth) {
                try {
                    planOutput(cutter.analyse(rect), table, firsts, args.choice);
                } catch (const Failure& failure) {
                    throw Failure(fileName + ": " + failure.what());
                }
            }
            tiles.push_back(rect);
            paths.push_back((fs::path(args.directory) / fileName).string());
        }
    }

    const std::vector<bool> replaced = checkOutputs(paths, args.force);

    const bool createdDirectory = prepareDirectory(args.directory);
    std::size_t written = 0;
    try {
        Progress progress("slice", static_cast<long long>(tiles.size()));
        for (; written < tiles.size(); ++written) {
            const core::Rect tile = tiles[written];
            const OutputPlan plan = planOutput(cutter.analyse(tile), table, firsts, args.choice);
            bmp::saveToFile(cutter.render(tile, plan), paths[written]);
            progress.advance();
        }
    } catch (...) {
        removeCreated(paths, replaced, written, args.directory, createdDirectory);
        throw;
    }

    std::cout << "grid: " << counted(grid.rows(), "row") << " x " << counted(grid.columns(), "column")
              << " of " << sizeText(args.tileWidth, args.tileHeight) << " tiles\n"
              << "written: " << counted(static_cast<long long>(written), "file") << " to "
              << args.directory << "\n";
    if (args.unique)
        std::cout << "skipped as repeats: " << skipped << "\n";
    return 0;
}

}  // namespace palcut::cli
