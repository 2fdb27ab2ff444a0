#pragma once

#include "Options.h"

namespace palcut::cli {

// Prints the picture's size and pixel format and, for an 8-bit picture, how
// many palette entries the whole picture uses and their bit depth. Any other
// picture is refused after its size and format have been printed.
int runInfo(const InfoArgs& args);

}  // namespace palcut::cli
