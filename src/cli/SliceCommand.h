#pragma once

#include "Options.h"

namespace palcut::cli {

// Writes every whole tile of the grid as its own file, each as 'cut' would
// write it. Every tile is checked before the first file is written; when
// writing fails or a signal interrupts it, the files and folders this run
// created are removed again (the status is then 128 + the signal).
int runSlice(const SliceArgs& args);

}  // namespace palcut::cli
