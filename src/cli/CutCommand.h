#pragma once

#include "Options.h"

namespace palcut::cli {

// Analyses the frame and writes it as "Save Image" would, shaped by the output
// choices; prints the colour count and bit depth (and with --map the mapping).
int runCut(const CutArgs& args);

}  // namespace palcut::cli
