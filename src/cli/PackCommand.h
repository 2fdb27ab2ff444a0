#pragma once

#include "Options.h"

namespace palcut::cli {

// Packs the regions of a data file into an atlas and writes its data file;
// 128 + the signal's number when one stopped the run.
int runPack(const PackArgs& args);

}  // namespace palcut::cli
