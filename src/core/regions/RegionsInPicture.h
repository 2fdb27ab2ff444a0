#pragma once

#include "core/files/DataFile.h"
#include "core/regions/RegionList.h"

#include <span>
#include <string>
#include <vector>

namespace palcut::core {

// Regions parted by whether they lie wholly inside a picture, each part in
// the order given.
struct RegionsInPicture {
    std::vector<NamedRegion> inside;
    std::vector<NamedRegion> outside;
};

RegionsInPicture partByPicture(std::span<const NamedRegion> regions, int width, int height);

// The regions of a data file (readDataFile) for a picture of limits.width ×
// limits.height, with their pivots and durations (readDataFileExtras),
// parted by whether they lie inside it, where readDataFile refuses a whole
// file for any outside it. Throws readDataFile's RegionError for a file it
// refuses on any other ground, and readDataFileExtras'.
RegionsInPicture readRegionsFor(const std::string& text, const DataFileLimits& limits);

}  // namespace palcut::core
