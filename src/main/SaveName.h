#pragma once

#include "core/Geometry.h"

#include <QString>

namespace palcut::main {

// The file name "Save Image" suggests for the region framed at `frame`'s
// top-left corner: the picture's base name and that position, as in
// "sheet_32_16.bmp"; a position left of or above the picture keeps its minus
// sign ("sheet_-4_16.bmp"). Before any picture is loaded the base name is
// "untitled".
QString suggestedSaveName(const QString& pictureName, core::Point frameTopLeft);

}  // namespace palcut::main
