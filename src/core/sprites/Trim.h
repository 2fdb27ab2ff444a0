#pragma once

#include "core/sprites/Background.h"
#include "core/Geometry.h"
#include "image/Bitmap.h"

namespace palcut::core {

// The rectangle shrunk to the box around its pixels that are not background
// (the part outside the picture holds none); an empty rectangle at its
// top-left corner when it holds none. `background` is the picture's.
Rect trim(const image::Bitmap& picture, const Background& background, Rect rect);

// Whether the rectangle, which lies inside the picture, holds a pixel that
// is not background; it stops at the first row that does.
bool holdsSprite(const image::Bitmap& picture, const Background& background, Rect rect);

}  // namespace palcut::core
