#pragma once

#include "Options.h"

namespace palcut::cli {

// Finds the sprites of a sheet and prints their data file, or with -o
// exports them with it.
int runSprites(const SpritesArgs& args);

}  // namespace palcut::cli
