#pragma once

#include "Options.h"
#include "core/cut/PicturePart.h"
#include "core/files/PictureFile.h"
#include "core/regions/RegionExport.h"
#include "core/regions/RegionList.h"
#include "core/sets/SpriteSet.h"

#include <functional>
#include <string>
#include <vector>

namespace palcut::cli {

// The export of the regions as the arguments ask, planned: every file
// decided, nothing written; the data file names the picture relative to its
// own folder. With `set`, which must outlive the export, the regions are
// the set's (in its order), written with its palettes and its data file's
// text; the files `staleFiles` gives, asked once the run has its turn at
// the folder, are removed in the same batch. Refusals (RegionError,
// among them TooManyRegions, and OutputError) pass through.
core::RegionExport planRegionsExport(const core::LoadedPicture& loaded, const std::string& input,
                                     std::vector<core::NamedRegion> regions, const ExportArgs& args,
                                     const core::SpriteSet* set = nullptr,
                                     std::function<std::vector<std::string>()> staleFiles = {});

// Writes the planned export into args.directory (runBatch), none of its
// files taking the place of `input`, the picture, and prints `found` and
// what it wrote; 128 + the signal's number when interrupted, having taken
// back what it wrote.
int writeRegionsExport(const core::RegionExport& planned, const ExportArgs& args, const std::string& input,
                       const std::string& found = {});

}  // namespace palcut::cli
