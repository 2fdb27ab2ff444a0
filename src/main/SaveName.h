#pragma once

#include "core/Geometry.h"

#include <QString>

namespace palcut::main {

// The file name "Save Image" suggests for the region framed at `frame`'s
// top-left corner: the picture's base name, that position and `extension`
// (".bmp", ".png"), as in "sheet_32_16.bmp"; a position left of or above the
// picture keeps its minus sign ("sheet_-4_16.bmp"). Before any picture is
// loaded the base name is "untitled".
QString suggestedSaveName(const QString& pictureName, core::Point frameTopLeft, const QString& extension);

}  // namespace palcut::main
