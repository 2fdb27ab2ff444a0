#pragma once

#include "core/Geometry.h"
#include "image/Bitmap.h"

#include <string>

namespace palcut::cli {

// What a cut wrote where its frame lies outside the picture, for stderr: how
// many pixels that is and the colour they took (white where the written
// palette holds white, otherwise its colour nearest to white); empty when
// the frame lies wholly on the picture. `written` is the cut as written.
std::string outsideNote(core::Rect frame, int pictureWidth, int pictureHeight, const image::Bitmap& written);

}  // namespace palcut::cli
