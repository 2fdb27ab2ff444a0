#include "core/regions/RegionsInPicture.h"

#include "core/files/DataFileExtras.h"
#include "core/regions/RegionError.h"

#include <climits>
#include <exception>

namespace palcut::core {

RegionsInPicture partByPicture(std::span<const NamedRegion> regions, int width, int height)
{
    RegionsInPicture parted;
    const Rect picture{0, 0, width, height};
    for (const NamedRegion& region : regions) {
        const bool inside = !region.rect.empty() && region.rect.intersected(picture) == region.rect;
        (inside ? parted.inside : parted.outside).push_back(region);
    }
    return parted;
}

namespace {

// The regions, also those outside the picture when no other fault is found.
std::vector<NamedRegion> readAllRegions(const std::string& text, const DataFileLimits& limits)
{
    try {
        return readDataFile(text, limits);
    } catch (const RegionError&) {
        // Read again over a picture as large as a rectangle can reach: when
        // that reads, only regions outside the picture were at fault.
        // Anything else wrong is told as the first reading told it.
        DataFileLimits unbounded = limits;
        unbounded.width = INT_MAX;
        unbounded.height = INT_MAX;
        const std::exception_ptr first = std::current_exception();
        std::vector<NamedRegion> all;
        try {
            all = readDataFile(text, unbounded);
        } catch (const RegionError&) {
            std::rethrow_exception(first);
        }
        if (partByPicture(all, limits.width, limits.height).outside.empty())
            std::rethrow_exception(first);
        return all;
    }
}

}  // namespace

RegionsInPicture readRegionsFor(const std::string& text, const DataFileLimits& limits)
{
    std::vector<NamedRegion> all = readAllRegions(text, limits);
    readDataFileExtras(text, all);
    return partByPicture(all, limits.width, limits.height);
}

}  // namespace palcut::core
