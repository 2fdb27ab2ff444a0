#pragma once

#include "Options.h"

namespace palcut::cli {

// Writes every whole tile of the grid as its own file, each as 'cut' would
// write it. Every tile is checked before the first file is written; when
// writing fails, the files this run created are removed again.
int runSlice(const SliceArgs& args);

}  // namespace palcut::cli
