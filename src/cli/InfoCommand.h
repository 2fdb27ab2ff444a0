#pragma once

#include "Options.h"

namespace palcut::cli {

// Prints the picture's file format, size and pixel layout and, for an 8-bit
// picture, how many palette entries the whole picture uses and their bit
// depth. Any other picture is refused after those first lines are printed.
int runInfo(const InfoArgs& args);

}  // namespace palcut::cli
