#include "SliceCommand.h"

#include "Failure.h"
#include "core/OutputPlan.h"
#include "OutputFiles.h"
#include "Picture.h"
#include "Progress.h"
#include "core/TileDeduplicator.h"
#include "core/TileGrid.h"
#include "bmp/BmpFile.h"
#include "core/IndexedCut.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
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

// The tiles to write, in grid order, and where each goes.
class TilePlan {
public:
    TilePlan(const core::TileGrid& grid, std::string directory, std::string name)
        : grid_(grid), directory_(std::move(directory)), name_(std::move(name)),
          skipped_(std::size_t(grid.count())), replaces_(std::size_t(grid.count()))
    {
    }

    long long count() const { return grid_.count(); }
    core::Rect rect(long long tile) const { return grid_.tile(rowOf(tile), columnOf(tile)); }
    std::string fileName(long long tile) const { return grid_.fileName(name_, rowOf(tile), columnOf(tile)); }
    std::string path(long long tile) const { return (fs::path(directory_) / fileName(tile)).string(); }

    bool skipped(long long tile) const { return skipped_[std::size_t(tile)]; }
    void skip(long long tile) { skipped_[std::size_t(tile)] = true; }
    bool replaces(long long tile) const { return replaces_[std::size_t(tile)]; }
    void markReplacing(long long tile) { replaces_[std::size_t(tile)] = true; }

private:
    int rowOf(long long tile) const { return int(tile / grid_.columns()); }
    int columnOf(long long tile) const { return int(tile % grid_.columns()); }

    const core::TileGrid& grid_;
    std::string directory_;
    std::string name_;
    // Bits rather than lists of names: a fine grid over a large sheet has millions of tiles.
    std::vector<bool> skipped_;
    std::vector<bool> replaces_;
};

// Undoes a failed run as far as it can: files that it created go, files it
// replaced under --force stay in their new, complete form.
void removeCreated(const TilePlan& plan, long long writtenUpTo, const std::string& directory,
                   bool createdDirectory)
{
    std::error_code error;
    for (long long tile = 0; tile < writtenUpTo; ++tile)
        if (!plan.skipped(tile) && !plan.replaces(tile))
            fs::remove(plan.path(tile), error);
    if (createdDirectory && fs::is_empty(directory, error))
        fs::remove(directory, error);
}

}  // namespace

int runSlice(const SliceArgs& args)
{
    const image::Bitmap picture = loadEightBitPicture(args.input);
    const core::TileGrid grid(picture.width(), picture.height(), args.tileWidth, args.tileHeight,
                        args.offset, args.spacing);
    if (grid.count() == 0)
        throw Failure("no whole " + sizeText(args.tileWidth, args.tileHeight) + " tile fits in the " +
                      sizeText(picture.width(), picture.height()) + " picture at offset " +
                      std::to_string(args.offset.x) + "," + std::to_string(args.offset.y));

    // Decide every tile before writing any, so that a refusal leaves no files.
    TilePlan plan(grid, args.directory, fs::path(args.input).stem().string());
    const core::IndexedCut cutter(picture);
    core::TileDeduplicator repeats(picture, cutter.firstEntries());
    long long skipped = 0;
    long long existing = 0;
    long long firstExisting = 0;
    for (long long tile = 0; tile < plan.count(); ++tile) {
        if (args.unique && repeats.isRepeat(plan.rect(tile))) {
            plan.skip(tile);
            ++skipped;
            continue;
        }
        // Only a chosen depth can be too small for a tile.
        if (args.choice.depth) {
            try {
                core::planOutput(cutter.analyse(plan.rect(tile)), cutter.firstEntries(), args.choice);
            } catch (const core::OutputError& failure) {
                throw Failure(plan.fileName(tile) + ": " + failure.what());
            }
        }
        if (outputExists(plan.path(tile))) {
            plan.markReplacing(tile);
            if (existing++ == 0)
                firstExisting = tile;
        }
    }
    if (existing > 0 && !args.force)
        throw existingOutputs(plan.path(firstExisting), std::size_t(existing));

    const bool createdDirectory = prepareDirectory(args.directory);
    long long tile = 0;
    try {
        Progress progress("slice", plan.count() - skipped);
        for (; tile < plan.count(); ++tile) {
            if (plan.skipped(tile))
                continue;
            const core::Rect rect = plan.rect(tile);
            const core::OutputPlan output = core::planOutput(cutter.analyse(rect), cutter.firstEntries(), args.choice);
            bmp::saveToFile(core::render(cutter, rect, output), plan.path(tile));
            progress.advance();
        }
    } catch (...) {
        removeCreated(plan, tile, args.directory, createdDirectory);
        throw;
    }

    std::cout << "grid: " << counted(grid.rows(), "row") << " x " << counted(grid.columns(), "column")
              << " of " << sizeText(args.tileWidth, args.tileHeight) << " tiles\n"
              << "written: " << counted(plan.count() - skipped, "file") << " to "
              << args.directory << "\n";
    if (args.unique)
        std::cout << "skipped as repeats: " << skipped << "\n";
    return 0;
}

}  // namespace palcut::cli
