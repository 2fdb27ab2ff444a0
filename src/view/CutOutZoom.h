#pragma once

namespace palcut::view {

// The zoom "Selected Image" shows a cut-out of `width` × `height` pixels at,
// in an area of `areaWidth` × `areaHeight`, while the picture is at
// `viewZoom`: the largest whole zoom, no larger than the picture's, at which
// the whole cut-out fits the area. A cut-out too large for the area even at
// 1× keeps the picture's zoom, centred and cut off.
int cutOutZoom(int viewZoom, int width, int height, int areaWidth, int areaHeight);

}  // namespace palcut::view
