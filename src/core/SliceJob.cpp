#include "SliceJob.h"

#include "TileDeduplicator.h"

#include "bmp/BmpFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace palcut::core {

namespace {

namespace fs = std::filesystem;

long long floorDiv(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The tiles of one axis that lie wholly inside [areaStart, areaEnd): first and count.
std::pair<int, int> tilesInside(long long areaStart, long long areaEnd, int offset, int tileSize,
                                int spacing, int gridCount)
{
    const long long step = static_cast<long long>(tileSize) + spacing;
    const long long first = std::max(0LL, -floorDiv(offset - areaStart, step));
    const long long last = std::min<long long>(gridCount - 1, floorDiv(areaEnd - tileSize - offset, step));
    if (last < first)
        return {0, 0};
    return {int(first), int(last - first + 1)};
}

// Creates the folder when missing; true when this run created it.
bool prepareFolder(const std::string& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return false;
    if (fs::exists(folder, error))
        throw OutputError(folder + " exists and is not a folder");
    if (!fs::create_directories(folder, error) && error)
        throw OutputError("cannot create folder " + folder + ": " + error.message());
    return true;
}

}  // namespace

SliceJob::SliceJob(const image::Bitmap& picture, SliceRequest request)
    : picture_(picture), request_(std::move(request)), cutter_(picture)
{
    const TileGrid& grid = request_.grid;
    const Rect& area = request_.area;
    std::tie(firstColumn_, columns_) =
        tilesInside(area.left, static_cast<long long>(area.left) + area.width, grid.offset().x,
                    grid.tileWidth(), grid.spacing().x, grid.columns());
    std::tie(firstRow_, rows_) =
        tilesInside(area.top, static_cast<long long>(area.top) + area.height, grid.offset().y,
                    grid.tileHeight(), grid.spacing().y, grid.rows());

    repeat_.assign(std::size_t(count()), false);
    exists_.assign(std::size_t(count()), false);
    TileDeduplicator repeats(picture_, cutter_.firstEntries());
    for (long long tile = 0; tile < count(); ++tile) {
        if (request_.unique && repeats.isRepeat(rect(tile))) {
            repeat_[std::size_t(tile)] = true;
            ++repeats_;
            continue;
        }
        // Only a chosen depth can be too small for a tile.
        if (request_.choice.depth) {
            try {
                planOutput(cutter_.analyse(rect(tile)), cutter_.firstEntries(), request_.choice);
            } catch (const OutputError& failure) {
                throw OutputError(fs::path(path(tile)).filename().string() + ": " + failure.what());
            }
        }
        std::error_code error;
        if (fs::exists(fs::symlink_status(path(tile), error))) {
            exists_[std::size_t(tile)] = true;
            if (existing_++ == 0)
                firstExisting_ = path(tile);
        }
    }
}

Rect SliceJob::rect(long long tile) const
{
    return request_.grid.tile(firstRow_ + int(tile / columns_), firstColumn_ + int(tile % columns_));
}

std::string SliceJob::path(long long tile) const
{
    const std::string file = request_.grid.fileName(request_.name, firstRow_ + int(tile / columns_),
                                                    firstColumn_ + int(tile % columns_));
    return (fs::path(request_.folder) / file).string();
}

bool SliceJob::write(bool replace, const Progress& progress)
{
    if (existing_ > 0 && !replace)
        throw OutputError(firstExisting_ + " already exists");
    if (tilesToWrite() == 0)
        return true;
    const bool createdFolder = prepareFolder(request_.folder);
    long long tile = 0;
    long long written = 0;
    try {
        for (; tile < count(); ++tile) {
            if (repeat_[std::size_t(tile)])
                continue;
            const Rect r = rect(tile);
            const OutputPlan plan = planOutput(cutter_.analyse(r), cutter_.firstEntries(), request_.choice);
            bmp::saveToFile(render(cutter_, r, plan), path(tile));
            if (progress && !progress(++written, tilesToWrite())) {
                removeCreated(tile + 1, createdFolder);
                return false;
            }
        }
    } catch (...) {
        removeCreated(tile, createdFolder);
        throw;
    }
    return true;
}

void SliceJob::removeCreated(long long writtenUpTo, bool createdFolder) const
{
    std::error_code error;
    for (long long tile = 0; tile < writtenUpTo; ++tile)
        if (!repeat_[std::size_t(tile)] && !exists_[std::size_t(tile)])
            fs::remove(path(tile), error);
    if (createdFolder && fs::is_empty(request_.folder, error))
        fs::remove(request_.folder, error);
}

}  // namespace palcut::core
