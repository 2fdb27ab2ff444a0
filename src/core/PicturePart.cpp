#include "PicturePart.h"

#include "FrameOverlap.h"
#include "bmp/BmpReader.h"

#include <stdexcept>
#include <utility>

namespace palcut::core {

PicturePart readFramePart(const bmp::BmpReader& reader, Rect frame)
{
    const image::PictureHeader& header = reader.header();
    if (header.format != image::PixelFormat::pf8bit)
        throw std::invalid_argument("only the parts of 8-bit pictures are read");
    // A picture too large to read whole is refused whatever the frame takes.
    reader.requireReadable();
    PicturePart part;
    part.pictureWidth = header.width;
    part.pictureHeight = header.height;
    const FrameOverlap inside = overlapOf(header.width, header.height, frame);
    if (inside.empty()) {
        // No pixels, but the palette: a frame beside the picture still
        // counts the picture's white.
        part.pixels = image::Bitmap::indexed(8, 0, 0);
        part.pixels.setPalette(reader.palette());
        return part;
    }
    part.area = {frame.left + inside.x0, frame.top + inside.y0, inside.x1 - inside.x0, inside.y1 - inside.y0};
    IndexPresence indices;
    part.pixels = reader.readArea(part.area.left, part.area.top, part.area.width, part.area.height,
                                  [&indices](const image::Bitmap& rows, int first, int count) {
                                      for (int y = first; y < first + count && !indices.all(); ++y)
                                          indices.add(rows.scanLine(y), rows.width());
                                  });
    part.indices = indices;
    return part;
}

PicturePart wholePicturePart(image::Bitmap picture)
{
    const int width = picture.width();
    const int height = picture.height();
    return {std::move(picture), {0, 0, width, height}, width, height, std::nullopt};
}

}  // namespace palcut::core
