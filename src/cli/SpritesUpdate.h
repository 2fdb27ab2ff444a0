#pragma once

#include "Options.h"
#include "core/Geometry.h"
#include "core/files/PictureFile.h"

#include <vector>

namespace palcut::cli {

// sprites --update: the regions of args.update matched to the sprites found
// (core::updateRegions) and that data file written again in place, whole or
// not at all; what moved, what is new and what is left on background said.
int updateRegionsFile(const core::LoadedPicture& loaded, const SpritesArgs& args, int background,
                      const std::vector<core::Rect>& sprites);

}  // namespace palcut::cli
